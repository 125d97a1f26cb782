#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace zentavir::balancer {

/// One open connection as the watch sees it.
class WatchedConnection {
  public:
    WatchedConnection(int fd, std::string client_key, std::int64_t opened)
        : fd_(fd), client_key_(std::move(client_key)), opened_(opened) {}

    /// The request has arrived whole, head and body: no deadline until the next request.
    void RequestRead() {
        head_deadline_.store(kNone, std::memory_order_relaxed);
        proven_.store(true, std::memory_order_relaxed);
    }

  private:
    friend class ConnectionWatch;
    static constexpr std::int64_t kNone = INT64_MAX;

    const int fd_;
    const std::string client_key_;
    const std::int64_t opened_;  // steady-clock nanoseconds
    // Steady-clock nanoseconds by which the next request head must have arrived.
    std::atomic<std::int64_t> head_deadline_{kNone};
    // A whole request has arrived on it once: not a connection that only holds a place.
    std::atomic<bool> proven_{false};
    bool reclaimed_ = false;  // shut down to make room; gone once the library closes it
};

/// Bounds the connections of the service. Each request, its head and any body, must arrive
/// whole within `head_timeout` of the connection's opening or of the previous answer on it,
/// however slowly it drips. At most `limit` connections are open at once: when a new one finds
/// the table full, the oldest connection that has not yet sent one whole request is closed to
/// make room for it (a crowd of slow heads cannot keep new clients out), and only when there
/// is none, the new one is answered 503 and closed at once, never left waiting. From 7/8 of the
/// limit on, every connection waiting for a head gets at most kPressedHeadTimeout for it. At
/// most `per_client` connections are open from one client (an IPv4 address, an IPv6 prefix of
/// `ipv6_prefix` bits); one more is closed at once. A connection past its deadline, reclaimed
/// or over a limit is shut down (shutdown(2)); its owner, the HTTP library, then closes it.
/// Thread-safe.
class ConnectionWatch {
  public:
    /// The head deadline while the table is nearly full.
    static constexpr std::chrono::milliseconds kPressedHeadTimeout{1000};

    ConnectionWatch(std::size_t limit, std::chrono::milliseconds head_timeout,
                    std::size_t per_client = SIZE_MAX, unsigned ipv6_prefix = 64);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    /// A connection on socket `fd` opened. Nothing when it is over a limit: it has been
    /// answered 503 (over the table) or closed (over its client's share) already.
    WatchedConnection* Opened(int fd);
    /// An answer on `connection` is done: the next request head is due within the deadline.
    void AnswerDone(WatchedConnection& connection);
    /// `connection` closed (before its socket is): forgets it.
    void Closed(WatchedConnection* connection);

    /// Connections open, those reclaimed and not closed yet left out.
    std::size_t Open() const;
    /// Connections closed so far to make room for new ones.
    std::uint64_t Reclaimed() const;

  private:
    void Reap();
    // Shuts down the oldest connection that holds a place without a request; false when none.
    bool ReclaimOne();
    static std::int64_t Now();

    const std::size_t limit_;
    const std::chrono::milliseconds head_timeout_;
    const std::size_t per_client_;
    const unsigned ipv6_prefix_;
    mutable std::mutex mutex_;  // also held while a socket is shut down, so it cannot be closed
    std::condition_variable stop_;
    bool stopping_ = false;
    std::unordered_map<WatchedConnection*, std::unique_ptr<WatchedConnection>> open_;
    std::unordered_map<std::string, std::size_t> per_client_open_;
    std::size_t reclaimed_open_ = 0;  // reclaimed, not closed yet
    std::uint64_t reclaimed_total_ = 0;
    std::thread reaper_;
};

}  // namespace zentavir::balancer
