/*
 * Carries out the shared socket calls with Winsock. Winsock is started when the first socket is
 * created, so the calls that take a socket can rely on it. Sockets are left in blocking mode; a
 * connect with a time limit leaves that mode for its duration and restores it before returning.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "tests/loopback/socket_calls.h"

namespace zentavir::loopback {
namespace {

SOCKET Win(SocketHandle socket) { return static_cast<SOCKET>(socket); }

// Winsock must be started once in a process before its first socket; a test may make its
// loopback server before anything else (libcurl, libmicrohttpd) has started it.
void StartWinsockOnce() {
    static std::once_flag once;
    // Threads that arrive together wait here until the one startup has finished, so none creates a
    // socket too early.
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in ip{};
    ip.sin_family = AF_INET;
    ip.sin_port = htons(port);
    ip.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ip;
}

}  // namespace

SocketHandle NewTcpSocket() {
    StartWinsockOnce();
    // Not inherited by the programs a test starts (WSA_FLAG_NO_HANDLE_INHERIT).
    const SOCKET socket =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    return socket == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(socket);
}

bool BindTo(SocketHandle socket, const std::string& address, std::uint16_t port) {
    // Only the family and port are kept from this; inet_pton replaces the loopback address with
    // the requested one.
    sockaddr_in ip = Loopback(port);
    if (inet_pton(AF_INET, address.c_str(), &ip.sin_addr) != 1) {
        // Malformed text makes inet_pton return 0 without setting an error, so one is set for
        // LastSocketError.
        WSASetLastError(WSAEINVAL);
        return false;
    }
    return bind(Win(socket), reinterpret_cast<sockaddr*>(&ip), sizeof ip) == 0;
}

std::uint16_t LocalPort(SocketHandle socket) {
    sockaddr_in ip{};
    int length = sizeof ip;
    if (getsockname(Win(socket), reinterpret_cast<sockaddr*>(&ip), &length) != 0) return 0;
    return ntohs(ip.sin_port);
}

int LongestBacklog() { return SOMAXCONN; }

bool Listen(SocketHandle socket, int backlog) { return listen(Win(socket), backlog) == 0; }

SocketHandle Accept(SocketHandle socket) {
    const SOCKET accepted = accept(Win(socket), nullptr, nullptr);
    return accepted == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(accepted);
}

bool ConnectTo(SocketHandle socket, std::uint16_t port, int timeout_seconds) {
    const sockaddr_in ip = Loopback(port);
    // Without a limit the plain blocking connect does, and the system decides how long to wait.
    if (timeout_seconds <= 0) {
        return connect(Win(socket), reinterpret_cast<const sockaddr*>(&ip), sizeof ip) == 0;
    }
    // Winsock has no time-out for connect: a non-blocking connect, waited for.
    u_long non_blocking = 1;
    ioctlsocket(Win(socket), FIONBIO, &non_blocking);
    bool connected = connect(Win(socket), reinterpret_cast<const sockaddr*>(&ip), sizeof ip) == 0;
    // WSAEWOULDBLOCK means that the connect is under way; any other error is final and skips the
    // wait.
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(Win(socket), &writable);
        // Winsock reports a failed connect in the third set, not among the writable sockets.
        // Watching both ends the wait as soon as the outcome is known, rather than at the limit.
        FD_SET(Win(socket), &failed);
        timeval limit{timeout_seconds, 0};
        // Winsock ignores the first argument. The result is 0 when time runs out; a result of 1
        // still needs the check of the writable set, since the one entry may be the failure.
        connected =
            select(0, nullptr, &writable, &failed, &limit) == 1 && FD_ISSET(Win(socket), &writable);
        if (!connected) WSASetLastError(WSAETIMEDOUT);
    }
    u_long blocking = 0;
    // Back to blocking whether or not the connect succeeded, because SendSome and ReceiveSome are
    // meant to wait.
    ioctlsocket(Win(socket), FIONBIO, &blocking);
    return connected;
}

long SendSome(SocketHandle socket, const char* data, std::size_t size) {
    return send(Win(socket), data, static_cast<int>(size), 0);
}

long SendSomeNow(SocketHandle socket, const char* data, std::size_t size) {
    // Winsock's send has no flag like MSG_DONTWAIT, so a poll with zero wait first asks whether
    // the socket can take data.
    if (WaitFor(socket, 0, true) != Ready::kYes) return kWouldWait;
    return send(Win(socket), data, static_cast<int>(size), 0);
}

long ReceiveSome(SocketHandle socket, char* data, std::size_t size) {
    return recv(Win(socket), data, static_cast<int>(size), 0);
}

Ready WaitFor(SocketHandle socket, int timeout_ms, bool to_write) {
    WSAPOLLFD p{Win(socket), static_cast<SHORT>(to_write ? POLLOUT : POLLIN), 0};
    // Running out of time gives 0 and a failed poll gives a negative number; both are reported as
    // not ready.
    if (WSAPoll(&p, 1, timeout_ms) <= 0) return Ready::kNotYet;
    // Looked at only for writing; a reader gets kYes on a hang-up and learns of the end from its
    // next receive.
    if (to_write && (p.revents & (POLLERR | POLLHUP)) != 0) return Ready::kGone;
    return Ready::kYes;
}

void ShutdownBoth(SocketHandle socket) { shutdown(Win(socket), SD_BOTH); }

// A listening socket cannot be shut down on Windows; closing it ends a waiting accept().
void CloseListening(SocketHandle socket) { closesocket(Win(socket)); }

// A SOCKET is not a C runtime file descriptor, so it needs closesocket rather than close.
void CloseSocket(SocketHandle socket) { closesocket(Win(socket)); }

void CloseWithReset(SocketHandle socket) {
    // On, with a time of 0: closing then discards unsent data and resets the connection.
    const linger abort{1, 0};
    setsockopt(Win(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
               sizeof abort);
    closesocket(Win(socket));
}

// Winsock keeps its own error value for each thread and does not report through errno, so it has
// to be read before another Winsock call replaces it.
int LastSocketError() { return WSAGetLastError(); }

}  // namespace zentavir::loopback
