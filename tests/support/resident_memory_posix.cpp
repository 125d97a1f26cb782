/*
 * Multiplies the resident page count, the second field of statm, by the page size; an unreadable
 * file gives 0.
 */
#include <unistd.h>

#include <fstream>

#include "tests/support/resident_memory.h"

namespace zentavir::support {

std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace zentavir::support
