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

#include "server/client_address.h"
#include "server/connection_watch.h"
#include "server/log_writer.h"
#include "server/request_head_check.h"
#include "server/request_log.h"
#include "server/request_route.h"
#include "server/request_state.h"
#include "server/responses.h"
#include "server/route_work.h"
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

Reply Fixed(unsigned status, const FixedPage& page) { return {.status = status, .fixed = &page}; }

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

// The work of a request whose balance did not fit in its first slice, going on on the search
// pool while its connection waits suspended; resuming the connection hands it back to
// libmicrohttpd.
class AnswerSearch final : public SearchJob {
  public:
    enum class Result { kAnswered, kFailed, kClientLeft, kDropped };

    AnswerSearch(MHD_Connection* connection, std::shared_ptr<RouteWork> work)
        : connection_(connection), work_(std::move(work)) {}

    void Run() override {
        if (ClientLeft()) {
            result_ = Result::kClientLeft;
        } else {
            try {
                result_ = work_->Work() == BalanceRequest::Progress::kDone ? Result::kAnswered
                                                                           : Result::kDropped;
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

    void CallOff() override { work_->CallOff(); }

    // Read only after the connection is resumed: the resumption orders it after Run's writes.
    Result result() const { return result_; }

  private:
    // A suspended connection is not polled, so a client that went away is only seen here: the
    // socket reads as ended. Such work would be for nobody.
    bool ClientLeft() const {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection_, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info == nullptr) return false;
        return PeerHasEnded(info->connect_fd);
    }

    MHD_Connection* const connection_;
    const std::shared_ptr<RouteWork> work_;
    Result result_ = Result::kDropped;
};

// The query's "explain" value and its "given" values that are not empty (a form's second field
// left blank), as libmicrohttpd decoded them; one more than a request may give is enough to
// refuse it.
AnswerQuery QueryAsks(MHD_Connection* connection) {
    AnswerQuery asked;
    MHD_get_connection_values(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void* into, MHD_ValueKind, const char* key, const char* value) {
            auto& asked = *static_cast<AnswerQuery*>(into);
            const std::string_view name = key == nullptr ? "" : key;
            if (name == "explain" && !asked.explain) {
                asked.explain = value == nullptr ? "" : value;
            } else if (name == "given" && value != nullptr && *value != '\0' &&
                       asked.given.size() <= kMostGiven) {
                asked.given.emplace_back(value);
            }
            return MHD_YES;
        },
        &asked);
    return asked;
}

}  // namespace

// A request deferred to the search pool, from its suspension to the end of the request; counted
// by the handler for as long as it lives.
struct DeferredAnswer {
    DeferredAnswer(MHD_Connection* connection, std::shared_ptr<RouteWork> work,
                   std::atomic<std::size_t>& count)
        : search(std::make_shared<AnswerSearch>(connection, std::move(work))), count(count) {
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
                               std::function<ServiceReadings()> readings,
                               RequestHandlerSettings settings, LogWriter* log,
                               FaultHook fault_hook)
    : searches_(searches),
      metrics_(metrics),
      readings_(std::move(readings)),
      settings_(std::move(settings)),
      shares_(settings_.quick_free, settings_.quick_rate, settings_.quick_burst),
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
        return handler->Take(connection, url, method, version, upload_data_size, *state);
    } catch (...) {
        try {
            return handler->Send(
                connection, url, method,
                Fixed(MHD_HTTP_INTERNAL_SERVER_ERROR, handler->pages_.internal_error), state);
        } catch (...) {
            return MHD_NO;  // a fixed page needs nothing new: this does not happen
        }
    }
}

MHD_Result RequestHandler::Take(MHD_Connection* connection, std::string_view path,
                                std::string_view method, std::string_view version,
                                std::size_t* upload_data_size, RequestState& state) {
    if (state.deferred) return FinishDeferred(connection, path, method, state);
    // A browser's preflight (OPTIONS) is read whole like a GET, so that its connection stays
    // open for the request it asks about.
    const bool readable = method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD ||
                          method == MHD_HTTP_METHOD_OPTIONS;
    if (!state.started) {
        state.started = true;
        // Behind a trusted proxy, the client is the one its headers name: for the log, the
        // turns and the queue's share.
        state.client = ClientAddress(connection, settings_.trusted);
        state.client_key = ClientKeyOf(state.client, settings_.ipv6_prefix);
        // What a proxy in front could read otherwise is refused before anything else.
        if (!AmbiguousHead(connection, version).empty()) {
            RequestRead(connection);
            return Send(connection, path, method, Fixed(MHD_HTTP_BAD_REQUEST, pages_.bad_request),
                        &state);
        }
        // A GET is answered on the next call, once the request is read whole: an answer
        // queued earlier makes libmicrohttpd close the connection instead of keeping it.
        // Other methods are answered at once, so their bodies are never read.
        if (readable) {
            // Nothing else bounds how long a body may go on: a short one is read and dropped
            // below, a longer one is refused before it is read (and the connection closed).
            if (CarriesLongBody(connection)) {
                RequestRead(connection);
                return Send(connection, path, method,
                            Fixed(MHD_HTTP_CONTENT_TOO_LARGE, pages_.too_large), &state);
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

MHD_Result RequestHandler::Route(MHD_Connection* connection, std::string_view path,
                                 std::string_view method, RequestState& state) {
    // libmicrohttpd has decoded the query once; the value is kept in the record from here on.
    const char* value = nullptr;
    std::size_t value_size = 0;
    const std::string_view argument = ReactionArgument(path);
    state.has_reaction =
        MHD_lookup_connection_value_n(connection, MHD_GET_ARGUMENT_KIND, argument.data(),
                                      argument.size(), &value, &value_size) == MHD_YES &&
        value != nullptr;
    if (state.has_reaction) state.query.assign(value, value_size);
    state.asked = QueryAsks(connection);

    const RequestRoute route = RouteRequest(method, path, state.has_reaction);
    state.page = route.page;
    if (const FixedPage* fixed = pages_.Find(route.page, path)) {
        return Send(connection, path, method, Fixed(route.status, *fixed), &state);
    }
    if (route.page == ServicePage::kHealth || route.page == ServicePage::kMetrics) {
        return Send(connection, path, method, HealthOrMetrics(route.page), &state);
    }
    return Answer(connection, path, method, state);
}

MHD_Result RequestHandler::Answer(MHD_Connection* connection, std::string_view path,
                                  std::string_view method, RequestState& state) {
    const std::optional<std::string_view> query =
        state.has_reaction ? std::optional<std::string_view>(state.query) : std::nullopt;
    if (const std::optional<Reply> refused = RefusedRequest(state.page, query, state.asked)) {
        return Send(connection, path, method, *refused, &state);
    }
    state.work = std::make_shared<RouteWork>(state.page, TypedReaction(state.page, state.query),
                                             settings_.request_budget, state.asked, fault_hook_);
    if (settings_.quick_slice.count() > 0 && shares_.MayStart(state.client_key)) {
        const BalanceRequest::Progress progress = state.work->Work(settings_.quick_slice);
        shares_.Charge(state.client_key, state.work->Spent());
        if (progress == BalanceRequest::Progress::kDone) {
            return Send(connection, path, method, state.work->TakeReply(), &state);
        }
        metrics_.CountMoved(ServiceMetrics::RouteOf(path));
    }
    return Defer(connection, state);
}

MHD_Result RequestHandler::Defer(MHD_Connection* connection, RequestState& state) {
    // The request's record holds it; the request's end frees it.
    state.deferred = std::make_shared<DeferredAnswer>(connection, state.work, deferred_);
    DeferredAnswer& deferred = *state.deferred;
    // Suspended before the pool sees it, so that the pool's resumption always finds it
    // suspended; a job the pool does not take is resumed at once and answered busy.
    MHD_suspend_connection(connection);
    try {
        deferred.admission = searches_.Submit(state.client_key, deferred.search);
    } catch (...) {
        // Never left suspended: not taken, so answered busy.
        deferred.admission = SearchPool::Admission::kStopped;
    }
    if (deferred.admission != SearchPool::Admission::kQueued) MHD_resume_connection(connection);
    return MHD_YES;
}

MHD_Result RequestHandler::FinishDeferred(MHD_Connection* connection, std::string_view path,
                                          std::string_view method, RequestState& state) {
    const DeferredAnswer& deferred = *state.deferred;
    // Not taken by the pool, or dropped when it stopped: the service is busy.
    const AnswerSearch::Result result = deferred.admission == SearchPool::Admission::kQueued
                                            ? deferred.search->result()
                                            : AnswerSearch::Result::kDropped;
    switch (result) {
        case AnswerSearch::Result::kClientLeft:
            return MHD_NO;  // closes the connection
        case AnswerSearch::Result::kDropped:
            return Send(connection, path, method, Busy(state.page), &state);
        case AnswerSearch::Result::kFailed:
            return Send(connection, path, method,
                        Fixed(MHD_HTTP_INTERNAL_SERVER_ERROR, pages_.internal_error), &state);
        case AnswerSearch::Result::kAnswered:
            break;
    }
    return Send(connection, path, method, state.work->TakeReply(), &state);
}

Reply RequestHandler::HealthOrMetrics(ServicePage page) const {
    if (page == ServicePage::kHealth) {
        // A load balancer takes a stopping instance out of its turns before it is gone.
        return {
            .status = Closing() ? unsigned{MHD_HTTP_SERVICE_UNAVAILABLE} : unsigned{MHD_HTTP_OK},
            .body = Closing() ? "stopping\n" : "ok\n",
            .content_type = kPlainText};
    }
    return {.body = metrics_.Exposition(readings_ ? readings_() : ServiceReadings{}),
            .content_type = kMetricsText};
}

Reply RequestHandler::Busy(ServicePage page) const {
    // Searches take up to about a second each; those queued go first.
    const SearchLoad load = searches_.Load();
    const unsigned threads = std::max(1u, searches_.settings().threads);
    const auto retry_after =
        static_cast<unsigned>(std::min<std::size_t>(kLongestRetry, 1 + load.queued / threads));
    return BusyReply(page, pages_, retry_after);
}

MHD_Result RequestHandler::Send(MHD_Connection* connection, std::string_view path,
                                std::string_view method, const Reply& reply, RequestState* state) {
    MHD_Response* made = nullptr;
    if (reply.fixed == nullptr) {
        if (fault_hook_ != nullptr) fault_hook_(FaultSite::kResponse);
        made = MakeReplyResponse(reply, Closing());
    }
    const MHD_Result queued = MHD_queue_response(
        connection, reply.status, made != nullptr ? made : reply.fixed->For(Closing()));
    if (made != nullptr) MHD_destroy_response(made);
    if (reply.outcome) metrics_.CountBalance(*reply.outcome);
    Record(connection, path, method, reply.status,
           reply.fixed != nullptr ? reply.fixed->html.size() : reply.body.size(), state);
    return queued;
}

void RequestHandler::Record(MHD_Connection* connection, std::string_view path,
                            std::string_view method, unsigned status, std::size_t bytes,
                            RequestState* state) noexcept {
    const std::size_t route = ServiceMetrics::RouteOf(path);
    if (state == nullptr) {
        metrics_.CountRequest(route, status, std::chrono::nanoseconds::zero());
    } else {
        state->logged = true;
        metrics_.CountRequest(route, status, std::chrono::steady_clock::now() - state->arrived);
        // Read between slices: the last one, on whatever thread, has ended.
        if (state->work) metrics_.CountWork(route, state->work->Spent());
    }
    if (log_ == nullptr) return;
    try {
        const bool shows_reaction =
            state != nullptr && state->has_reaction && IsAnswerPage(state->page);
        const std::string client =
            state != nullptr && state->started ? state->client : ClientAddress(connection);
        log_->Write(RequestLogLine(client, method, path, status, bytes,
                                   shows_reaction ? std::string_view(state->query) : "",
                                   shows_reaction));
    } catch (...) {
        // A line that cannot be made is not written; the answer goes out all the same.
    }
}

}  // namespace zentavir::balancer
