/*
 * Keeps a table of open connections and shuts down the sockets that are late, over a limit or in
 * the way of a new one. Opened adds an entry, AnswerDone renews its deadline, and Closed removes
 * it; meanwhile the reaper thread scans the table for deadlines that have passed. Shutting a
 * socket down does not remove its entry, which lives until Closed is called for it. The table and
 * its counts are guarded by mutex_, while deadlines are atomics, so finishing an answer takes no
 * lock.
 */
#include "server/connection_watch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "server/forwarded_client.h"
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

// The client of the connection on `fd`: its address, or its IPv6 prefix.
std::string ClientKeyOfSocket(int fd, unsigned ipv6_prefix) {
    // sockaddr_storage has room for an IPv4 or IPv6 peer. Connections whose address cannot be read
    // all get the key "-" and so share one client's allowance.
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "-";
    const std::optional<IpAddress> address =
        IpAddress::FromSocketAddress(reinterpret_cast<const sockaddr*>(&peer));
    return address ? address->ClientKey(ipv6_prefix) : "-";
}

}  // namespace

// The reaper starts inside the initialiser list and uses the other members at once, so reaper_ has
// to stay the last member declared.
ConnectionWatch::ConnectionWatch(std::size_t limit, std::chrono::milliseconds head_timeout,
                                 std::size_t per_client, unsigned ipv6_prefix)
    : limit_(limit),
      head_timeout_(head_timeout),
      per_client_(per_client),
      ipv6_prefix_(ipv6_prefix),
      reaper_([this] { Reap(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        // Set under the mutex, so the reaper cannot test stopping_, miss the change and then sleep
        // through the notification. The lock is released before join, since the reaper needs it to
        // wake and leave.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    reaper_.join();
}

// The steady clock keeps deadlines unmoved when the system time is changed.
std::int64_t ConnectionWatch::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WatchedConnection* ConnectionWatch::Opened(int fd) {
    std::string client_key = ClientKeyOfSocket(fd, ipv6_prefix_);
    const std::lock_guard lock(mutex_);
    const auto client = per_client_open_.find(client_key);
    // The client's share is checked before the table, so a client already at its share cannot
    // cause another connection to be reclaimed.
    if (client != per_client_open_.end() && client->second >= per_client_) {
        ShutdownConnection(fd);
        return nullptr;
    }
    // Reclaimed entries still in the table do not count. With a limit of 100, 103 entries of which
    // 3 are reclaimed make a full table; ReclaimOne brings the count to 99 and the new connection
    // makes it 100 again.
    if (open_.size() - reclaimed_open_ >= limit_ && !ReclaimOne()) {
        // A fresh socket's buffer takes these few bytes whole; a client that sent nothing yet
        // reads them before the end of the connection.
        static const std::string answer = OverLimitAnswer();
        // mutex_ is held here, so a send that waited for the client would hold up every other
        // opening and closing.
        SendWithoutWaiting(fd, answer);
        ShutdownConnection(fd);
        return nullptr;
    }
    const std::int64_t now = Now();
    auto connection = std::make_unique<WatchedConnection>(fd, std::move(client_key), now);
    connection->head_deadline_.store(now + std::chrono::nanoseconds(head_timeout_).count(),
                                     std::memory_order_relaxed);
    // Taken before the unique_ptr is moved into the table. The object stays at this address when
    // the map rehashes, so the pointer serves as key and as the caller's handle until Closed.
    WatchedConnection* const watched = connection.get();
    open_.emplace(watched, std::move(connection));
    // Read from the stored object, because the local client_key has been moved from.
    ++per_client_open_[watched->client_key_];
    return watched;
}

// Called with mutex_ held. It looks through the whole table, but only when the table is full.
bool ConnectionWatch::ReclaimOne() {
    WatchedConnection* oldest = nullptr;
    for (const auto& [connection, owned] : open_) {
        if (connection->reclaimed_ || connection->proven_.load(std::memory_order_relaxed)) {
            continue;
        }
        if (oldest == nullptr || connection->opened_ < oldest->opened_) oldest = connection;
    }
    if (oldest == nullptr) return false;
    ShutdownConnection(oldest->fd_);
    // The mark frees the place at once, without waiting for Closed, and keeps a later call from
    // choosing this connection again.
    oldest->reclaimed_ = true;
    ++reclaimed_open_;
    ++reclaimed_total_;
    return true;
}

void ConnectionWatch::AnswerDone(WatchedConnection& connection) {
    connection.head_deadline_.store(Now() + std::chrono::nanoseconds(head_timeout_).count(),
                                    std::memory_order_relaxed);
}

// Null is what Opened returns for a connection it turned away, which has no entry to remove.
void ConnectionWatch::Closed(WatchedConnection* connection) {
    if (connection == nullptr) return;
    const std::lock_guard lock(mutex_);
    // The entry and its mark go together: 103 entries with 3 reclaimed become 102 with 2, and the
    // open count stays 100.
    if (connection->reclaimed_) --reclaimed_open_;
    const auto client = per_client_open_.find(connection->client_key_);
    // A client's last connection takes its key along, so the map does not grow with every address
    // ever seen.
    if (client != per_client_open_.end() && --client->second == 0) per_client_open_.erase(client);
    open_.erase(connection);
}

std::size_t ConnectionWatch::Open() const {
    const std::lock_guard lock(mutex_);
    return open_.size() - reclaimed_open_;
}

std::uint64_t ConnectionWatch::Reclaimed() const {
    const std::lock_guard lock(mutex_);
    return reclaimed_total_;
}

// A timeout of 1 s is checked every 100 ms and one of 10 s every 250 ms; below 100 ms the period
// stays at 10 ms.
void ConnectionWatch::Reap() {
    // Deadlines are kept to a tenth of the timeout, never looser than a quarter of a second.
    const auto period = std::clamp(head_timeout_ / 10, std::chrono::milliseconds(10),
                                   std::chrono::milliseconds(250));
    const std::int64_t timeout = std::chrono::nanoseconds(head_timeout_).count();
    const std::int64_t pressed_timeout =
        std::min(timeout, std::chrono::nanoseconds(kPressedHeadTimeout).count());
    std::unique_lock lock(mutex_);
    // The wait releases the mutex and takes it back before each scan. It gives false when the
    // period runs out and true once stopping_ is set, which ends the loop.
    while (!stop_.wait_for(lock, period, [this] { return stopping_; })) {
        const std::int64_t now = Now();
        // Nearly full: waiting for a head is given less time, so that places come free.
        const bool pressed = (open_.size() - reclaimed_open_) * 8 >= limit_ * 7;
        // Deadlines are stored with the full timeout, so pressure is applied by moving them
        // earlier: with 10 s, the cut is 9 s and a head is due after 1 s. A timeout of 1 s or less
        // gives a cut of 0. With a limit of 100, pressure starts at 88 connections (704 >= 700).
        const std::int64_t cut = pressed ? timeout - pressed_timeout : 0;
        for (const auto& [connection, owned] : open_) {
            const std::int64_t deadline =
                connection->head_deadline_.load(std::memory_order_relaxed);
            if (deadline != WatchedConnection::kNone && deadline - cut <= now) {
                ShutdownConnection(connection->fd_);
                // Cleared so that later scans do not shut the same socket down again. Unlike a
                // reclaimed connection, this one counts as open until Closed.
                connection->head_deadline_.store(WatchedConnection::kNone,
                                                 std::memory_order_relaxed);
            }
        }
    }
}

}  // namespace zentavir::balancer
