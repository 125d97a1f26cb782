#pragma once

#include <string>

namespace zentavir {

/// The system's text for a socket error number (errno on POSIX, a WSAE... number on Windows),
/// in English whatever language the system speaks, so that the message is plain ASCII like the
/// rest of the tool's messages; without a full stop at its end.
std::string SystemErrorText(int number);

}  // namespace zentavir
