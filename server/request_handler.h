#pragma once

#include <microhttpd.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "server/fault_hook.h"
#include "server/fixed_pages.h"
#include "server/forwarded_client.h"
#include "server/service_metrics.h"

namespace zentavir::balancer {

class LogWriter;
class SearchPool;
struct RequestState;

/// Answers the service's requests: reads what libmicrohttpd hands over, routes it, and queues
/// the fixed page or the page made for it, with one log line per request, and counts each in
/// `metrics`. Quick answers are made at once on the thread that polls the connection; heavy
/// ones wait, their connection suspended, for their turn on the search pool.
class RequestHandler {
  public:
    /// `readings` gives the gauges of the moment for /metrics; the client's address (for the
    /// log and the search pool's turns) is read from forwarding headers on connections from
    /// `trusted` only; `log` takes the log lines (none when null); `fault_hook` is for tests
    /// (null otherwise).
    RequestHandler(SearchPool& searches, ServiceMetrics& metrics,
                   std::function<ServiceReadings()> readings, TrustedProxies trusted = {},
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
                    std::string_view version, std::size_t* upload_data_size, RequestState* state);
    MHD_Result Refuse(MHD_Connection* connection, std::string_view path, std::string_view method,
                      unsigned status, const FixedPage& page, RequestState* state);
    MHD_Result Route(MHD_Connection* connection, std::string_view path, std::string_view method,
                     RequestState* state);
    /// Hands a request with a reaction to the search pool, its connection suspended.
    MHD_Result Defer(MHD_Connection* connection, ServicePage page, std::string_view query,
                     RequestState* state);
    MHD_Result FinishDeferred(MHD_Connection* connection, std::string_view path,
                              std::string_view method, RequestState* state);
    MHD_Result QueueBusy(MHD_Connection* connection, std::string_view path, std::string_view method,
                         ServicePage page, std::string_view query, RequestState* state);
    MHD_Response* NewHealthOrMetrics(ServicePage page, unsigned& status, std::size_t& bytes) const;
    /// Queues `response`, made for this request, and lets it go; while the service stops, the
    /// connection closes after it.
    MHD_Result QueueMade(MHD_Connection* connection, unsigned status, MHD_Response* response) const;
    std::string Client(MHD_Connection* connection) const;
    bool Closing() const { return stopping_.load(std::memory_order_relaxed); }
    /// Counts an answered request in the metrics and writes its log line.
    void Record(MHD_Connection* connection, std::string_view method, std::string_view path,
                unsigned status, std::size_t bytes, std::string_view reaction, bool has_reaction,
                RequestState* state) noexcept;

    SearchPool& searches_;
    ServiceMetrics& metrics_;
    const std::function<ServiceReadings()> readings_;
    const FixedPages pages_;
    const TrustedProxies trusted_;
    LogWriter* const log_;
    const FaultHook fault_hook_;
    std::atomic<std::size_t> deferred_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace zentavir::balancer
