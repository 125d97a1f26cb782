/*
 * Reads the calling thread's CPU-time clock through POSIX and joins its seconds and nanoseconds
 * into one duration.
 */
#include <time.h>

#include "balancer/solver/thread_time.h"

namespace zentavir::balancer {

std::chrono::nanoseconds ThreadProcessorTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace zentavir::balancer
