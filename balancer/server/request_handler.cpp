#include "balancer/server/request_handler.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "balancer/answer_page.h"
#include "balancer/read_reaction.h"
#include "balancer/server/client_address.h"
#include "balancer/server/log_writer.h"
#include "balancer/server/request_head_check.h"
#include "balancer/server/request_log.h"
#include "balancer/server/request_route.h"
#include "balancer/server/request_state.h"
#include "balancer/web/balance_json.h"
#include "balancer/web/web_page.h"

namespace zentavir::balancer {
namespace {

// The longest body a GET or HEAD may carry; it is read and dropped.
constexpr unsigned long long kMaxDroppedBody = 64 * 1024;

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

MHD_Result CheckHeader(void* check, MHD_ValueKind, const char* name, std::size_t name_size,
                       const char*, std::size_t) {
    static_cast<HeadCheck*>(check)->Add(std::string_view(name, name_size));
    return MHD_YES;
}

// Why the request's head must be refused, or an empty view.
std::string_view AmbiguousHead(MHD_Connection* connection, std::string_view version) {
    HeadCheck check;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &CheckHeader, &check);
    return check.Verdict(version);
}

}  // namespace

RequestHandler::RequestHandler(LogWriter* log, FaultHook fault_hook)
    : log_(log), fault_hook_(fault_hook) {}

MHD_Result RequestHandler::Handle(void* self, MHD_Connection* connection, const char* url,
                                  const char* method, const char* version,
                                  const char* /*upload_data*/, std::size_t* upload_data_size,
                                  void** request_state) {
    auto* handler = static_cast<RequestHandler*>(self);
    auto* state = static_cast<RequestState*>(*request_state);
    // No exception may cross libmicrohttpd's C frames: the request gets the 500 page, made
    // ahead of time, and the service goes on.
    try {
        if (state == nullptr) throw std::bad_alloc();  // StartRequest ran out of memory
        return handler->Take(connection, url, method, version, upload_data_size, state);
    } catch (...) {
        return handler->Refuse(connection, url, method, MHD_HTTP_INTERNAL_SERVER_ERROR,
                               handler->pages_.internal_error, state);
    }
}

MHD_Result RequestHandler::Take(MHD_Connection* connection, std::string_view path,
                                std::string_view method, std::string_view version,
                                std::size_t* upload_data_size, RequestState* state) {
    const bool readable = method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD;
    if (!state->started) {
        state->started = true;
        // What a proxy in front could read otherwise is refused before anything else.
        if (!AmbiguousHead(connection, version).empty()) {
            return Refuse(connection, path, method, MHD_HTTP_BAD_REQUEST, pages_.bad_request,
                          state);
        }
        // A GET is answered on the next call, once the request is read whole: an answer
        // queued earlier makes libmicrohttpd close the connection instead of keeping it.
        // Other methods are answered at once, so their bodies are never read.
        if (readable) {
            // Nothing else bounds how long a body may go on: a short one is read and dropped
            // below, a longer one is refused before it is read (and the connection closed).
            if (CarriesLongBody(connection)) {
                return Refuse(connection, path, method, MHD_HTTP_CONTENT_TOO_LARGE,
                              pages_.too_large, state);
            }
            return MHD_YES;
        }
    }
    if (readable && *upload_data_size != 0) {
        *upload_data_size = 0;  // a body on a GET means nothing here
        return MHD_YES;
    }
    return Route(connection, path, method, state);
}

MHD_Result RequestHandler::Refuse(MHD_Connection* connection, std::string_view path,
                                  std::string_view method, unsigned status, const FixedPage& page,
                                  RequestState* state) {
    const MHD_Result queued = MHD_queue_response(connection, status, page.response);
    Log(connection, method, path, status, page.html.size(), "", false, state);
    return queued;
}

MHD_Result RequestHandler::Route(MHD_Connection* connection, std::string_view path,
                                 std::string_view method, RequestState* state) {
    const char* value = nullptr;
    std::size_t value_size = 0;
    const bool has_reaction =
        MHD_lookup_connection_value_n(connection, MHD_GET_ARGUMENT_KIND, "reaction",
                                      std::strlen("reaction"), &value, &value_size) == MHD_YES &&
        value != nullptr;
    const std::string_view query(has_reaction ? value : "", value_size);

    const RequestRoute route = RouteRequest(method, path, has_reaction);
    std::size_t bytes = 0;
    MHD_Result queued = MHD_NO;
    unsigned status = route.status;
    if (const FixedPage* fixed = pages_.Find(route.page, path)) {
        bytes = fixed->html.size();
        queued = MHD_queue_response(connection, route.status, fixed->response);
    } else {
        if (fault_hook_ != nullptr) fault_hook_(FaultSite::kAnswer);
        std::string body;
        const char* content_type = kHtmlType;
        if (route.page == ServicePage::kJsonAnswer) {
            JsonAnswer answer = BalanceJson(has_reaction ? std::optional(query) : std::nullopt);
            status = answer.status;
            body = std::move(answer.body);
            content_type = kJsonType;
        } else if (route.page == ServicePage::kWebAnswer) {
            body = WebPage(ReactionFromQuery(query));
        } else {
            body = AnswerPage(ReactionFromQuery(query));
        }
        if (fault_hook_ != nullptr) fault_hook_(FaultSite::kResponse);
        MHD_Response* response = NewResponse(body, content_type, true, CachingForStatus(status));
        if (route.page == ServicePage::kJsonAnswer) {
            try {
                AllowAnyOrigin(response);
            } catch (...) {
                MHD_destroy_response(response);
                throw;
            }
        }
        bytes = body.size();
        queued = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
    }
    const bool reaction_asked = has_reaction && (route.page == ServicePage::kAnswer ||
                                                 route.page == ServicePage::kWebAnswer ||
                                                 route.page == ServicePage::kJsonAnswer);
    Log(connection, method, path, status, bytes, query, reaction_asked, state);
    return queued;
}

void RequestHandler::Log(MHD_Connection* connection, std::string_view method, std::string_view path,
                         unsigned status, std::size_t bytes, std::string_view reaction,
                         bool has_reaction, RequestState* state) noexcept {
    if (state != nullptr) state->logged = true;
    if (log_ == nullptr) return;
    try {
        log_->Write(RequestLogLine(ClientAddress(connection), method, path, status, bytes, reaction,
                                   has_reaction));
    } catch (...) {
        // A line that cannot be made is not written; the answer goes out all the same.
    }
}

}  // namespace zentavir::balancer
