#pragma once

#include <string>

namespace zentavir::balancer {

/// Readies the program to be asked to stop: on POSIX, SIGINT and SIGTERM are blocked (every
/// thread started afterwards inherits that; WaitForStopRequest takes them) and SIGPIPE is
/// ignored; on Windows, Ctrl+C, Ctrl+Break and the console's closing are taken. Called before
/// any other thread starts.
void PrepareForStopRequests();

/// Waits until the program is asked to stop; what asked it ("SIGTERM", "SIGINT", "Ctrl+C", ...).
std::string WaitForStopRequest();

}  // namespace zentavir::balancer
