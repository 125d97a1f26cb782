#include "server/request_tracking.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "server/client_address.h"
#include "server/connection_watch.h"
#include "server/forwarded_client.h"
#include "server/log_writer.h"
#include "server/open_work.h"
#include "server/request_log.h"
#include "server/request_state.h"
#include "server/service_metrics.h"
#include "server/socket_calls.h"

namespace zentavir::balancer {
namespace {

// More than a log line shows of a path.
constexpr std::size_t kKeptTarget = 256;
// Refusals whose connection has not closed yet, kept at most; beyond, the oldest goes.
constexpr std::size_t kKeptRefusals = 64;

ConnectionState* StateOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

// What went over `connection`, beyond its opening and closing.
BytesExchanged ExchangedOverConnection(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return {};
    return ExchangedOver(info->connect_fd);
}

}  // namespace

void* RequestTracking::StartRequest(void* self, const char* uri, MHD_Connection* connection) {
    auto& tracking = *static_cast<RequestTracking*>(self);
    // Owed an answer from here until EndRequest, which libmicrohttpd calls for every request
    // whose line this saw.
    if (tracking.work_ != nullptr) tracking.work_->RequestStarted();
    if (ConnectionState* owner = StateOf(connection); owner != nullptr && ++owner->requests == 1) {
        if (tracking.work_ != nullptr) tracking.work_->FirstRequestArrived();
    }
    try {
        auto* state = new RequestState;
        state->target = std::string_view(uri).substr(0, kKeptTarget);
        return state;
    } catch (...) {
        return nullptr;  // the handler answers 500 for a request without a state
    }
}

void RequestTracking::EndRequest(void* self, MHD_Connection* connection, void** request_state,
                                 MHD_RequestTerminationCode /*why*/) {
    auto& tracking = *static_cast<RequestTracking*>(self);
    auto* state = static_cast<RequestState*>(*request_state);
    *request_state = nullptr;
    if (state != nullptr && !state->logged) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
        const unsigned status = info != nullptr ? info->http_status : 0;
        // libmicrohttpd's message, if any, was about this request.
        if (status != 0) tracking.TakeRefusal(status);
        tracking.Write(connection, state->target.c_str(), status, true);
        if (status != 0 && tracking.metrics_ != nullptr) {
            const std::string_view target = state->target;
            tracking.metrics_->CountRequest(
                ServiceMetrics::RouteOf(target.substr(0, target.find('?'))), status,
                std::chrono::steady_clock::now() - state->arrived);
        }
    }
    delete state;
    if (tracking.work_ != nullptr) tracking.work_->RequestEnded();
    if (tracking.watch_ == nullptr) return;
    if (ConnectionState* owner = StateOf(connection); owner != nullptr && owner->watched) {
        tracking.watch_->AnswerDone(*owner->watched);
    }
}

void RequestTracking::TrackConnection(void* self, MHD_Connection* connection,
                                      void** connection_state,
                                      MHD_ConnectionNotificationCode what) {
    auto& tracking = *static_cast<RequestTracking*>(self);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* state = new (std::nothrow) ConnectionState;
        *connection_state = state;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        // Owed its first request until it sends one or closes.
        if (tracking.work_ != nullptr) {
            tracking.work_->ConnectionOpened(info != nullptr ? info->connect_fd : -1);
        }
        if (state == nullptr || tracking.watch_ == nullptr || info == nullptr) return;
        try {
            state->watched = tracking.watch_->Opened(info->connect_fd);
            state->over_limit = state->watched == nullptr;
        } catch (...) {
            // Not watched: only the idle timeout bounds it.
        }
        return;
    }
    auto* state = static_cast<ConnectionState*>(*connection_state);
    *connection_state = nullptr;
    if (tracking.work_ != nullptr) {
        tracking.work_->ConnectionClosed(state != nullptr && state->requests != 0);
    }
    // Forgotten by the watch before its socket closes, so that the watch never shuts down
    // another connection's socket of the same number.
    if (state != nullptr && tracking.watch_ != nullptr) tracking.watch_->Closed(state->watched);
    if (state != nullptr && state->over_limit) {
        tracking.Write(connection, "-", 503, false);
    } else if (state != nullptr && state->requests == 0) {
        const BytesExchanged bytes = ExchangedOverConnection(connection);
        // Sent something without a request line taken: a refusal of libmicrohttpd's. Received
        // something only: a line it could not read, or a client gone half-way.
        if (bytes.sent) {
            tracking.Write(connection, "-", tracking.TakeRefusal(0), false);
        } else if (bytes.received) {
            tracking.Write(connection, "-", 0, false);
        }
    }
    delete state;
}

void RequestTracking::LibraryMessage(void* self, const char* format, va_list arguments) {
    auto& tracking = *static_cast<RequestTracking*>(self);
    char message[1024];
    std::vsnprintf(message, sizeof message, format, arguments);
    constexpr std::string_view kStatus = "HTTP response code is ";
    if (const char* at = std::strstr(message, kStatus.data())) {
        // The request's own line tells it.
        tracking.KeepRefusal(static_cast<unsigned>(std::strtoul(at + kStatus.size(), nullptr, 10)));
        return;
    }
    if (tracking.log_ == nullptr) return;
    try {
        tracking.log_->Write(LibraryLogLine(message));
    } catch (...) {
        // A line that cannot be made is not written.
    }
}

void RequestTracking::Write(MHD_Connection* connection, const char* target, unsigned status,
                            bool has_request) noexcept {
    if (log_ == nullptr) return;
    try {
        // Without a request there are no headers to name a client behind a proxy.
        const std::string client = has_request && trusted_ != nullptr
                                       ? ClientAddress(connection, *trusted_)
                                       : ClientAddress(connection);
        log_->Write(RequestLogLine(client, "-", target, status, 0, "", false));
    } catch (...) {
        // A line that cannot be made is not written; the request is over either way.
    }
}

void RequestTracking::KeepRefusal(unsigned status) noexcept {
    const std::lock_guard lock(mutex_);
    try {
        if (refusals_.size() == kKeptRefusals) refusals_.erase(refusals_.begin());
        refusals_.push_back(status);
    } catch (...) {
        // Its line shows no status.
    }
}

unsigned RequestTracking::TakeRefusal(unsigned status) noexcept {
    const std::lock_guard lock(mutex_);
    // The newest of `status`, or with 0 the newest of any.
    const auto it = std::find_if(refusals_.rbegin(), refusals_.rend(),
                                 [&](unsigned kept) { return status == 0 || kept == status; });
    if (it == refusals_.rend()) return 0;
    const unsigned taken = *it;
    refusals_.erase(std::next(it).base());
    return taken;
}

}  // namespace zentavir::balancer
