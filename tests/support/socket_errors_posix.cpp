/*
 * Takes the numbers from the errno constants of the system compiled for.
 */
#include <cerrno>

#include "tests/support/socket_errors.h"

namespace zentavir::support {

int ConnectionRefusedNumber() { return ECONNREFUSED; }
int ConnectionResetNumber() { return ECONNRESET; }

}  // namespace zentavir::support
