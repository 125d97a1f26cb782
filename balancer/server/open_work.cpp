/*
 * Counts open connections, connections without a whole first request, and unfinished requests; a
 * stop waits for the last two to reach zero. Each connection must leave new_connections_ just
 * once, at its first request or on closing without one.
 */
#include "balancer/server/open_work.h"

#include <algorithm>
#include <thread>

namespace zentavir::balancer {
namespace {

// Cast directly, -1 would become 2^64 - 1 and keep a stop waiting.
std::uint64_t NotBelowZero(std::int64_t value) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
}

}  // namespace

void OpenWork::ConnectionOpened() {
    open_.fetch_add(1, std::memory_order_relaxed);
    new_connections_.fetch_add(1, std::memory_order_relaxed);
}

void OpenWork::FirstRequestArrived() { new_connections_.fetch_sub(1, std::memory_order_relaxed); }

void OpenWork::ConnectionClosed(bool had_request) {
    if (!had_request) new_connections_.fetch_sub(1, std::memory_order_relaxed);
    open_.fetch_sub(1, std::memory_order_relaxed);
}

void OpenWork::RequestStarted() { requests_.fetch_add(1, std::memory_order_relaxed); }

void OpenWork::RequestEnded() { requests_.fetch_sub(1, std::memory_order_relaxed); }

std::uint64_t OpenWork::OpenConnections() const {
    return NotBelowZero(open_.load(std::memory_order_relaxed));
}

std::uint64_t OpenWork::Owed() const {
    // Two requests in progress and one connection yet to send its first give 3.
    return NotBelowZero(requests_.load(std::memory_order_relaxed)) +
           NotBelowZero(new_connections_.load(std::memory_order_relaxed));
}

bool OpenWork::WaitUntilSettled(std::chrono::steady_clock::time_point deadline) const {
    // Polled: a stop happens once, and a condition variable here would cost every request.
    while (Owed() != 0) {
        // Checked after Owed, so settled work returns true even when the deadline has passed.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace zentavir::balancer
