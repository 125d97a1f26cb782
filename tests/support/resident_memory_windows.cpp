/*
 * Asks the system for the working set of the current process, and returns 0 when that query fails.
 */
#include <windows.h>

#include <psapi.h>

#include "tests/support/resident_memory.h"

namespace zentavir::support {

std::int64_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<std::int64_t>(counters.WorkingSetSize);
}

}  // namespace zentavir::support
