#include "server/process_figures.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zentavir::balancer {

std::uint64_t ResidentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size_pages = 0;
    std::uint64_t resident_pages = 0;
    if (!(statm >> size_pages >> resident_pages)) return 0;
    return resident_pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

double ProcessStartTime() {
    std::ifstream stat_file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces and ")"; the fields after the last ")"
    // start with the state (field 3); the start time is field 22.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int number = 3; number < 22; ++number) fields >> field;
    unsigned long long start_ticks = 0;
    if (!(fields >> start_ticks)) return 0;

    // The boot time from the clocks rather than /proc/stat, which a hardened unit hides
    // (ProcSubset=pid); the start is counted on the clock that includes suspend.
    timespec now{};
    timespec since_boot{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) {
        return 0;
    }
    const double boot_time = static_cast<double>(now.tv_sec - since_boot.tv_sec) +
                             static_cast<double>(now.tv_nsec - since_boot.tv_nsec) / 1e9;
    return boot_time + static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace zentavir::balancer
