/*
 * Fits the connection limit to the open files the system allows, and leaves it unchanged when that
 * allowance cannot be read.
 */
#include "server/open_file_limit.h"

#include <sys/resource.h>

namespace zentavir::balancer {

OpenFileFit FitOpenFiles(std::size_t connections, std::size_t other_files) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {connections, ""};
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // A refused raise keeps the old soft limit for the sums below.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= connections + other_files) {
        return {connections, ""};
    }
    // A limit of 1024 with 24 other files leaves 1000; at or below other_files the subtraction
    // would wrap or give 0, so 1 is used.
    const std::size_t fits =
        limit.rlim_cur > other_files ? static_cast<std::size_t>(limit.rlim_cur) - other_files : 1;
    return {fits, "the open-file limit is " + std::to_string(limit.rlim_cur) + ", so at most " +
                      std::to_string(fits) + " connections are taken at once instead of " +
                      std::to_string(connections)};
}

}  // namespace zentavir::balancer
