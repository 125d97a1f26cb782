/*
 * Takes the numbers from the Winsock constants, not the errno ones.
 */
#include <windows.h>

#include "tests/support/socket_errors.h"

namespace zentavir::support {

int ConnectionRefusedNumber() { return WSAECONNREFUSED; }
int ConnectionResetNumber() { return WSAECONNRESET; }

}  // namespace zentavir::support
