#include "server/request_handler.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "balancer/balance_work.h"
#include "balancer/reaction_from_query.h"
#include "server/client_address.h"
#include "server/connection_watch.h"
#include "server/log_writer.h"
#include "server/request_head_check.h"
#include "server/request_log.h"
#include "server/request_route.h"
#include "server/request_state.h"
#include "server/response_headers.h"
#include "server/route_answer.h"
#include "server/search_pool.h"
#include "server/socket_calls.h"

namespace zentavir::balancer {
namespace {

// The longest body a GET or HEAD may carry; it is read and dropped.
constexpr unsigned long long kMaxDroppedBody = 64 * 1024;
// The longest wait that a busy answer asks for, in seconds.
constexpr unsigned kLongestRetry = 120;
constexpr const char* kPlainText = "text/plain; charset=utf-8";
constexpr const char* kMetricsText = "text/plain; version=0.0.4; charset=utf-8";

// The answer of route `page` for `query`, its reaction's outcome counted in `metrics`.
RouteAnswer CountedAnswer(ServicePage page, std::optional<std::string_view> query,
                          ServiceMetrics& metrics) {
    RouteAnswer answer = AnswerRoute(page, query);
    if (answer.outcome) metrics.CountBalance(*answer.outcome);
    return answer;
}

// The request has been read as far as it will be: its deadline no longer applies. A body
// counts with the head, so that neither can drip in for ever.
void RequestRead(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    const auto* owner =
        info != nullptr ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
    if (owner != nullptr && owner->watched != nullptr) owner->watched->RequestRead();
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

// A response for `answer`, with the headers every response carries.
MHD_Response* NewAnswerResponse(const RouteAnswer& answer, Caching caching) {
    MHD_Response* response = NewResponse(answer.body, answer.content_type, true, caching);
    if (answer.any_origin) {
        try {
            AllowAnyOrigin(response);
        } catch (...) {
            MHD_destroy_response(response);
            throw;
        }
    }
    return response;
}

// The answer of a heavy request (one that carries a reaction), made on the search pool while its
// connection waits suspended; resuming the connection hands it back to libmicrohttpd.
class AnswerSearch final : public SearchJob {
  public:
    enum class Result { kAnswered, kFailed, kClientLeft, kDropped };

    AnswerSearch(MHD_Connection* connection, ServicePage page, std::string query,
                 ServiceMetrics& metrics, FaultHook fault_hook)
        : connection_(connection),
          page_(page),
          query_(std::move(query)),
          metrics_(metrics),
          fault_hook_(fault_hook) {}

    void Run() override {
        if (ClientLeft()) {
            result_ = Result::kClientLeft;
        } else {
            try {
                if (fault_hook_ != nullptr) fault_hook_(FaultSite::kAnswer);
                answer_ = CountedAnswer(page_, query_, metrics_);
                result_ = Result::kAnswered;
            } catch (...) {
                // The balancer's own checks throw on a result they reject; the request gets
                // an error, and the pool goes on.
                result_ = Result::kFailed;
            }
        }
        MHD_resume_connection(connection_);
    }

    void Drop() override {
        result_ = Result::kDropped;
        MHD_resume_connection(connection_);
    }

    // Read only after the connection is resumed: the resumption orders them after Run's writes.
    Result result() const { return result_; }
    const RouteAnswer& answer() const { return answer_; }
    ServicePage page() const { return page_; }
    const std::string& query() const { return query_; }

  private:
    // A suspended connection is not polled, so a client that went away is only seen here: the
    // socket reads as ended. Such a search would be work for nobody.
    bool ClientLeft() const {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection_, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info == nullptr) return false;
        return PeerHasEnded(info->connect_fd);
    }

    MHD_Connection* const connection_;
    const ServicePage page_;
    const std::string query_;
    ServiceMetrics& metrics_;
    const FaultHook fault_hook_;
    RouteAnswer answer_;
    Result result_ = Result::kDropped;
};

}  // namespace

// A request deferred to the search pool, from its suspension to the end of the request; counted
// by the handler for as long as it lives.
struct DeferredAnswer {
    DeferredAnswer(MHD_Connection* connection, ServicePage page, std::string_view query,
                   ServiceMetrics& metrics, FaultHook fault_hook, std::atomic<std::size_t>& count)
        : search(std::make_shared<AnswerSearch>(connection, page, std::string(query), metrics,
                                                fault_hook)),
          count(count) {
        ++count;
    }
    ~DeferredAnswer() { --count; }
    DeferredAnswer(const DeferredAnswer&) = delete;
    DeferredAnswer& operator=(const DeferredAnswer&) = delete;

    const std::shared_ptr<AnswerSearch> search;
    std::atomic<std::size_t>& count;
    SearchPool::Admission admission = SearchPool::Admission::kStopped;
};

RequestHandler::RequestHandler(SearchPool& searches, ServiceMetrics& metrics,
                               std::function<ServiceReadings()> readings, TrustedProxies trusted,
                               LogWriter* log, FaultHook fault_hook)
    : searches_(searches),
      metrics_(metrics),
      readings_(std::move(readings)),
      trusted_(std::move(trusted)),
      log_(log),
      fault_hook_(fault_hook) {}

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
    // Resumed from the search pool: its answer, or why there is none.
    if (state->deferred) return FinishDeferred(connection, path, method, state);
    const bool readable = method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD;
    if (!state->started) {
        state->started = true;
        // What a proxy in front could read otherwise is refused before anything else.
        if (!AmbiguousHead(connection, version).empty()) {
            RequestRead(connection);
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
                RequestRead(connection);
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
    RequestRead(connection);
    return Route(connection, path, method, state);
}

MHD_Result RequestHandler::Refuse(MHD_Connection* connection, std::string_view path,
                                  std::string_view method, unsigned status, const FixedPage& page,
                                  RequestState* state) {
    const MHD_Result queued = MHD_queue_response(connection, status, page.For(Closing()));
    Record(connection, method, path, status, page.html.size(), "", false, state);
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
    const std::optional<std::string_view> reaction =
        has_reaction ? std::optional(query) : std::nullopt;
    std::size_t bytes = 0;
    MHD_Result queued = MHD_NO;
    unsigned status = route.status;
    if (const FixedPage* fixed = pages_.Find(route.page, path)) {
        bytes = fixed->html.size();
        queued = MHD_queue_response(connection, route.status, fixed->For(Closing()));
    } else if (route.page == ServicePage::kHealth || route.page == ServicePage::kMetrics) {
        MHD_Response* response = NewHealthOrMetrics(route.page, status, bytes);
        queued = QueueMade(connection, status, response);
    } else {
        if (has_reaction && !IsQuickToAnswer(ReactionFromQuery(query))) {
            return Defer(connection, route.page, query, state);
        }
        if (fault_hook_ != nullptr) fault_hook_(FaultSite::kAnswer);
        const RouteAnswer answer = CountedAnswer(route.page, reaction, metrics_);
        if (fault_hook_ != nullptr) fault_hook_(FaultSite::kResponse);
        status = answer.status;
        bytes = answer.body.size();
        queued = QueueMade(connection, status, NewAnswerResponse(answer, CachingForStatus(status)));
    }
    Record(connection, method, path, status, bytes, query, has_reaction && IsAnswerPage(route.page),
           state);
    return queued;
}

MHD_Response* RequestHandler::NewHealthOrMetrics(ServicePage page, unsigned& status,
                                                 std::size_t& bytes) const {
    if (page == ServicePage::kHealth) {
        // A load balancer takes a stopping instance out of its turns before it is gone.
        if (Closing()) status = MHD_HTTP_SERVICE_UNAVAILABLE;
        const std::string text = Closing() ? "stopping\n" : "ok\n";
        bytes = text.size();
        return NewResponse(text, kPlainText, true, Caching::kNever);
    }
    const std::string text = metrics_.Exposition(readings_ ? readings_() : ServiceReadings{});
    bytes = text.size();
    return NewResponse(text, kMetricsText, true, Caching::kNever);
}

MHD_Result RequestHandler::Defer(MHD_Connection* connection, ServicePage page,
                                 std::string_view query, RequestState* state) {
    // The request's state holds it; the request's end frees it.
    state->deferred =
        std::make_shared<DeferredAnswer>(connection, page, query, metrics_, fault_hook_, deferred_);
    DeferredAnswer& deferred = *state->deferred;
    // Behind a trusted proxy, the turns and the queue's share are the client's, not the proxy's.
    const std::string client = Client(connection);
    // Suspended before the pool sees it, so that the pool's resumption always finds it
    // suspended; a job the pool does not take is resumed at once and answered busy.
    MHD_suspend_connection(connection);
    try {
        deferred.admission = searches_.Submit(client, deferred.search);
    } catch (...) {
        // Never left suspended: not taken, so answered busy.
        deferred.admission = SearchPool::Admission::kStopped;
    }
    if (deferred.admission != SearchPool::Admission::kQueued) MHD_resume_connection(connection);
    return MHD_YES;
}

MHD_Result RequestHandler::FinishDeferred(MHD_Connection* connection, std::string_view path,
                                          std::string_view method, RequestState* state) {
    const DeferredAnswer& deferred = *state->deferred;
    const AnswerSearch& search = *deferred.search;
    // Not taken by the pool, or dropped when it stopped: the service is busy.
    const AnswerSearch::Result result = deferred.admission == SearchPool::Admission::kQueued
                                            ? search.result()
                                            : AnswerSearch::Result::kDropped;
    if (result == AnswerSearch::Result::kClientLeft) return MHD_NO;  // closes the connection
    if (result == AnswerSearch::Result::kDropped) {
        return QueueBusy(connection, path, method, search.page(), search.query(), state);
    }
    unsigned status = MHD_HTTP_INTERNAL_SERVER_ERROR;
    std::size_t bytes = pages_.internal_error.html.size();
    MHD_Result queued = MHD_NO;
    if (result == AnswerSearch::Result::kFailed) {
        queued = MHD_queue_response(connection, status, pages_.internal_error.For(Closing()));
    } else {
        if (fault_hook_ != nullptr) fault_hook_(FaultSite::kResponse);
        const RouteAnswer& answer = search.answer();
        status = answer.status;
        bytes = answer.body.size();
        queued = QueueMade(connection, status, NewAnswerResponse(answer, CachingForStatus(status)));
    }
    Record(connection, method, path, status, bytes, search.query(), true, state);
    return queued;
}

MHD_Result RequestHandler::QueueBusy(MHD_Connection* connection, std::string_view path,
                                     std::string_view method, ServicePage page,
                                     std::string_view query, RequestState* state) {
    // Searches take up to about a second each; those queued go first.
    const SearchLoad load = searches_.Load();
    const unsigned threads = std::max(1u, searches_.settings().threads);
    const auto retry_after =
        static_cast<unsigned>(std::min<std::size_t>(kLongestRetry, 1 + load.queued / threads));
    const RouteAnswer answer = BusyAnswer(page, pages_.busy.html);
    MHD_Response* response = NewAnswerResponse(answer, Caching::kNever);
    MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                            std::to_string(retry_after).c_str());
    const MHD_Result queued = QueueMade(connection, answer.status, response);
    Record(connection, method, path, answer.status, answer.body.size(), query, true, state);
    return queued;
}

MHD_Result RequestHandler::QueueMade(MHD_Connection* connection, unsigned status,
                                     MHD_Response* response) const {
    if (Closing()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

std::string RequestHandler::Client(MHD_Connection* connection) const {
    return ClientAddress(connection, trusted_);
}

void RequestHandler::Record(MHD_Connection* connection, std::string_view method,
                            std::string_view path, unsigned status, std::size_t bytes,
                            std::string_view reaction, bool has_reaction,
                            RequestState* state) noexcept {
    if (state != nullptr) state->logged = true;
    const auto took = state != nullptr ? std::chrono::steady_clock::now() - state->arrived
                                       : std::chrono::steady_clock::duration::zero();
    metrics_.CountRequest(ServiceMetrics::RouteOf(path), status, took);
    if (log_ == nullptr) return;
    try {
        log_->Write(RequestLogLine(Client(connection), method, path, status, bytes, reaction,
                                   has_reaction));
    } catch (...) {
        // A line that cannot be made is not written; the answer goes out all the same.
    }
}

}  // namespace zentavir::balancer
