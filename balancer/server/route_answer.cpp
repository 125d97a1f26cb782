/*
 * Turns a page and its query into a status, body and content type, as JSON or HTML, with a
 * separate 503 answer for a busy service.
 */
#include "balancer/server/route_answer.h"

#include <utility>

#include "balancer/answer_page.h"
#include "balancer/read_reaction.h"
#include "balancer/server/response_headers.h"
#include "balancer/web/balance_json.h"
#include "balancer/web/web_page.h"

namespace zentavir::balancer {

bool IsAnswerPage(ServicePage page) {
    return page == ServicePage::kAnswer || page == ServicePage::kWebAnswer ||
           page == ServicePage::kJsonAnswer;
}

RouteAnswer AnswerRoute(ServicePage page, std::optional<std::string_view> query) {
    // The JSON route passes an absent query on as absent and takes its status from the answer; the
    // HTML pages see an empty query instead and keep 200.
    if (page == ServicePage::kJsonAnswer) {
        JsonAnswer answer = BalanceJson(query);
        return {answer.status, std::move(answer.body), kJsonType, true};
    }
    const std::string reaction = ReactionFromQuery(query.value_or(""));
    if (page == ServicePage::kWebAnswer) return {200, WebPage(reaction), kHtmlType, false};
    return {200, AnswerPage(reaction), kHtmlType, false};
}

RouteAnswer BusyAnswer(ServicePage page, const std::string& busy_page) {
    if (page == ServicePage::kJsonAnswer) return {503, BusyJson(), kJsonType, true};
    return {503, busy_page, kHtmlType, false};
}

}  // namespace zentavir::balancer
