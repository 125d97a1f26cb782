#include "command/balance_command.h"

#include "client/encode_reaction.h"
#include "client/fetch_text.h"
#include "client/service_addresses.h"
#include "text/memo_line.h"

namespace zentavir {
namespace {

void AppendLineToBox(TextBox& box, const Text& line) {
    Text text = box.GetText();
    AppendLine(text, line);
    box.SetText(text);
}

}  // namespace

CheckedAnswer RunBalanceCommand(const PressBoxes& boxes, HttpClient& http_client,
                                const ServiceHosts& hosts) {
    // The request: the reaction becomes the query; the home page is visited first, and its text
    // passes through the status box, which is then cleared for the answer.
    const Text reaction = boxes.reaction.GetText();
    const Text balance_address = BalanceAddress(hosts.balance, EncodeReaction(reaction));
    AppendLineToBox(boxes.status, FetchText(http_client, HomeAddress(hosts.home)));
    boxes.status.SetText("");
    AppendLineToBox(boxes.status, FetchText(http_client, balance_address));
    return ShowAnswer(boxes.status, boxes.result);
}

}  // namespace zentavir
