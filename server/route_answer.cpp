/*
 * Makes the body for a route and pairs it with the status, media type, origin rule and outcome
 * that belong to it, the JSON route apart from the HTML ones.
 */
#include "server/route_answer.h"

#include <utility>

#include "balancer/reaction_from_query.h"
#include "pages/answer_page.h"
#include "pages/balance_json.h"
#include "pages/web_page.h"
#include "server/response_headers.h"

namespace zentavir::balancer {

bool IsAnswerPage(ServicePage page) {
    return page == ServicePage::kAnswer || page == ServicePage::kWebAnswer ||
           page == ServicePage::kJsonAnswer;
}

RouteAnswer AnswerRoute(ServicePage page, std::optional<std::string_view> query) {
    if (page == ServicePage::kJsonAnswer) {
        // Gets the optional itself, so BalanceJson can tell a missing value from an empty one; the
        // pages below see both as empty text.
        JsonAnswer answer = BalanceJson(query);
        return {answer.status, std::move(answer.body), kJsonType, true, answer.outcome};
    }
    const std::string reaction = ReactionFromQuery(query.value_or(""));
    BalanceOutcome outcome = BalanceOutcome::kBalanced;
    std::string body = page == ServicePage::kWebAnswer ? WebPage(reaction, &outcome)
                                                       : AnswerPage(reaction, &outcome);
    // Sent as 200 whatever outcome the page function stored; only the JSON route brings its own
    // status.
    return {200, std::move(body), kHtmlType, false, outcome};
}

RouteAnswer BusyAnswer(ServicePage page, const std::string& busy_page) {
    if (page == ServicePage::kJsonAnswer) return {503, BusyJson(), kJsonType, true, std::nullopt};
    return {503, busy_page, kHtmlType, false, std::nullopt};
}

}  // namespace zentavir::balancer
