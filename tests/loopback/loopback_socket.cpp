/*
 * Builds bound or connected loopback sockets from the platform calls. A socket that fails partway
 * is closed before the failure is reported, so callers own only what is returned to them.
 */
#include "tests/loopback/loopback_socket.h"

#include <system_error>

namespace zentavir::loopback {

SocketHandle BoundLoopbackSocket(std::uint16_t& port) {
    const SocketHandle socket = NewTcpSocket();
    if (socket == kNoSocket) {
        throw std::system_error(LastSocketError(), std::system_category(), "socket");
    }
    if (!BindTo(socket, "127.0.0.1", 0) || (port = LocalPort(socket)) == 0) {
        // Kept before the close, which may change the last error.
        const int saved = LastSocketError();
        CloseSocket(socket);
        throw std::system_error(saved, std::system_category(), "bind");
    }
    return socket;
}

std::uint16_t FreeLoopbackPort() {
    std::uint16_t port = 0;
    // Closing the bound socket frees its port number for the caller.
    CloseSocket(BoundLoopbackSocket(port));
    return port;
}

SocketHandle ConnectLoopback(std::uint16_t port, const std::string& from, int timeout_seconds) {
    const SocketHandle socket = NewTcpSocket();
    if (socket == kNoSocket) return kNoSocket;
    // Binding comes first, as it fixes the source address the server sees; port 0 leaves the
    // client's port to the system.
    if (!BindTo(socket, from, 0) || !ConnectTo(socket, port, timeout_seconds)) {
        CloseSocket(socket);
        return kNoSocket;
    }
    return socket;
}

bool AcceptsConnections(std::uint16_t port) {
    const SocketHandle socket = ConnectLoopback(port);
    if (socket == kNoSocket) return false;
    CloseSocket(socket);
    return true;
}

}  // namespace zentavir::loopback
