/*
 * Reads the process's resident memory and start time from Linux's /proc, returning 0 for a figure
 * that cannot be read.
 */
#include "balancer/server/process_figures.h"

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
    // statm counts pages: 2,000 resident pages of 4,096 bytes give 8,192,000.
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
    // Skips fields 3 to 21, which leaves the start time as the next one read.
    for (int number = 3; number < 22; ++number) fields >> field;
    unsigned long long start_ticks = 0;
    if (!(fields >> start_ticks)) return 0;

    std::ifstream system_stat("/proc/stat");
    std::string key;
    unsigned long long boot_time = 0;
    // Reads word by word until "btime", whose value is the boot time in seconds since the Unix
    // epoch.
    while (system_stat >> key) {
        if (key == "btime") {
            system_stat >> boot_time;
            break;
        }
    }
    if (boot_time == 0) return 0;
    // The start time counts clock ticks since boot: 12,345 ticks at 100 a second add 123.45
    // seconds to the boot time.
    return static_cast<double>(boot_time) +
           static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace zentavir::balancer
