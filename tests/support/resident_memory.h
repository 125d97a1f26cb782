#pragma once

#include <cstdint>

namespace zentavir::support {

/// The memory this process holds in RAM now, in bytes (its resident set on Linux, its working
/// set on Windows).
std::int64_t ResidentBytes();

}  // namespace zentavir::support
