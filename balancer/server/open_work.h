#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zentavir::balancer {

/// What the service still owes its clients, for a stop that finishes what it started: the
/// requests whose head has arrived and that are not answered yet, and the connections that
/// opened but have not delivered a whole first request (a client that has just connected is
/// sending one). A connection idle between requests is owed nothing. Thread-safe.
class OpenWork {
  public:
    void ConnectionOpened();
    /// The first request of a connection arrived whole: the connection no longer counts as new.
    void FirstRequestArrived();
    /// A connection closed; `had_request` tells whether FirstRequestArrived was said for it.
    void ConnectionClosed(bool had_request);
    void RequestStarted();
    void RequestEnded();

    /// Connections open now.
    std::uint64_t OpenConnections() const;
    /// Requests started and not ended, plus connections that have not sent a first request.
    std::uint64_t Owed() const;
    /// Waits until nothing is owed or `deadline` passes; whether nothing is owed.
    bool WaitUntilSettled(std::chrono::steady_clock::time_point deadline) const;

  private:
    std::atomic<std::int64_t> open_{0};
    std::atomic<std::int64_t> new_connections_{0};
    std::atomic<std::int64_t> requests_{0};
};

}  // namespace zentavir::balancer
