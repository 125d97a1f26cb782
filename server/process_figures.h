#pragma once

#include <cstdint>

namespace zentavir::balancer {

/// The resident memory of this process in bytes (from /proc/self/statm; on Windows its working
/// set), or 0 if unknown.
std::uint64_t ResidentMemoryBytes();

/// When this process started, in seconds since the Unix epoch (the boot time plus the process's
/// start in clock ticks since boot, from /proc/self/stat; on Windows its creation time), or 0
/// if unknown.
double ProcessStartTime();

}  // namespace zentavir::balancer
