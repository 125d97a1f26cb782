#pragma once

#include <string>

namespace zentavir::support {

/// The system's number for a refused connection: 111 on Linux, 10061 (WSAECONNREFUSED) on
/// Windows.
int ConnectionRefusedNumber();
/// The system's number for a connection reset by its peer: 104 on Linux, 10054 on Windows.
int ConnectionResetNumber();

/// The error a failed request raises for a refused connection, as the error box shows it
/// before its full stop: "Socket Error # 111\r\nConnection refused" on Linux.
std::string ConnectionRefusedError();
/// The same for a connection reset: "Socket Error # 104\r\nConnection reset by peer" on Linux.
std::string ConnectionResetError();

}  // namespace zentavir::support
