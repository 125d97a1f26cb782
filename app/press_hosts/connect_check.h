#pragma once

#include <string>

namespace zentavir {

/// Makes one TCP connection to `address` (numeric IPv4 or IPv6) at `port` and drops it at once.
/// Listening is not enough where loopback is down (a network namespace without it, a firewall):
/// the first press would then fail with a bare socket error, so the service inside the program
/// is tried so as it starts. Throws std::runtime_error saying why it failed.
void CheckConnects(const std::string& address, unsigned port);

}  // namespace zentavir
