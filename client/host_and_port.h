#pragma once

#include <string_view>

namespace zentavir {

/// True for "host" or "host:port" and nothing more: a host name or IPv4 address (ASCII letters,
/// digits, "-", ".", "_"), or an IPv6 address in brackets ("[::1]"), and a port from 1 to 65535.
/// Anything else (a path, a query, "@", white space, a line break) could change the request
/// that an address built on it makes, so it is refused.
bool IsHostAndPort(std::string_view text);

}  // namespace zentavir
