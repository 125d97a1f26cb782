#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace zentavir::balancer {

struct DeferredAnswer;
class WatchedConnection;

/// What the service keeps about one request from its request line to its end.
struct RequestState {
    std::string target;  ///< the request target as it came, cut short, for the log
    /// When its request line was read, for its time in the metrics.
    std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    bool started = false;  ///< the handler has taken the request's head
    bool logged = false;   ///< its log line is written
    /// Set once the request waits for its answer on the search pool, its connection suspended.
    std::shared_ptr<DeferredAnswer> deferred;
};

/// What the service keeps about one connection from its opening to its closing.
struct ConnectionState {
    unsigned requests = 0;  ///< request lines taken so far
    /// The connection's deadlines; none when no watch bounds the connections, or when it was
    /// over the limit.
    WatchedConnection* watched = nullptr;
    bool over_limit = false;  ///< answered 503 and shut down as it opened
};

}  // namespace zentavir::balancer
