#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace zentavir::balancer {

/// One open connection as the watch sees it.
class WatchedConnection {
  public:
    explicit WatchedConnection(int fd) : fd_(fd) {}

    /// The request has arrived whole, head and body: no deadline until the next request.
    void RequestRead() { head_deadline_.store(kNone, std::memory_order_relaxed); }

  private:
    friend class ConnectionWatch;
    static constexpr std::int64_t kNone = INT64_MAX;

    const int fd_;
    // Steady-clock nanoseconds by which the next request head must have arrived.
    std::atomic<std::int64_t> head_deadline_{kNone};
};

/// Bounds the connections of the service: at most `limit` open at once (one more is answered
/// 503 and closed at once, never left waiting), and each request, its head and any body, must
/// arrive whole within `head_timeout` of the connection's opening or of the previous answer on
/// it, however slowly it drips. A connection past its deadline is shut down (shutdown(2)); its
/// owner, the HTTP library, then closes it. Thread-safe.
class ConnectionWatch {
  public:
    ConnectionWatch(std::size_t limit, std::chrono::milliseconds head_timeout);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    /// A connection on socket `fd` opened. Nothing when it is over the limit: it has been
    /// answered 503 and shut down.
    WatchedConnection* Opened(int fd);
    /// An answer on `connection` is done: the next request head is due within the deadline.
    void AnswerDone(WatchedConnection& connection);
    /// `connection` closed (before its socket is): forgets it.
    void Closed(WatchedConnection* connection);

    std::size_t Open() const;

  private:
    void Reap();
    static std::int64_t Now();

    const std::size_t limit_;
    const std::chrono::milliseconds head_timeout_;
    mutable std::mutex mutex_;  // also held while a socket is shut down, so it cannot be closed
    std::condition_variable stop_;
    bool stopping_ = false;
    std::unordered_map<WatchedConnection*, std::unique_ptr<WatchedConnection>> open_;
    std::thread reaper_;
};

}  // namespace zentavir::balancer
