#include "server/balance_http_service.h"

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "server/connection_watch.h"
#include "server/log_writer.h"
#include "server/open_file_limit.h"
#include "server/open_work.h"
#include "server/request_handler.h"
#include "server/request_tracking.h"
#include "server/service_metrics.h"
#include "server/socket_calls.h"

namespace zentavir::balancer {
namespace {

constexpr std::size_t kConnectionMemory = 64 * 1024;
// Connections that libmicrohttpd takes beyond the limit, only to be answered 503 and closed at
// once: at its own limit it stops accepting, and clients would wait unanswered.
constexpr std::size_t kRefusalRoom = 64;
// Files open besides the connections: standard streams, listening sockets, and per polling
// thread its epoll (where there is one) and wake-up descriptors, with room.
constexpr std::size_t kOtherFiles = 64;

unsigned SearchThreads(unsigned asked, unsigned processors) {
    if (asked != 0) return asked;
    // One processor stays free of searches, for every other answer.
    return processors > 1 ? processors - 1 : 1;
}

}  // namespace

BalanceHttpService::BalanceHttpService(const ServiceOptions& options)
    : log_(std::make_unique<LogWriter>(kStandardError)),
      request_log_(options.log ? log_.get() : nullptr),
      metrics_(std::make_unique<ServiceMetrics>()),
      work_(std::make_unique<OpenWork>()),
      trusted_(options.trusted_proxies),
      host_(options.bind) {
    // MHD_USE_ITC lets the listening socket be taken back while the service runs (a stop).
    unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | PollingFlag() | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC;
    if (options.log) flags |= MHD_USE_ERROR_LOG;
    const std::optional<ListenAddress> address = ListenAddressOf(options.bind, options.port);
    if (!address) {
        throw std::runtime_error("--bind takes an IPv4 or IPv6 address, not \"" + options.bind +
                                 "\"");
    }
    if (address->ipv6) {
        flags |= MHD_USE_IPv6;
        host_ = "[" + options.bind + "]";
    }
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());

    const OpenFileFit fit = FitOpenFiles(options.max_connections, kRefusalRoom + kOtherFiles);
    // Said at once, before the service answers anything, as its start-up lines are.
    if (request_log_ != nullptr && !fit.note.empty()) {
        std::fputs(("zentavir-service: " + fit.note + "\n").c_str(), stderr);
    }
    connection_limit_ = fit.connections;
    connections_ = std::make_unique<ConnectionWatch>(connection_limit_,
                                                     std::chrono::seconds(options.head_timeout),
                                                     options.max_per_address, options.ipv6_prefix);
    searches_ = std::make_unique<SearchPool>(
        SearchPoolSettings{SearchThreads(options.search_threads, threads), options.search_queue,
                           options.search_queue_per_address});
    tracking_ = std::make_unique<RequestTracking>(request_log_, connections_.get(), work_.get(),
                                                  metrics_.get(), &trusted_);
    handler_ = std::make_unique<RequestHandler>(
        *searches_, *metrics_,
        [this] {
            const SearchLoad searches = Searches();
            return ServiceReadings{searches.running, searches.queued, OpenConnections(),
                                   connections_->Reclaimed()};
        },
        RequestHandlerSettings{.trusted = trusted_,
                               .ipv6_prefix = options.ipv6_prefix,
                               .request_budget = std::chrono::milliseconds(options.request_budget),
                               .quick_slice = std::chrono::microseconds(options.quick_budget)},
        request_log_, options.fault_hook);

    // The logger comes first, so that libmicrohttpd writes nothing past it.
    daemon_ = MHD_start_daemon(
        flags, static_cast<std::uint16_t>(options.port), nullptr, nullptr, &RequestHandler::Handle,
        handler_.get(), MHD_OPTION_EXTERNAL_LOGGER, &RequestTracking::LibraryMessage,
        tracking_.get(), MHD_OPTION_NOTIFY_CONNECTION, &RequestTracking::TrackConnection,
        tracking_.get(), MHD_OPTION_SOCK_ADDR, address->get(), MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(connection_limit_ + kRefusalRoom), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        options.max_per_address, MHD_OPTION_CONNECTION_TIMEOUT, options.idle_timeout,
        MHD_OPTION_URI_LOG_CALLBACK, &RequestTracking::StartRequest, tracking_.get(),
        MHD_OPTION_NOTIFY_COMPLETED, &RequestTracking::EndRequest, tracking_.get(), MHD_OPTION_END);
    if (daemon_ == nullptr) {
        throw std::runtime_error("cannot listen on " + host_ + " port " +
                                 std::to_string(options.port) + ": " + LastSystemErrorText());
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : options.port;
}

BalanceHttpService::~BalanceHttpService() { Stop(); }

void BalanceHttpService::Stop() {
    if (daemon_ == nullptr) return;
    // libmicrohttpd must not stop with a connection suspended: every search still waiting is
    // resumed to be answered busy, and every running one is called off and answered busy too
    // (at its next look at the clock). Their answers are given a moment to go out before the
    // connections close.
    searches_->Stop();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (handler_->DeferredRequests() != 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

void BalanceHttpService::Note(const std::string& text) {
    log_->Write("zentavir-service: " + text + "\n");
}

std::string BalanceHttpService::Url() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

SearchLoad BalanceHttpService::Searches() const { return searches_->Load(); }

void BalanceHttpService::StopTakingConnections() {
    handler_->BeginStopping();
    const MHD_socket listening = MHD_quiesce_daemon(daemon_);
    if (listening == MHD_INVALID_SOCKET) return;
    // A client whose connection the system has already completed is owed an answer like any
    // other: take what waits in the backlog before closing, so that only later ones are refused.
    TakeWaitingThenClose(listening, [this](MHD_socket connection, const sockaddr* address,
                                           std::size_t length) {
        // libmicrohttpd opens it later on a thread of its own (and closes the socket itself
        // when it cannot take it): it is owed from now on.
        work_->ConnectionHandedOver(connection);
        if (MHD_add_connection(daemon_, connection, address, static_cast<socklen_t>(length)) !=
            MHD_YES) {
            work_->ConnectionRefused(connection);
        }
    });
}

std::uint64_t BalanceHttpService::FinishOpenWork(std::chrono::milliseconds timeout) const {
    work_->WaitUntilSettled(std::chrono::steady_clock::now() + timeout);
    return work_->Owed();
}

std::size_t BalanceHttpService::OpenConnections() const { return connections_->Open(); }

}  // namespace zentavir::balancer
