/*
 * Tries one TCP connection with Winsock and turns a failure into an exception that carries the
 * system's text for the error code. The socket and the address list are both released before a
 * failed connection is thrown.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <stdexcept>

#include "app/press_hosts/connect_check.h"

namespace zentavir {
namespace {

// Winsock's English text for an error, its line break and full stop dropped.
std::string WinsockErrorText(int error) {
    char text[256];
    // Returns 0 when the system has no text for the code; the message is then empty and the number
    // is given instead. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no
    // arguments are passed for them.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
        sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    if (message.empty()) return "Winsock error " + std::to_string(error);
    return message;
}

}  // namespace

void CheckConnects(const std::string& address, unsigned port) {
    // The service inside has started Winsock already: it listens.
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        throw std::runtime_error("no address " + address);
    }
    // The flag keeps child processes from inheriting this handle.
    const SOCKET socket = WSASocketW(found->ai_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_NO_HANDLE_INHERIT);
    const int connected = socket == INVALID_SOCKET
                              ? SOCKET_ERROR
                              : connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen));
    // Read before closesocket and freeaddrinfo, which may replace the thread's last error.
    const int error = WSAGetLastError();
    if (socket != INVALID_SOCKET) closesocket(socket);
    freeaddrinfo(found);
    if (connected != 0) {
        throw std::runtime_error("cannot connect to " + address + " port " + std::to_string(port) +
                                 ": " + WinsockErrorText(error));
    }
}

}  // namespace zentavir
