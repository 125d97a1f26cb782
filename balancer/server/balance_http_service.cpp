#include "balancer/server/balance_http_service.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "balancer/answer_page.h"
#include "balancer/read_reaction.h"
#include "balancer/server/request_log.h"
#include "balancer/server/request_route.h"

namespace zentavir::balancer {
namespace {

constexpr std::size_t kConnectionMemory = 64 * 1024;
// The longest body a GET or HEAD may carry; it is read and dropped.
constexpr unsigned long long kMaxDroppedBody = 64 * 1024;
constexpr const char* kHtml = "text/html; charset=utf-8";

MHD_Response* PageResponse(const std::string& page, MHD_ResponseMemoryMode mode) {
    MHD_Response* response =
        MHD_create_response_from_buffer(page.size(), const_cast<char*>(page.data()), mode);
    if (response == nullptr) throw std::runtime_error("cannot create a response");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, kHtml);
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    return response;
}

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

// A page that never changes, with the response that serves it; built once.
struct FixedPage {
    explicit FixedPage(std::string page)
        : html(std::move(page)), response(PageResponse(html, MHD_RESPMEM_PERSISTENT)) {}
    ~FixedPage() { MHD_destroy_response(response); }
    FixedPage(const FixedPage&) = delete;
    FixedPage& operator=(const FixedPage&) = delete;

    const std::string html;  // the response points into it
    MHD_Response* const response;
};

}  // namespace

struct BalanceHttpService::Responses {
    Responses() {
        MHD_add_response_header(not_allowed.response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    }

    const FixedPage home{HomePage()};
    const FixedPage not_found{
        StatusPage("404 Not Found", "this service answers / and /balance.php?reaction=...")};
    const FixedPage not_allowed{
        StatusPage("405 Method Not Allowed", "this service answers GET requests only")};
    const FixedPage too_large{StatusPage(
        "413 Content Too Large", "a GET request carries no body here, or only a short one")};
    const FixedPage no_reaction{RefusalPage(
        Refusal{"no reaction was given: the address needs ?reaction=... after /balance.php"}, "")};

    static MHD_Result Answer(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* /*version*/,
                             const char* /*upload_data*/, std::size_t* upload_data_size,
                             void** request_state) {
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
            if (CarriesLongBody(connection)) {
                return static_cast<Responses*>(self)->RefuseBody(connection, url, method);
            }
            return MHD_YES;
        }
        if (readable && *upload_data_size != 0) {
            *upload_data_size = 0;  // a body on a GET means nothing here
            return MHD_YES;
        }
        return static_cast<Responses*>(self)->Route(connection, url, method);
    }

    MHD_Result RefuseBody(MHD_Connection* connection, std::string_view path,
                          std::string_view method) {
        WriteLogLine(RequestLogLine(ClientAddress(connection), method, path,
                                    MHD_HTTP_CONTENT_TOO_LARGE, too_large.html.size(), "", false));
        return MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, too_large.response);
    }

    MHD_Result Route(MHD_Connection* connection, std::string_view path, std::string_view method) {
        const char* value = nullptr;
        std::size_t value_size = 0;
        const bool has_reaction = path == "/balance.php" &&
                                  MHD_lookup_connection_value_n(connection, MHD_GET_ARGUMENT_KIND,
                                                                "reaction", std::strlen("reaction"),
                                                                &value, &value_size) == MHD_YES &&
                                  value != nullptr;
        const std::string_view query(has_reaction ? value : "", value_size);

        const RequestRoute route = RouteRequest(method, path, has_reaction);
        const FixedPage* fixed = nullptr;
        switch (route.page) {
            case ServicePage::kHome:
                fixed = &home;
                break;
            case ServicePage::kNoReaction:
                fixed = &no_reaction;
                break;
            case ServicePage::kNotFound:
                fixed = &not_found;
                break;
            case ServicePage::kNotAllowed:
                fixed = &not_allowed;
                break;
            case ServicePage::kAnswer:
                break;
        }
        std::size_t bytes = 0;
        MHD_Result queued = MHD_NO;
        if (fixed != nullptr) {
            bytes = fixed->html.size();
            queued = MHD_queue_response(connection, route.status, fixed->response);
        } else {
            const std::string page = AnswerPage(ReactionFromQuery(query));
            MHD_Response* response = PageResponse(page, MHD_RESPMEM_MUST_COPY);
            bytes = page.size();
            queued = MHD_queue_response(connection, route.status, response);
            MHD_destroy_response(response);
        }
        WriteLogLine(RequestLogLine(ClientAddress(connection), method, path, route.status, bytes,
                                    query, has_reaction));
        return queued;
    }
};

BalanceHttpService::BalanceHttpService(const ServiceOptions& options)
    : fixed_(std::make_unique<Responses>()), host_(options.bind) {
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* address = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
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
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    daemon_ = MHD_start_daemon(
        flags, static_cast<std::uint16_t>(options.port), nullptr, nullptr, &Responses::Answer,
        fixed_.get(), MHD_OPTION_SOCK_ADDR, address, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_LIMIT,
        options.max_connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, options.max_per_address,
        MHD_OPTION_CONNECTION_TIMEOUT, options.idle_timeout, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        throw std::runtime_error("cannot listen on " + host_ + " port " +
                                 std::to_string(options.port) + ": " + std::strerror(errno));
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : options.port;
}

BalanceHttpService::~BalanceHttpService() {
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

std::string BalanceHttpService::Url() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

}  // namespace zentavir::balancer
