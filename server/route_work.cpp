#include "server/route_work.h"

#include <microhttpd.h>

#include <utility>

#include "balancer/reaction_from_query.h"
#include "pages/answer_page.h"
#include "pages/balance_json.h"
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

// The web page and programs are told how many ways a reaction balances in; the tool is not.
OtherWays OtherWaysFor(ServicePage page) {
    return page == ServicePage::kAnswer ? OtherWays::kLeaveOut : OtherWays::kFind;
}

}  // namespace

bool IsAnswerPage(ServicePage page) {
    return page == ServicePage::kAnswer || page == ServicePage::kWebAnswer ||
           page == ServicePage::kJsonAnswer;
}

std::optional<Reply> RefusedRequest(ServicePage page, std::optional<std::string_view> query) {
    if (page != ServicePage::kJsonAnswer) return std::nullopt;
    if (auto refused = RefusedJsonRequest(query))
        return FromPage(std::move(*refused), kJsonType, true);
    return std::nullopt;
}

std::string TypedReaction(ServicePage page, std::string_view query) {
    return page == ServicePage::kJsonAnswer ? std::string(query) : ReactionFromQuery(query);
}

RouteWork::RouteWork(ServicePage page, std::string typed, WorkBudget::Nanoseconds budget,
                     FaultHook fault_hook)
    : page_(page),
      fault_hook_(fault_hook),
      budget_(budget),
      request_(std::move(typed), OtherWaysFor(page)) {}

BalanceRequest::Progress RouteWork::Work(WorkBudget::Nanoseconds slice) {
    const BudgetSlice on_this_thread(budget_, slice);
    if (fault_hook_ != nullptr) fault_hook_(FaultSite::kAnswer);
    const BalanceRequest::Progress progress = request_.Work(budget_);
    if (progress != BalanceRequest::Progress::kDone) return progress;
    // The page is made in the same slice: its time is the request's too.
    const std::string& typed = request_.typed();
    switch (page_) {
        case ServicePage::kJsonAnswer:
            reply_ = FromPage(BalanceJson(request_.outcome()), kJsonType, true);
            break;
        case ServicePage::kWebAnswer:
            reply_ = FromPage(WebPage(typed, request_.outcome()), kHtmlType, false);
            break;
        default:
            reply_ = FromPage(AnswerPage(typed, request_.outcome()), kHtmlType, false);
            break;
    }
    return progress;
}

Reply BusyReply(ServicePage page, const FixedPages& pages, unsigned retry_after_seconds) {
    Reply reply{.status = MHD_HTTP_SERVICE_UNAVAILABLE,
                .body = page == ServicePage::kJsonAnswer ? BusyJson() : pages.busy.html,
                .content_type = page == ServicePage::kJsonAnswer ? kJsonType : kHtmlType,
                .caching = Caching::kNever,
                .any_origin = page == ServicePage::kJsonAnswer};
    reply.extra.push_back({MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(retry_after_seconds)});
    return reply;
}

}  // namespace zentavir::balancer
