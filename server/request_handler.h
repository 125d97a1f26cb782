#pragma once

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "server/fault_hook.h"
#include "server/fixed_pages.h"
#include "server/forwarded_client.h"
#include "server/quick_work_shares.h"
#include "server/reply.h"
#include "server/service_metrics.h"

namespace zentavir::balancer {

class LogWriter;
class SearchPool;
struct RequestState;

/// How the handler answers: whose word on a client's address it takes, how it groups clients,
/// and the processor time a request may take.
struct RequestHandlerSettings {
    TrustedProxies trusted;     ///< proxies whose forwarding headers name the client
    unsigned ipv6_prefix = 64;  ///< IPv6 clients share their turns and queue by this prefix
    /// The processor time all the work of one request may take.
    std::chrono::nanoseconds request_budget = std::chrono::milliseconds(500);
    /// The processor time a request's work may take on the thread that took it before it moves
    /// to the search pool; 0: every reaction goes to the pool.
    std::chrono::nanoseconds quick_slice = std::chrono::milliseconds(2);
    /// Each client's share of the threads that take requests (QuickWorkShares): work there
    /// above `quick_free` is counted, at most `quick_burst` at once and `quick_rate` a second.
    std::chrono::nanoseconds quick_free = std::chrono::microseconds(250);
    std::chrono::nanoseconds quick_rate = std::chrono::milliseconds(20);
    std::chrono::nanoseconds quick_burst = std::chrono::milliseconds(50);
};

/// Answers the service's requests: reads what libmicrohttpd hands over into one request record
/// (RequestState), routes it, and sends one Reply for it, counted in `metrics` and logged. An
/// answer route's work starts on the thread that polls the connection, for a short slice of the
/// request's budget (unless the client has used up its share of those threads); what is not
/// done by then waits, its connection suspended, for its turn on the search pool, and goes on
/// there.
class RequestHandler {
  public:
    /// `readings` gives the gauges of the moment for /metrics; `log` takes the log lines (none
    /// when null); `fault_hook` is for tests (null otherwise).
    RequestHandler(SearchPool& searches, ServiceMetrics& metrics,
                   std::function<ServiceReadings()> readings, RequestHandlerSettings settings,
                   LogWriter* log = nullptr, FaultHook fault_hook = nullptr);

    /// libmicrohttpd's access handler (MHD_AccessHandlerCallback); `self` is the handler, and
    /// the request state the RequestState that StartRequest made. Throws nothing: whatever is
    /// thrown while a request is handled ends in a 500 answer.
    static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* version, const char* upload_data,
                             std::size_t* upload_data_size, void** request_state);

    /// Requests deferred to the search pool and not yet done.
    std::size_t DeferredRequests() const { return deferred_.load(); }

    /// From now on /healthz answers 503 and every answer closes its connection after it.
    void BeginStopping() { stopping_.store(true, std::memory_order_relaxed); }

  private:
    MHD_Result Take(MHD_Connection* connection, std::string_view path, std::string_view method,
                    std::string_view version, std::size_t* upload_data_size, RequestState& state);
    MHD_Result Route(MHD_Connection* connection, std::string_view path, std::string_view method,
                     RequestState& state);
    MHD_Result Answer(MHD_Connection* connection, std::string_view path, std::string_view method,
                      RequestState& state);
    /// Hands the request's work to the search pool, its connection suspended.
    MHD_Result Defer(MHD_Connection* connection, RequestState& state);
    /// Resumed from the search pool: its answer, or why there is none.
    MHD_Result FinishDeferred(MHD_Connection* connection, std::string_view path,
                              std::string_view method, RequestState& state);
    Reply HealthOrMetrics(ServicePage page) const;
    Reply Busy(ServicePage page) const;
    /// The one way out for every answer: reuses a fixed page's response or makes one (every
    /// header checked; "Connection: close" while the service stops), queues it, counts the
    /// reaction's outcome and the request, and writes its log line. Throws when a response
    /// cannot be made; `state` may be null (a request without a record answers 500).
    MHD_Result Send(MHD_Connection* connection, std::string_view path, std::string_view method,
                    const Reply& reply, RequestState* state);
    void Record(MHD_Connection* connection, std::string_view path, std::string_view method,
                unsigned status, std::size_t bytes, RequestState* state) noexcept;
    bool Closing() const { return stopping_.load(std::memory_order_relaxed); }

    SearchPool& searches_;
    ServiceMetrics& metrics_;
    const std::function<ServiceReadings()> readings_;
    const FixedPages pages_;
    const RequestHandlerSettings settings_;
    QuickWorkShares shares_;
    LogWriter* const log_;
    const FaultHook fault_hook_;
    std::atomic<std::size_t> deferred_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace zentavir::balancer
