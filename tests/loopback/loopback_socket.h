#pragma once

#include <cstdint>
#include <string>

#include "tests/loopback/socket_calls.h"

namespace zentavir::loopback {

/// A TCP socket bound to 127.0.0.1 at a port the system picks (set in `port`); not listening
/// yet. Throws std::system_error when it cannot be made.
SocketHandle BoundLoopbackSocket(std::uint16_t& port);

/// A port on 127.0.0.1 that nothing listened on a moment ago (connecting to it is refused until
/// someone takes it).
std::uint16_t FreeLoopbackPort();

/// A socket connected to 127.0.0.1:`port`, its own end bound to `from` (any address of
/// 127.0.0.0/8, to act as another client); kNoSocket when the connection is refused or fails
/// (the error in LastSocketError()). A `timeout_seconds` above 0 bounds the connect.
SocketHandle ConnectLoopback(std::uint16_t port, const std::string& from = "127.0.0.1",
                             int timeout_seconds = 0);

/// Whether something accepts connections at 127.0.0.1:`port` now.
bool AcceptsConnections(std::uint16_t port);

}  // namespace zentavir::loopback
