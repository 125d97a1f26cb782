#include "server/route_work.h"

#include <microhttpd.h>

#include <utility>

#include "balancer/reaction_from_query.h"
#include "pages/answer_page.h"
#include "pages/balance_json.h"
#include "pages/check_json.h"
#include "pages/web_page.h"
#include "server/fixed_pages.h"

namespace zentavir::balancer {
namespace {

Reply FromPage(PageAnswer page, const char* content_type, bool any_origin) {
    return {.status = page.status,
            .body = std::move(page.body),
            .content_type = content_type,
            .caching = CachingForStatus(page.status),
            .any_origin = any_origin,
            .outcome = page.outcome};
}

// The web page and programs are told how many ways a reaction balances in; the tool is not, and
// the check needs only the smallest balance.
OtherWays OtherWaysFor(ServicePage page) {
    return page == ServicePage::kAnswer || page == ServicePage::kJsonCheck ? OtherWays::kLeaveOut
                                                                           : OtherWays::kFind;
}

// The check route checks every equation; the web page and the balance API check the coefficients
// a student typed, or those a heat was written for; the tool's page shows neither.
Checking CheckingFor(ServicePage page) {
    if (page == ServicePage::kJsonCheck) return Checking::kAlways;
    return page == ServicePage::kAnswer ? Checking::kLeaveOut : Checking::kWhenTyped;
}

bool IsJson(ServicePage page) {
    return page == ServicePage::kJsonAnswer || page == ServicePage::kJsonCheck;
}

// The web page shows the way to every balance; programs ask for it; the tool cannot show it.
Explaining ExplainingFor(ServicePage page, const AnswerQuery& asked) {
    if (page == ServicePage::kWebAnswer) return Explaining::kWanted;
    if (page == ServicePage::kJsonAnswer && asked.ExplanationWanted()) return Explaining::kWanted;
    return Explaining::kLeaveOut;
}

}  // namespace

bool IsAnswerPage(ServicePage page) {
    return page == ServicePage::kAnswer || page == ServicePage::kWebAnswer || IsJson(page);
}

std::optional<Reply> RefusedRequest(ServicePage page, std::optional<std::string_view> query,
                                    const AnswerQuery& asked) {
    if (page == ServicePage::kJsonCheck) {
        if (auto refused = RefusedCheckRequest(query))
            return FromPage(std::move(*refused), kJsonType, true);
        return std::nullopt;
    }
    if (page != ServicePage::kJsonAnswer) return std::nullopt;
    if (auto refused = RefusedJsonRequest(query, asked))
        return FromPage(std::move(*refused), kJsonType, true);
    return std::nullopt;
}

std::string TypedReaction(ServicePage page, std::string_view query) {
    return IsJson(page) ? std::string(query) : ReactionFromQuery(query);
}

RouteWork::RouteWork(ServicePage page, std::string typed, WorkBudget::Nanoseconds budget,
                     AnswerQuery asked, FaultHook fault_hook)
    : page_(page),
      fault_hook_(fault_hook),
      asked_(std::move(asked)),
      budget_(budget),
      request_(std::move(typed), OtherWaysFor(page), {}, ExplainingFor(page, asked_),
               CheckingFor(page)) {}

BalanceRequest::Progress RouteWork::Work(WorkBudget::Nanoseconds slice) {
    const BudgetSlice on_this_thread(budget_, slice);
    if (fault_hook_ != nullptr) fault_hook_(FaultSite::kAnswer);
    const BalanceRequest::Progress progress = request_.Work(budget_);
    if (progress != BalanceRequest::Progress::kDone) return progress;
    // The page is made in the same slice: its time is the request's too.
    const std::string& typed = request_.typed();
    switch (page_) {
        case ServicePage::kJsonAnswer:
            reply_ = FromPage(BalanceJson(request_.outcome(), asked_.given), kJsonType, true);
            break;
        case ServicePage::kJsonCheck:
            reply_ = FromPage(CheckJson(request_.outcome()), kJsonType, true);
            break;
        case ServicePage::kWebAnswer:
            reply_ = FromPage(WebPage(typed, request_.outcome(), asked_.given), kHtmlType, false);
            break;
        default:
            reply_ = FromPage(AnswerPage(typed, request_.outcome()), kHtmlType, false);
            break;
    }
    return progress;
}

Reply BusyReply(ServicePage page, const FixedPages& pages, unsigned retry_after_seconds) {
    Reply reply{.status = MHD_HTTP_SERVICE_UNAVAILABLE,
                .body = IsJson(page) ? BusyJson() : pages.busy.html,
                .content_type = IsJson(page) ? kJsonType : kHtmlType,
                .caching = Caching::kNever,
                .any_origin = IsJson(page)};
    reply.extra.push_back({MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(retry_after_seconds)});
    return reply;
}

}  // namespace zentavir::balancer
