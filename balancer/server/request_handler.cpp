#include "balancer/server/request_handler.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "balancer/answer_page.h"
#include "balancer/read_reaction.h"
#include "balancer/server/request_log.h"
#include "balancer/server/request_route.h"

namespace zentavir::balancer {
namespace {

// The longest body a GET or HEAD may carry; it is read and dropped.
constexpr unsigned long long kMaxDroppedBody = 64 * 1024;

std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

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

}  // namespace

MHD_Result RequestHandler::Handle(void* self, MHD_Connection* connection, const char* url,
                                  const char* method, const char* /*version*/,
                                  const char* /*upload_data*/, std::size_t* upload_data_size,
                                  void** request_state) {
    auto* handler = static_cast<RequestHandler*>(self);
    const std::string_view verb = method;
    const bool readable = verb == MHD_HTTP_METHOD_GET || verb == MHD_HTTP_METHOD_HEAD;
    // A GET is answered on the second call, once the request is read whole: an answer
    // queued earlier makes libmicrohttpd close the connection instead of keeping it.
    // Other methods are answered at once, so their bodies are never read.
    if (readable && *request_state == nullptr) {
        static int seen;
        *request_state = &seen;
        // Nothing else bounds how long a body may go on: a short one is read and dropped
        // below, a longer one is refused before it is read (and the connection closed).
        if (CarriesLongBody(connection)) return handler->RefuseBody(connection, url, method);
        return MHD_YES;
    }
    if (readable && *upload_data_size != 0) {
        *upload_data_size = 0;  // a body on a GET means nothing here
        return MHD_YES;
    }
    return handler->Route(connection, url, method);
}

MHD_Result RequestHandler::RefuseBody(MHD_Connection* connection, std::string_view path,
                                      std::string_view method) {
    if (log_) {
        WriteLogLine(RequestLogLine(ClientAddress(connection), method, path,
                                    MHD_HTTP_CONTENT_TOO_LARGE, pages_.too_large.html.size(), "",
                                    false));
    }
    return MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, pages_.too_large.response);
}

MHD_Result RequestHandler::Route(MHD_Connection* connection, std::string_view path,
                                 std::string_view method) {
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
    if (const FixedPage* fixed = pages_.Find(route.page)) {
        bytes = fixed->html.size();
        queued = MHD_queue_response(connection, route.status, fixed->response);
    } else {
        const std::string page = AnswerPage(ReactionFromQuery(query));
        MHD_Response* response = NewPageResponse(page, true);
        bytes = page.size();
        queued = MHD_queue_response(connection, route.status, response);
        MHD_destroy_response(response);
    }
    if (log_) {
        WriteLogLine(RequestLogLine(ClientAddress(connection), method, path, route.status, bytes,
                                    query, route.page == ServicePage::kAnswer));
    }
    return queued;
}

}  // namespace zentavir::balancer
