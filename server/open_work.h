#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace zentavir::balancer {

/// What the service still owes its clients, for a stop that finishes what it started: the
/// requests whose head has arrived and that are not answered yet, and the connections that
/// opened but have not delivered a whole first request (a client that has just connected is
/// sending one). A connection idle between requests is owed nothing. Thread-safe.
class OpenWork {
  public:
    /// The socket `fd` was handed to the HTTP library, which opens it as a connection later, on
    /// a thread of its own: it is owed from now on.
    void ConnectionHandedOver(int fd);
    /// The HTTP library refused the socket `fd` that was handed over.
    void ConnectionRefused(int fd);
    /// A connection on socket `fd` opened.
    void ConnectionOpened(int fd);
    /// The first request of a connection arrived whole: the connection no longer counts as new.
    void FirstRequestArrived();
    /// A connection closed; `had_request` tells whether FirstRequestArrived was said for it.
    void ConnectionClosed(bool had_request);
    void RequestStarted();
    void RequestEnded();

    /// Requests started and not ended, plus connections that have not sent a first request or
    /// are handed over and not opened yet.
    std::uint64_t Owed() const;
    /// Waits until nothing is owed or `deadline` passes; whether nothing is owed.
    bool WaitUntilSettled(std::chrono::steady_clock::time_point deadline) const;

  private:
    std::atomic<std::int64_t> new_connections_{0};
    std::atomic<std::int64_t> requests_{0};
    std::atomic<std::int64_t> handed_over_count_{0};
    std::mutex handed_over_mutex_;
    std::unordered_set<int> handed_over_;
};

}  // namespace zentavir::balancer
