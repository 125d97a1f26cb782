#pragma once

#include <microhttpd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "balancer/server/fixed_pages.h"
#include "balancer/server/forwarded_client.h"
#include "balancer/server/open_work.h"
#include "balancer/server/service_metrics.h"

namespace zentavir::balancer {

/// Answers the service's requests: reads what libmicrohttpd hands over, routes it, and queues
/// the fixed page or the page made for it, with one log line per request. Counts what it
/// answers and keeps track of what it still owes, for its metrics and for a stop that finishes
/// what it started.
class RequestHandler {
  public:
    /// Client addresses are read from forwarding headers on connections from `trusted` only;
    /// `log`: write one line per request on standard error.
    explicit RequestHandler(TrustedProxies trusted = {}, bool log = true);

    /// libmicrohttpd's access handler (MHD_AccessHandlerCallback); `self` is the handler.
    static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* version, const char* upload_data,
                             std::size_t* upload_data_size, void** request_state);
    /// libmicrohttpd's MHD_OPTION_NOTIFY_COMPLETED: a request that reached Handle has ended.
    static void Completed(void* self, MHD_Connection* connection, void** request_state,
                          MHD_RequestTerminationCode why);
    /// libmicrohttpd's MHD_OPTION_NOTIFY_CONNECTION: a connection opened or closed.
    static void ConnectionChanged(void* self, MHD_Connection* connection, void** socket_state,
                                  MHD_ConnectionNotificationCode change);

    /// From now on /healthz answers 503 and every answer closes its connection after it.
    void BeginStopping() { stopping_.store(true, std::memory_order_relaxed); }
    OpenWork& Work() { return work_; }
    const OpenWork& Work() const { return work_; }
    /// The counters in the Prometheus text format, with the readings of this moment.
    std::string MetricsText() const;

  private:
    struct Request;

    std::string Client(MHD_Connection* connection) const;
    MHD_Result RefuseBody(MHD_Connection* connection, const Request& request, std::string_view path,
                          std::string_view method);
    MHD_Result Route(MHD_Connection* connection, const Request& request, std::string_view path,
                     std::string_view method);

    const FixedPages pages_;
    const TrustedProxies trusted_;
    const bool log_;
    ServiceMetrics metrics_;
    OpenWork work_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> balancing_{0};  // answers being made now
};

}  // namespace zentavir::balancer
