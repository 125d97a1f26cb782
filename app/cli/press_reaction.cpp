#include "app/cli/press_reaction.h"

#include "answer/failure_reason.h"
#include "app/cli/terminal_text.h"
#include "client/service_addresses.h"
#include "command/balance_command.h"
#include "command/memory_box.h"
#include "text/code_page.h"

namespace zentavir {
namespace {

// What the status box shows before the first press.
constexpr std::string_view kWaitText = "Wait...";
// What the result box shows before the first press.
constexpr std::string_view kSampleLine =
    "Пример реакции: K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO";

CliPress Error(std::string message) { return {PressResult::kError, "", std::move(message), ""}; }

// A failed request as the command line tells it: the host it asked, which the error box never
// said (the window's users have one service), then the error as that box shows it. A teacher
// who set one variable sees at once which host did not answer.
std::string FailedRequest(const FetchError& error) {
    constexpr std::string_view kScheme = "http://";
    std::string_view address = error.Address();
    if (!address.starts_with(kScheme)) return ErrorLines(error.what());
    address.remove_prefix(kScheme.size());
    const std::size_t path = address.find('/');
    const bool balance =
        path != std::string_view::npos && address.substr(path).starts_with(kBalancePath);
    return std::string("The request to the ") + (balance ? "balancing service" : "home site") +
           " at " + ForTerminal(address.substr(0, path)) + " failed: " + ErrorLines(error.what());
}

}  // namespace

CliPress PressReaction(std::string_view reaction, HttpClient& IdHTTP1, const ServiceHosts& hosts) {
    const Text reaction_text = TypedUtf8ToText(reaction);
    if (reaction_text.empty() && !reaction.empty()) {
        return Error("zentavir-cli: the reaction is not valid UTF-8.");
    }
    MemoryBox Edit1(reaction_text);
    MemoryBox Memo1(Utf8ToText(kSampleLine));
    MemoryBox Memo2{Text(kWaitText)};
    CheckedAnswer checked;
    try {
        checked = RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1, hosts);
    } catch (const FetchError& error) {
        return Error(FailedRequest(error));
    }
    if (checked.verdict == Verdict::kFail) {
        return {PressResult::kFail, std::string(kFailText),
                ForTerminal(TextToUtf8(FailureReason(checked.answer))),
                ForTerminal(TextToUtf8(FailureHint(checked.answer)))};
    }
    // A page without the markers (a maintenance page, one that is not UTF-8) leaves the result
    // box empty; the window shows that, but an exit status of 0 would promise an equation.
    if (Memo1.GetText().empty()) return Error("The answer holds no equation.");
    return {PressResult::kBalanced, TextToUtf8(Memo1.GetText()), "", ""};
}

}  // namespace zentavir
