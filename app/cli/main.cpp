// zentavir-cli: one press of the balance button, from a terminal.

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check_answer.h"
#include "app/press_hosts/press_hosts.h"
#include "command/balance_command.h"
#include "command/error_box_text.h"
#include "command/memory_box.h"
#include "service/http_client.h"
#include "text/code_page.h"
#include "version/version.h"

namespace {

using namespace zentavir;

constexpr std::string_view kUsage =
    R"(Usage: zentavir-cli [REACTION]

Balances REACTION, e.g. "K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO", the way one press of
the window's "Уравнять" button does: visits the home site, asks the balancing service and reads
the equation out of its answer. Without REACTION, reads one line from standard input.

  exit 0  the balanced equation on standard output
  exit 1  "Fail" on standard output: the service could not balance the reaction
  exit 2  the error on standard error: the request failed, the balancing service inside the
          command could not start, or the command line is wrong

Options:
  --help     print this text
  --version  print the name and version

Environment:
  ZENTAVIR_BALANCE_HOST  balancing service, host or host:port (a zentavir-service, e.g. in a lab)
  ZENTAVIR_HOME_HOST     home site visited first, host or host:port
  With neither set, the command runs our balancing service inside its own process, on
  127.0.0.1 at a port the system picks. With either set, nothing is started; the other one
  defaults to 127.0.0.1:8731.
)";

// What the status box shows before the first press.
constexpr std::string_view kWaitText = "Wait...";
// What the result box shows before the first press.
constexpr std::string_view kSampleLine =
    "Пример реакции: K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO";

enum ExitCode { kBalanced = 0, kRefused = 1, kFailed = 2 };

// A usage mistake, reported like a failed press.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reaction argument, or nothing when it is to be read from standard input; throws
// UsageError. Sets `help` for --help.
std::optional<std::string> ParseArguments(const std::vector<std::string_view>& arguments,
                                          bool& help) {
    std::optional<std::string> reaction;
    bool options_ended = false;
    for (const std::string_view argument : arguments) {
        if (!options_ended && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && argument.size() > 1 && argument.front() == '-') {
            throw UsageError("zentavir-cli: unknown option " + std::string(argument) +
                             " (see zentavir-cli --help)");
        } else if (reaction) {
            throw UsageError("zentavir-cli: one reaction at a time (see zentavir-cli --help)");
        } else {
            reaction = std::string(argument);
        }
    }
    return reaction;
}

std::string ReadReactionLine() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Text from the outside (a server's status line) must not drive the terminal: control
// characters other than line breaks and tabs are shown as "?".
std::string Printable(std::string_view text) {
    std::string printable(text);
    for (char& c : printable) {
        const auto byte = static_cast<unsigned char>(c);
        // 0x98 is the one Windows-1251 byte whose character is a control character.
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F || byte == 0x98) c = '?';
    }
    return printable;
}

// The message as the window's error box shows it, with its "\r\n" as line breaks.
void PrintError(std::string_view message) {
    std::string lines;
    for (const char c : ErrorBoxText(message)) {
        if (c != '\r') lines += c;
    }
    std::cerr << TextToUtf8(Printable(lines)) << '\n';
}

// True when --version stands anywhere before "--", as --help may.
bool AsksForVersion(const std::vector<std::string_view>& arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--") return false;
        if (argument == "--version") return true;
    }
    return false;
}

int Run(const std::vector<std::string_view>& arguments) {
    if (AsksForVersion(arguments)) {
        std::cout << "zentavir-cli " << kVersion << '\n';
        return kBalanced;
    }
    bool help = false;
    const std::optional<std::string> argument = ParseArguments(arguments, help);
    if (help) {
        std::cout << kUsage;
        return kBalanced;
    }
    const std::string reaction_utf8 = argument ? *argument : ReadReactionLine();
    const Text reaction = Utf8ToText(reaction_utf8);
    if (reaction.empty() && !reaction_utf8.empty()) {
        throw UsageError("zentavir-cli: the reaction is not valid UTF-8");
    }
    PressHosts hosts = PressHosts::FromEnvironment();

    MemoryBox Edit1(reaction);
    MemoryBox Memo1(Utf8ToText(kSampleLine));
    MemoryBox Memo2{Text(kWaitText)};
    HttpClient IdHTTP1;
    RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1, hosts.ForPress());

    // After a press the status box holds "Fail" only when the service refused the reaction;
    // otherwise it holds the first cut, which is empty, starts with "Balanced equation" or
    // ends on the first letter of "balanced big".
    if (Memo2.GetText() == kFailText) {
        std::cout << kFailText << '\n';
        return kRefused;
    }
    std::cout << TextToUtf8(Memo1.GetText()) << '\n';
    return kBalanced;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        PrintError(error.what());
        return kFailed;
    }
}
