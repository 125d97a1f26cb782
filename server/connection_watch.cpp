#include "server/connection_watch.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "server/response_headers.h"
#include "server/socket_calls.h"

namespace zentavir::balancer {
namespace {

// Sent at once on a connection over the limit; the client reads a status instead of waiting.
// It carries the header set of every other response.
std::string OverLimitAnswer() {
    const std::string_view body = "503 Service Unavailable: too many connections are open\n";
    std::string answer = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\n";
    for (const HeaderField& field : ResponseHeaders("text/plain; charset=utf-8", Caching::kNever)) {
        answer.append(field.name).append(": ").append(field.value).append("\r\n");
    }
    answer += "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    answer += body;
    return answer;
}

}  // namespace

ConnectionWatch::ConnectionWatch(std::size_t limit, std::chrono::milliseconds head_timeout)
    : limit_(limit), head_timeout_(head_timeout), reaper_([this] { Reap(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    reaper_.join();
}

std::int64_t ConnectionWatch::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WatchedConnection* ConnectionWatch::Opened(int fd) {
    const std::lock_guard lock(mutex_);
    if (open_.size() >= limit_) {
        // A fresh socket's buffer takes these few bytes whole; a client that sent nothing yet
        // reads them before the end of the connection.
        static const std::string answer = OverLimitAnswer();
        SendWithoutWaiting(fd, answer);
        ShutdownConnection(fd);
        return nullptr;
    }
    auto connection = std::make_unique<WatchedConnection>(fd);
    connection->head_deadline_.store(Now() + std::chrono::nanoseconds(head_timeout_).count(),
                                     std::memory_order_relaxed);
    WatchedConnection* const watched = connection.get();
    open_.emplace(watched, std::move(connection));
    return watched;
}

void ConnectionWatch::AnswerDone(WatchedConnection& connection) {
    connection.head_deadline_.store(Now() + std::chrono::nanoseconds(head_timeout_).count(),
                                    std::memory_order_relaxed);
}

void ConnectionWatch::Closed(WatchedConnection* connection) {
    if (connection == nullptr) return;
    const std::lock_guard lock(mutex_);
    open_.erase(connection);
}

std::size_t ConnectionWatch::Open() const {
    const std::lock_guard lock(mutex_);
    return open_.size();
}

void ConnectionWatch::Reap() {
    // Deadlines are kept to a tenth of the timeout, never looser than a quarter of a second.
    const auto period = std::clamp(head_timeout_ / 10, std::chrono::milliseconds(10),
                                   std::chrono::milliseconds(250));
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, period, [this] { return stopping_; })) {
        const std::int64_t now = Now();
        for (const auto& [connection, owned] : open_) {
            if (connection->head_deadline_.load(std::memory_order_relaxed) <= now) {
                ShutdownConnection(connection->fd_);
                connection->head_deadline_.store(WatchedConnection::kNone,
                                                 std::memory_order_relaxed);
            }
        }
    }
}

}  // namespace zentavir::balancer
