// zentavir-cli: presses of the balance button, from a terminal.

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/check_equation.h"
#include "app/cli/cli_arguments.h"
#include "app/cli/explain_reaction.h"
#include "app/cli/press_reaction.h"
#include "app/cli/standard_input.h"
#include "app/cli/standard_streams.h"
#include "app/cli/terminal_text.h"
#include "app/cli/worksheet.h"
#include "app/press_hosts/press_hosts.h"
#include "client/http_client.h"
#include "command/error_box_text.h"
#include "version/version.h"

namespace {

using namespace zentavir;

// The exit codes listed here are the numeric values of PressResult, which Run casts straight to
// int, so the enum and this text have to change together.
constexpr std::string_view kUsage =
    R"(Usage: zentavir-cli [--explain] [REACTION...]
       zentavir-cli [--explain] < WORKSHEET
       zentavir-cli --check [EQUATION...]
       zentavir-cli --check < WORKSHEET

Balances REACTION, e.g. "K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO", the way one press of
the window's "Уравнять" button does: visits the home site, asks the balancing service and reads
the equation out of its answer. Words are joined by spaces, so H2 + O2 = H2O needs no quotes;
after "--" a reaction may begin with "-".

Without REACTION, standard input is a worksheet (a file or a pipe; on a terminal this text is
printed instead): each line is balanced on its own and gives exactly one line of output (empty
for a blank line or a failed request); errors, reasons and hints go to standard error as
"line N: ...".

  exit 0  every reaction balanced: the equation on standard output
  exit 1  "Fail" on standard output: the service could not balance a reaction (its reason,
          and its hint when it gives one, on standard error)
  exit 2  a request failed or its answer held no equation (the error, with the host asked, on
          standard error), the balancing service inside the command could not start, or the
          command line is wrong (no reaction on a terminal included)

With --explain, each balanced equation is followed by its electron balance in Russian, as a
student copies it into a notebook (the half-equations with their electrons, the multipliers
behind the bar, the oxidising and the reducing agent, the kind of reaction, half reactions of
an ionic equation), asked of the same service's JSON API; in a worksheet, each line's output
then ends with an empty line. A reaction that is no redox reaction says so in one line.

With --check, each line (or EQUATION) is an equation balanced by hand, e.g.
"2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O" (whole, fractional or decimal coefficients: 2, 1/2, 0,5;
a missing one is 1), and gives one verdict line in Russian, asked of the same service's JSON
API: "верно", "можно сократить на 2", "уравнено в дробных коэффициентах, умножьте на 2",
"уравнено иначе, наименьшие коэффициенты: ...", "не уравнено: O 8 слева, 4 справа", or
"не уравнивается: REASON". Exit 0 when every equation's coefficients are right, 1 otherwise,
2 on a failed request.

Options:
  --check    check the coefficients typed in each equation instead of balancing it
  --explain  after each balanced equation, its electron balance (for the whole run)
  --help     print this text
  --version  print the name and version

Environment:
  ZENTAVIR_BALANCE_HOST  balancing service, host or host:port (a zentavir-service, e.g. in a lab)
  ZENTAVIR_HOME_HOST     home site visited first, host or host:port
  With neither set, the command runs our balancing service inside its own process, on
  127.0.0.1 at a port the system picks. With either set, nothing is started; the other one is
  the same host (a zentavir-service answers both).
)";

// True when --version stands anywhere before "--", as --help may.
bool AsksForVersion(const std::vector<std::string_view>& arguments) {
    for (const std::string_view argument : arguments) {
        // After "--" the word "--version" belongs to the reaction.
        if (argument == "--") return false;
        if (argument == "--version") return true;
    }
    return false;
}

int Run(const std::vector<std::string_view>& arguments) {
    // Has to come before ReadArguments, which knows no --version and would throw for it. The
    // version is therefore printed even when another option on the line is unknown.
    if (AsksForVersion(arguments)) {
        std::cout << "zentavir-cli " << kVersion << '\n';
        return 0;
    }
    const CliArguments read = ReadArguments(arguments);
    // Tested once the whole line has been read, so an unknown option beside --help is still a
    // usage error.
    if (read.help) {
        std::cout << kUsage;
        return 0;
    }
    // Nobody types a worksheet into a terminal by chance: waiting for one would look like a hang.
    if (!read.reaction && StandardInputIsTerminal()) {
        // Goes to standard error, unlike the text of --help, so that standard output stays empty
        // when nothing was balanced.
        std::cerr << kUsage;
        return static_cast<int>(PressResult::kError);
    }
    // Comes after the paths that need no service, so --help and --version work even when a host
    // variable names no host.
    PressHosts press_hosts = PressHosts::FromEnvironment();
    const ServiceHosts hosts = press_hosts.ForPress();
    // One client serves all the requests of the run, the lines of a worksheet as well as a press
    // and its explanation.
    HttpClient IdHTTP1;
    if (read.check) {
        if (!read.reaction) {
            return static_cast<int>(
                RunCheckWorksheet(std::cin, std::cout, std::cerr, IdHTTP1, hosts));
        }
        const CliCheck check = CheckEquation(*read.reaction, IdHTTP1, hosts);
        // A verdict of kFail is still an answer and belongs on standard output. Only an error
        // prints nothing there, whereas a worksheet writes an empty line to keep its lines in
        // step.
        if (check.result != PressResult::kError) std::cout << check.line << '\n';
        if (!check.message.empty()) std::cerr << check.message << '\n';
        return static_cast<int>(check.result);
    }
    // The worksheet takes the explain flag along; the code below explains a single reaction
    // itself.
    if (!read.reaction) {
        return static_cast<int>(
            RunWorksheet(std::cin, std::cout, std::cerr, IdHTTP1, hosts, read.explain));
    }
    const CliPress press = PressReaction(*read.reaction, IdHTTP1, hosts);
    // A refusal prints its "Fail" here too, while its reason and hint go to standard error, so a
    // script can read standard output alone.
    if (press.result != PressResult::kError) std::cout << press.shown << '\n';
    if (!press.message.empty()) std::cerr << press.message << '\n';
    if (!press.hint.empty()) std::cerr << press.hint << '\n';
    // Only a balanced reaction is explained. This is a second request, made with the reaction as
    // typed and not with the equation just shown.
    if (read.explain && press.result == PressResult::kBalanced) {
        const CliExplanation explained = ExplainReaction(*read.reaction, IdHTTP1, hosts);
        // Printed before ok is tested, because the text is empty on failure. On success it already
        // ends in a line break.
        std::cout << explained.notebook;
        if (!explained.ok) {
            std::cerr << explained.message << '\n';
            // The balanced equation has been printed by now, yet the run still ends as an error
            // because the explanation that was asked for is missing.
            return static_cast<int>(PressResult::kError);
        }
    }
    return static_cast<int>(press.result);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before anything is written, the message of the handler below included.
    PrepareStandardStreams();
    try {
        // Owns the text of the arguments. Run gets views into these strings, so the vector has to
        // live until Run returns.
        const std::vector<std::string> arguments = ProgramArguments(argc, argv);
        return Run(std::vector<std::string_view>(arguments.begin(), arguments.end()));
    } catch (const std::exception& error) {
        // A usage mistake, a host variable that names no host or a service that cannot start:
        // UTF-8, as typed.
        std::cerr << ForTerminal(ErrorBoxText(error.what())) << '\n';
        // The same exit code as for a failed request: "--check --explain" throws UsageError in
        // ReadArguments and ends here with 2.
        return static_cast<int>(PressResult::kError);
    }
}
