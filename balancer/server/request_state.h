#pragma once

#include <string>

namespace zentavir::balancer {

/// What the service keeps about one request from its request line to its end.
struct RequestState {
    std::string target;    ///< the request target as it came, cut short, for the log
    bool started = false;  ///< the handler has taken the request's head
    bool logged = false;   ///< its log line is written
};

}  // namespace zentavir::balancer
