#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/balance_request.h"
#include "server/fault_hook.h"
#include "server/reply.h"
#include "server/request_route.h"

namespace zentavir::balancer {

struct FixedPages;

/// Whether `page` is an answer made per request from its reaction, not a fixed page.
bool IsAnswerPage(ServicePage page);

/// The answer of answer route `page` when the request itself is refused before any balance: the
/// JSON API's 400 for a request without a reaction or with one that is not UTF-8. `query` is the
/// "reaction" value as decoded from the query, nothing when there is none.
std::optional<Reply> RefusedRequest(ServicePage page, std::optional<std::string_view> query);

/// The reaction text that route `page` reads from the query's "reaction" value: the JSON API
/// takes UTF-8 only (RefusedRequest said so already), the pages also Windows-1251 as the tool
/// sends it.
std::string TypedReaction(ServicePage page, std::string_view query);

/// The work of one request on an answer route: its reaction balanced within the request's budget
/// of processor time, then its page made. It goes on wherever the request's turn comes, the
/// thread that took the request first, for a short slice, then a thread of the search pool; the
/// budget, and the reading, go with it.
class RouteWork {
  public:
    /// `fault_hook` is for tests (null otherwise).
    RouteWork(ServicePage page, std::string typed, WorkBudget::Nanoseconds budget,
              FaultHook fault_hook = nullptr);

    /// Works on, for at most `slice` of processor time on the calling thread (and within the
    /// budget). Once done, the reply is made.
    BalanceRequest::Progress Work(WorkBudget::Nanoseconds slice = WorkBudget::kNoLimit);
    /// The answer, once Work said it is done.
    Reply TakeReply() { return std::move(reply_); }
    /// From any thread: the work stops at its next look at the clock (kCalledOff).
    void CallOff() { budget_.CallOff(); }

    ServicePage page() const { return page_; }
    /// Processor time charged so far; from the thread that works it, between slices.
    WorkBudget::Nanoseconds Spent() const { return budget_.Spent(); }

  private:
    const ServicePage page_;
    const FaultHook fault_hook_;
    WorkBudget budget_;
    BalanceRequest request_;
    Reply reply_;
};

/// The answer of route `page` when the search pool cannot take its work: 503 with Retry-After,
/// the JSON API's error body, or the busy page.
Reply BusyReply(ServicePage page, const FixedPages& pages, unsigned retry_after_seconds);

}  // namespace zentavir::balancer
