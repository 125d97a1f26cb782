/*
 * Asks Windows for this process's working set and creation time; the two functions share nothing,
 * and each returns 0 when its query fails. windows.h goes first because psapi.h needs its types.
 */
#include <windows.h>

#include <psapi.h>

#include "server/process_figures.h"

namespace zentavir::balancer {

std::uint64_t ResidentMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
}

double ProcessStartTime() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    // 100-nanosecond ticks since 1601-01-01; the Unix epoch is 11,644,473,600 s later.
    const auto ticks = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                       created.dwLowDateTime;
    // Dividing as a double keeps fractions: 116,444,736,005,000,000 ticks give 0.5.
    return static_cast<double>(ticks) / 1e7 - 11'644'473'600.0;
}

}  // namespace zentavir::balancer
