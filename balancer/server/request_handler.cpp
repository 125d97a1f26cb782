#include "balancer/server/request_handler.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "balancer/answer_page.h"
#include "balancer/read_reaction.h"
#include "balancer/server/request_log.h"
#include "balancer/server/request_route.h"

namespace zentavir::balancer {
namespace {

using Clock = std::chrono::steady_clock;

// The longest body a GET or HEAD may carry; it is read and dropped.
constexpr unsigned long long kMaxDroppedBody = 64 * 1024;
constexpr const char* kPlainText = "text/plain; charset=utf-8";
constexpr const char* kMetricsText = "text/plain; version=0.0.4; charset=utf-8";

// What a connection has done so far: whether a request of it arrived whole.
struct ConnectionMark {
    bool had_request = false;
};

// Whether the request announces a body longer than kMaxDroppedBody, or one of no stated length.
bool CarriesLongBody(MHD_Connection* connection) {
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                    MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr) {
        return true;
    }
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return length != nullptr && std::strtoull(length, nullptr, 10) > kMaxDroppedBody;
}

// Every X-Forwarded-For line of the request joined by ",", as one header would hold them.
std::string ForwardedFor(MHD_Connection* connection) {
    std::string joined;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* out, MHD_ValueKind, const char* key, const char* value) {
            if (strcasecmp(key, "X-Forwarded-For") == 0 && value != nullptr) {
                auto& text = *static_cast<std::string*>(out);
                if (!text.empty()) text += ',';
                text += value;
            }
            return MHD_YES;
        },
        &joined);
    return joined;
}

// A reading of the moment, never to be kept by a cache.
MHD_Response* NewReadingResponse(const std::string& text, const char* content_type) {
    MHD_Response* response = NewResponse(text, true, content_type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    return response;
}

BalanceOutcome OutcomeOf(const Answer& answer) {
    if (!answer.refused) return BalanceOutcome::kBalanced;
    switch (*answer.refused) {
        case RefusalKind::kUnreadable:
            return BalanceOutcome::kUnreadable;
        case RefusalKind::kUnbalanceable:
            return BalanceOutcome::kUnbalanceable;
        case RefusalKind::kSearchLimit:
            return BalanceOutcome::kSearchLimit;
    }
    return BalanceOutcome::kUnreadable;
}

// Counts an answer being made for as long as it exists, also when the making throws.
class Counted {
  public:
    explicit Counted(std::atomic<std::uint64_t>& count) : count_(count) {
        count_.fetch_add(1, std::memory_order_relaxed);
    }
    ~Counted() { count_.fetch_sub(1, std::memory_order_relaxed); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

  private:
    std::atomic<std::uint64_t>& count_;
};

}  // namespace

// A request from its head's arrival to its end.
struct RequestHandler::Request {
    Clock::time_point started = Clock::now();
};

RequestHandler::RequestHandler(TrustedProxies trusted, bool log)
    : trusted_(std::move(trusted)), log_(log) {}

MHD_Result RequestHandler::Handle(void* self, MHD_Connection* connection, const char* url,
                                  const char* method, const char* /*version*/,
                                  const char* /*upload_data*/, std::size_t* upload_data_size,
                                  void** request_state) {
    auto* handler = static_cast<RequestHandler*>(self);
    const std::string_view verb = method;
    const bool readable = verb == MHD_HTTP_METHOD_GET || verb == MHD_HTTP_METHOD_HEAD;
    if (*request_state == nullptr) {
        // The head has arrived: the request is owed an answer until Completed.
        *request_state = new Request;
        handler->work_.RequestStarted();
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto* mark = info != nullptr ? static_cast<ConnectionMark*>(info->socket_context) : nullptr;
        if (mark != nullptr && !mark->had_request) {
            mark->had_request = true;
            handler->work_.FirstRequestArrived();
        }
        // A GET is answered on the second call, once the request is read whole: an answer
        // queued earlier makes libmicrohttpd close the connection instead of keeping it.
        // Other methods are answered at once, so their bodies are never read.
        if (readable) {
            // Nothing else bounds how long a body may go on: a short one is read and dropped
            // below, a longer one is refused before it is read (and the connection closed).
            if (CarriesLongBody(connection)) {
                return handler->RefuseBody(connection, *static_cast<Request*>(*request_state), url,
                                           method);
            }
            return MHD_YES;
        }
    }
    if (readable && *upload_data_size != 0) {
        *upload_data_size = 0;  // a body on a GET means nothing here
        return MHD_YES;
    }
    return handler->Route(connection, *static_cast<Request*>(*request_state), url, method);
}

void RequestHandler::Completed(void* self, MHD_Connection* /*connection*/, void** request_state,
                               MHD_RequestTerminationCode /*why*/) {
    if (*request_state == nullptr) return;
    delete static_cast<Request*>(*request_state);
    *request_state = nullptr;
    static_cast<RequestHandler*>(self)->work_.RequestEnded();
}

void RequestHandler::ConnectionChanged(void* self, MHD_Connection* connection, void** socket_state,
                                       MHD_ConnectionNotificationCode change) {
    auto* handler = static_cast<RequestHandler*>(self);
    if (change == MHD_CONNECTION_NOTIFY_STARTED) {
        *socket_state = new ConnectionMark;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        handler->work_.ConnectionOpened(info != nullptr ? info->connect_fd : -1);
    } else if (change == MHD_CONNECTION_NOTIFY_CLOSED && *socket_state != nullptr) {
        auto* mark = static_cast<ConnectionMark*>(*socket_state);
        handler->work_.ConnectionClosed(mark->had_request);
        delete mark;
        *socket_state = nullptr;
    }
}

std::string RequestHandler::MetricsText() const {
    return metrics_.Exposition(
        {balancing_.load(std::memory_order_relaxed), 0, work_.OpenConnections()});
}

std::string RequestHandler::Client(MHD_Connection* connection) const {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const auto peer =
        info != nullptr ? IpAddress::FromSocketAddress(info->client_addr) : std::nullopt;
    if (!peer) return "-";
    if (trusted_.Empty()) return peer->Text();
    const char* real_ip = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Real-IP");
    return ForwardedClient(*peer, ForwardedFor(connection), real_ip != nullptr ? real_ip : "",
                           trusted_);
}

MHD_Result RequestHandler::RefuseBody(MHD_Connection* connection, const Request& request,
                                      std::string_view path, std::string_view method) {
    const MHD_Result queued =
        MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, pages_.too_large.response);
    metrics_.CountRequest(ServiceMetrics::RouteOf(path), MHD_HTTP_CONTENT_TOO_LARGE,
                          Clock::now() - request.started);
    if (log_) {
        WriteLogLine(RequestLogLine(Client(connection), method, path, MHD_HTTP_CONTENT_TOO_LARGE,
                                    pages_.too_large.html.size(), "", false));
    }
    return queued;
}

MHD_Result RequestHandler::Route(MHD_Connection* connection, const Request& request,
                                 std::string_view path, std::string_view method) {
    const char* value = nullptr;
    std::size_t value_size = 0;
    const bool has_reaction =
        MHD_lookup_connection_value_n(connection, MHD_GET_ARGUMENT_KIND, "reaction",
                                      std::strlen("reaction"), &value, &value_size) == MHD_YES &&
        value != nullptr;
    const std::string_view query(has_reaction ? value : "", value_size);

    const RequestRoute route = RouteRequest(method, path, has_reaction);
    const bool closing = stopping_.load(std::memory_order_relaxed);
    unsigned status = route.status;
    std::size_t bytes = 0;
    std::optional<BalanceOutcome> outcome;
    MHD_Result queued = MHD_NO;
    if (const FixedPage* fixed = pages_.Find(route.page)) {
        bytes = fixed->html.size();
        queued = MHD_queue_response(connection, status, fixed->For(closing));
    } else {
        MHD_Response* response = nullptr;
        if (route.page == ServicePage::kHealth) {
            if (closing) status = MHD_HTTP_SERVICE_UNAVAILABLE;
            const std::string text = closing ? "stopping\n" : "ok\n";
            bytes = text.size();
            response = NewReadingResponse(text, kPlainText);
        } else if (route.page == ServicePage::kMetrics) {
            const std::string text = MetricsText();
            bytes = text.size();
            response = NewReadingResponse(text, kMetricsText);
        } else {
            Answer answer;
            {
                const Counted balancing(balancing_);
                answer = AnswerFor(ReactionFromQuery(query));
            }
            outcome = OutcomeOf(answer);
            bytes = answer.page.size();
            response = NewPageResponse(answer.page, true);
        }
        if (closing) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        queued = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
    }
    metrics_.CountRequest(ServiceMetrics::RouteOf(path), status, Clock::now() - request.started);
    if (outcome) metrics_.CountBalance(*outcome);
    if (log_) {
        WriteLogLine(RequestLogLine(Client(connection), method, path, status, bytes, query,
                                    route.page == ServicePage::kAnswer));
    }
    return queued;
}

}  // namespace zentavir::balancer
