#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/request_route.h"

namespace zentavir::balancer {

struct DeferredAnswer;
class RouteWork;
class WatchedConnection;

/// What the service keeps about one request from its request line to its end: everything the
/// answer, its count and its log line are made from, each read once.
struct RequestState {
    std::string target;  ///< the request target as it came, cut short, for the log
    /// When its request line was read, for its time in the metrics.
    std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    bool started = false;  ///< the handler has taken the request's head
    bool logged = false;   ///< its log line is written

    /// Set when the handler takes the head:
    std::string client;      ///< the client's address, as the log shows it
    std::string client_key;  ///< whose turn it is in the search pool: the address, or its prefix

    /// Set once the request has arrived whole and is routed:
    ServicePage page = ServicePage::kNotFound;
    bool has_reaction = false;
    std::string query;  ///< the "reaction" value as decoded from the query, once
    /// The balance and the page of an answer route, wherever they are worked on.
    std::shared_ptr<RouteWork> work;
    /// Set once the work waits for its turn on the search pool, its connection suspended.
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
