#pragma once

#include <chrono>

namespace zentavir::balancer {

/// The processor time that the calling thread has used so far, on the thread's own clock, so
/// that a busy machine does not count against it. A system call, not a cheap read: callers look
/// at it seldom (WorkBudget). One small file per platform: thread_time_posix.cpp,
/// thread_time_windows.cpp.
std::chrono::nanoseconds ThreadProcessorTime();

}  // namespace zentavir::balancer
