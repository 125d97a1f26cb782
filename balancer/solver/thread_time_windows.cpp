#include <windows.h>

#include <cstdint>

#include "balancer/solver/thread_time.h"

namespace zentavir::balancer {

std::chrono::nanoseconds ThreadProcessorTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) == 0) return {};
    // Both in units of 100 ns; the clock ticks with the scheduler, coarser than on Linux.
    const auto ticks = [](const FILETIME& t) {
        return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
    };
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ticks(kernel) + ticks(user)) * 100);
}

}  // namespace zentavir::balancer
