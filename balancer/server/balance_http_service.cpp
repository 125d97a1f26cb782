/*
 * Runs a libmicrohttpd daemon on one address and hands its requests to the RequestHandler
 * callbacks. The constructor parses the address, starts the daemon and keeps the port that Url
 * prints. A graceful stop calls StopTakingConnections and then FinishOpenWork, because the first
 * step can still add connections that the second must wait for. Destruction ends the daemon
 * itself.
 */
#include "balancer/server/balance_http_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "balancer/server/request_handler.h"

namespace zentavir::balancer {
namespace {

constexpr std::size_t kConnectionMemory = 64 * 1024;

}  // namespace

BalanceHttpService::BalanceHttpService(const ServiceOptions& options)
    : handler_(std::make_unique<RequestHandler>(options.trusted_proxies, options.log)),
      host_(options.bind) {
    // Both stay in scope until MHD_start_daemon returns, since address points into one of them.
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* address = nullptr;
    // MHD_USE_ITC lets the listening socket be taken back while the service runs (a stop).
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
    if (options.log) flags |= MHD_USE_ERROR_LOG;
    // inet_pton accepts only numeric addresses and looks nothing up, so a name such as "localhost"
    // ends in the throw below.
    if (inet_pton(AF_INET, options.bind.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(options.port));
        address = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, options.bind.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(options.port));
        address = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
        host_ = "[" + options.bind + "]";
    } else {
        throw std::runtime_error("--bind takes an IPv4 or IPv6 address, not \"" + options.bind +
                                 "\"");
    }
    // hardware_concurrency may return 0 when the count is unknown; the pool still gets one thread.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // The options are C variadic arguments, so each value must already have the type its option
    // reads (size_t for the memory limit, unsigned for the pool size), and MHD_OPTION_END must
    // close the list. The address in MHD_OPTION_SOCK_ADDR takes precedence over the port argument.
    daemon_ = MHD_start_daemon(
        flags, static_cast<std::uint16_t>(options.port), nullptr, nullptr, &RequestHandler::Handle,
        handler_.get(), MHD_OPTION_SOCK_ADDR, address, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_LIMIT,
        options.max_connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, options.max_per_address,
        MHD_OPTION_CONNECTION_TIMEOUT, options.idle_timeout, MHD_OPTION_NOTIFY_COMPLETED,
        &RequestHandler::Completed, handler_.get(), MHD_OPTION_NOTIFY_CONNECTION,
        &RequestHandler::ConnectionChanged, handler_.get(), MHD_OPTION_END);
    if (daemon_ == nullptr) {
        throw std::runtime_error("cannot listen on " + host_ + " port " +
                                 std::to_string(options.port) + ": " + std::strerror(errno));
    }
    // With port 0 the system picks a free port, so the real one is read back for Url.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : options.port;
}

BalanceHttpService::~BalanceHttpService() {
    // This runs before the members are destroyed, so the handler still exists for the last
    // callbacks.
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

std::string BalanceHttpService::Url() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

void BalanceHttpService::StopTakingConnections() {
    handler_->BeginStopping();
    // The listening socket now belongs to this function, which must close it. A repeated call gets
    // MHD_INVALID_SOCKET and returns.
    const MHD_socket listening = MHD_quiesce_daemon(daemon_);
    if (listening == MHD_INVALID_SOCKET) return;
    // Without O_NONBLOCK, accept4 would wait for a new client once the backlog is empty, and the
    // loop would not end.
    fcntl(listening, F_SETFL, fcntl(listening, F_GETFL) | O_NONBLOCK);
    // A client whose connection the system has already completed is owed an answer like any
    // other: take what waits in the backlog before closing, so that only later ones are refused.
    while (true) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int connection = accept4(listening, reinterpret_cast<sockaddr*>(&address), &length,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) break;
        // libmicrohttpd opens it later on a thread of its own (and closes the socket itself
        // when it cannot take it): it is owed from now on.
        handler_->Work().ConnectionHandedOver(connection);
        // The connection is recorded before this call because a daemon thread may open it before
        // the call returns.
        if (MHD_add_connection(daemon_, connection, reinterpret_cast<sockaddr*>(&address),
                               length) != MHD_YES) {
            handler_->Work().ConnectionRefused(connection);
        }
    }
    close(listening);
}

std::uint64_t BalanceHttpService::FinishOpenWork(std::chrono::milliseconds timeout) const {
    const OpenWork& work = handler_->Work();
    // The timeout only bounds the wait; the count is read afterwards, so 0 means settled and 2
    // means two items were still owed.
    work.WaitUntilSettled(std::chrono::steady_clock::now() + timeout);
    return work.Owed();
}

}  // namespace zentavir::balancer
