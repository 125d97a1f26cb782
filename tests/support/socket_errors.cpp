/*
 * Builds the expected error texts around the platform's own error numbers, so that one expectation
 * fits both Linux and Windows.
 */
#include "tests/support/socket_errors.h"

namespace zentavir::support {

std::string ConnectionRefusedError() {
    return "Socket Error # " + std::to_string(ConnectionRefusedNumber()) + "\r\nConnection refused";
}

std::string ConnectionResetError() {
    return "Socket Error # " + std::to_string(ConnectionResetNumber()) +
           "\r\nConnection reset by peer";
}

}  // namespace zentavir::support
