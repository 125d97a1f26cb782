#include "server/open_work.h"

#include <algorithm>
#include <thread>

namespace zentavir::balancer {
namespace {

std::uint64_t NotBelowZero(std::int64_t value) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
}

}  // namespace

void OpenWork::ConnectionHandedOver(int fd) {
    const std::lock_guard lock(handed_over_mutex_);
    if (handed_over_.insert(fd).second) handed_over_count_.fetch_add(1);
}

void OpenWork::ConnectionRefused(int fd) {
    const std::lock_guard lock(handed_over_mutex_);
    if (handed_over_.erase(fd) != 0) handed_over_count_.fetch_sub(1);
}

void OpenWork::ConnectionOpened(int fd) {
    // Counted as new before it stops counting as handed over, so that nothing owed is missed.
    new_connections_.fetch_add(1);
    if (handed_over_count_.load() != 0) ConnectionRefused(fd);
}

void OpenWork::FirstRequestArrived() { new_connections_.fetch_sub(1, std::memory_order_relaxed); }

void OpenWork::ConnectionClosed(bool had_request) {
    if (!had_request) new_connections_.fetch_sub(1, std::memory_order_relaxed);
}

void OpenWork::RequestStarted() { requests_.fetch_add(1, std::memory_order_relaxed); }

void OpenWork::RequestEnded() { requests_.fetch_sub(1, std::memory_order_relaxed); }

std::uint64_t OpenWork::Owed() const {
    return NotBelowZero(requests_.load()) + NotBelowZero(new_connections_.load()) +
           NotBelowZero(handed_over_count_.load());
}

bool OpenWork::WaitUntilSettled(std::chrono::steady_clock::time_point deadline) const {
    // Polled: a stop happens once, and a condition variable here would cost every request.
    while (Owed() != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace zentavir::balancer
