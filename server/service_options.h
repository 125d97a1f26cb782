#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/fault_hook.h"
#include "server/forwarded_client.h"

namespace zentavir::balancer {

/// How zentavir-service was asked to run.
struct ServiceOptions {
    std::string bind = "127.0.0.1";
    unsigned port = 8731;        ///< 0: any free port
    unsigned idle_timeout = 15;  ///< seconds a connection may stay silent
    unsigned max_connections = 1024;
    unsigned max_per_address = 128;
    bool log = true;  ///< a line per request, and libmicrohttpd's errors, on standard error
                      ///< (--quiet: none)
    unsigned head_timeout = 10;   ///< seconds in which each request head must arrive whole
    unsigned search_threads = 0;  ///< searches at once; 0: one less than the processors, at least 1
    unsigned search_queue = 256;  ///< searches waiting, in all
    unsigned search_queue_per_address = 64;  ///< searches waiting from one address
    unsigned drain_timeout = 10;  ///< seconds that requests in flight may take after SIGTERM
    unsigned request_budget =
        500;                       ///< milliseconds of processor time for all of one request's work
    unsigned quick_budget = 2000;  ///< microseconds of it on the thread that took the request,
                                   ///< then the search pool's; 0: the pool's from the start
    unsigned ipv6_prefix = 64;     ///< IPv6 clients are told apart by this prefix
    TrustedProxies trusted_proxies;  ///< whose X-Forwarded-For and X-Real-IP are taken
    bool help = false;
    bool version = false;
    FaultHook fault_hook = nullptr;  ///< tests only: forces a fault where a request is handled
};

/// The text that --help prints.
std::string ServiceUsage();

/// Reads the command line (without the program name). Throws std::invalid_argument with a
/// message for the user on an unknown option or a bad value.
ServiceOptions ParseServiceOptions(const std::vector<std::string_view>& arguments);

}  // namespace zentavir::balancer
