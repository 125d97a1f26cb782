#include "balancer/server/request_tracking.h"

// <linux/tcp.h> has the byte counts of struct tcp_info that <netinet/tcp.h> lacks.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "balancer/server/client_address.h"
#include "balancer/server/log_writer.h"
#include "balancer/server/request_log.h"
#include "balancer/server/request_state.h"

namespace zentavir::balancer {
namespace {

// More than a log line shows of a path.
constexpr std::size_t kKeptTarget = 256;

// What the service keeps about one connection.
struct ConnectionState {
    unsigned requests = 0;  // request lines taken so far
};

// The status of the last request that libmicrohttpd refused on this thread, from its message,
// until a log line takes it. libmicrohttpd handles a connection on one thread from its first
// byte to its closing, writes its message just before it answers a refusal, and closes the
// connection right after: the next closing on the thread is, but for a race with another
// connection closing in the same turn, that of the refused request.
thread_local unsigned refused_status = 0;

ConnectionState* StateOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

// Whether the client of `connection` sent anything, or was sent anything, beyond the closing
// of the connection (which TCP counts as one byte).
bool ExchangedBytes(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return false;
    tcp_info tcp{};
    socklen_t size = sizeof tcp;
    if (getsockopt(info->connect_fd, IPPROTO_TCP, TCP_INFO, &tcp, &size) != 0) return false;
    return tcp.tcpi_bytes_received > 1 || tcp.tcpi_bytes_acked > 1;
}

}  // namespace

void* StartRequest(void* /*log*/, const char* uri, MHD_Connection* connection) {
    if (ConnectionState* owner = StateOf(connection)) ++owner->requests;
    try {
        auto* state = new RequestState;
        state->target = std::string_view(uri).substr(0, kKeptTarget);
        return state;
    } catch (...) {
        return nullptr;  // the handler answers 500 for a request without a state
    }
}

void EndRequest(void* log, MHD_Connection* connection, void** request_state,
                MHD_RequestTerminationCode /*why*/) {
    auto* state = static_cast<RequestState*>(*request_state);
    *request_state = nullptr;
    if (state != nullptr && !state->logged) {
        refused_status = 0;  // libmicrohttpd's message, if any, was about this request
    }
    if (state != nullptr && !state->logged && log != nullptr) {
        try {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
            // 0: nothing was sent, because the client left or fell silent first.
            const unsigned status = info != nullptr ? info->http_status : 0;
            static_cast<LogWriter*>(log)->Write(RequestLogLine(
                ClientAddress(connection), "-", state->target, status, 0, "", false));
        } catch (...) {
            // A line that cannot be made is not written; the request is over either way.
        }
    }
    delete state;
}

void TrackConnection(void* log, MHD_Connection* connection, void** connection_state,
                     MHD_ConnectionNotificationCode what) {
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        *connection_state = new (std::nothrow) ConnectionState;
        return;
    }
    auto* state = static_cast<ConnectionState*>(*connection_state);
    *connection_state = nullptr;
    const unsigned status = refused_status;
    refused_status = 0;
    // A refusal before a request line was taken: with libmicrohttpd's status, or without one
    // when it sent nothing back (a line it could not read, a client gone half-way).
    const bool refused =
        status != 0 || (state != nullptr && state->requests == 0 && ExchangedBytes(connection));
    if (refused && log != nullptr) {
        try {
            static_cast<LogWriter*>(log)->Write(
                RequestLogLine(ClientAddress(connection), "-", "-", status, 0, "", false));
        } catch (...) {
            // A line that cannot be made is not written.
        }
    }
    delete state;
}

void LibraryMessage(void* log, const char* format, va_list arguments) {
    char message[1024];
    std::vsnprintf(message, sizeof message, format, arguments);
    constexpr std::string_view kStatus = "HTTP response code is ";
    if (const char* at = std::strstr(message, kStatus.data())) {
        refused_status = static_cast<unsigned>(std::strtoul(at + kStatus.size(), nullptr, 10));
        return;  // the request's own log line tells it
    }
    if (log == nullptr) return;
    try {
        static_cast<LogWriter*>(log)->Write(LibraryLogLine(message));
    } catch (...) {
        // A line that cannot be made is not written.
    }
}

}  // namespace zentavir::balancer
