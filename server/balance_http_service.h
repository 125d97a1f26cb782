#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "server/forwarded_client.h"
#include "server/search_pool.h"
#include "server/service_options.h"

struct MHD_Daemon;

namespace zentavir::balancer {

class ConnectionWatch;
class LogWriter;
class OpenWork;
class RequestHandler;
class RequestTracking;
class ServiceMetrics;

/// The balancing service over HTTP (libmicrohttpd): the routes of request_route.h, running on its
/// own threads from construction to destruction. Each request's work has a budget of processor
/// time; what does not fit in a short slice of it on the thread that took the request goes on
/// on a bounded pool of threads of its own, fairly between clients. Neither copied nor moved:
/// libmicrohttpd holds its handler.
class BalanceHttpService {
  public:
    /// Starts listening (port 0: any free port). Throws std::runtime_error when the address
    /// cannot be used.
    explicit BalanceHttpService(const ServiceOptions& options);
    /// Stop(), then the last lines of the log are written (for at most LogWriter::kLastWrites).
    ~BalanceHttpService();
    BalanceHttpService(const BalanceHttpService&) = delete;
    BalanceHttpService& operator=(const BalanceHttpService&) = delete;

    /// The port it listens on, also when it was asked for port 0.
    unsigned Port() const { return port_; }
    /// The address it listens on, as "http://127.0.0.1:8731/".
    std::string Url() const;
    /// The searches running and waiting at this moment; safe from any thread.
    SearchLoad Searches() const;
    /// The connections open at this moment; safe from any thread.
    std::size_t OpenConnections() const;
    /// The connection limit in force (lower than asked when the open-file limit is lower).
    std::size_t ConnectionLimit() const { return connection_limit_; }

    /// Stops taking connections: the listening socket is closed (after the connections already
    /// waiting in it are taken), /healthz answers 503, and every answer from now on closes its
    /// connection. What is open goes on being served, searches waiting their turn included.
    void StopTakingConnections();
    /// Waits until every request that has arrived is answered and every connection has sent its
    /// first request or closed, or until `timeout` passes; what is still owed then (0 when all
    /// is done). Connections idle between requests are not waited for.
    std::uint64_t FinishOpenWork(std::chrono::milliseconds timeout) const;
    /// Stops listening, calls off the searches running and answers the ones waiting 503 (given
    /// at most 2 s to go out), then closes every connection and waits for the service's
    /// threads. Later calls do nothing.
    void Stop();

    /// Writes "zentavir-service: `text`" as a line of the service's log, even with the request
    /// log off; never waits for the writing (a full pipe on standard error cannot stop a stop).
    void Note(const std::string& text);

  private:
    std::size_t connection_limit_ = 0;
    std::unique_ptr<LogWriter> log_;    // standard error; outlives the daemon's callbacks
    LogWriter* request_log_ = nullptr;  // the same, or null with --quiet
    std::unique_ptr<ServiceMetrics> metrics_;
    std::unique_ptr<OpenWork> work_;
    const TrustedProxies trusted_;
    std::unique_ptr<ConnectionWatch> connections_;
    std::unique_ptr<SearchPool> searches_;
    std::unique_ptr<RequestTracking> tracking_;
    std::unique_ptr<RequestHandler> handler_;
    MHD_Daemon* daemon_ = nullptr;
    std::string host_;
    unsigned port_ = 0;
};

}  // namespace zentavir::balancer
