/*
 * Carries out the shared socket calls with POSIX functions. Handles are file descriptors widened
 * to SocketHandle and narrowed back for each system call, and failures leave their reason in
 * errno. Calls block unless they carry their own flag or time limit.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "tests/loopback/socket_calls.h"

namespace zentavir::loopback {
namespace {

// kNoSocket has all bits set, so it narrows to -1, which system calls reject as a bad descriptor.
int Fd(SocketHandle socket) { return static_cast<int>(socket); }

}  // namespace

SocketHandle NewTcpSocket() {
    // SOCK_CLOEXEC keeps the socket out of programs started by the test, which could otherwise
    // hold the connection or port open.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNoSocket : static_cast<SocketHandle>(fd);
}

bool BindTo(SocketHandle socket, const std::string& address, std::uint16_t port) {
    sockaddr_in ip{};
    ip.sin_family = AF_INET;
    ip.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &ip.sin_addr) != 1) {
        // inet_pton returns 0 for malformed text without setting errno, so the reason is supplied
        // here.
        errno = EINVAL;
        return false;
    }
    return bind(Fd(socket), reinterpret_cast<sockaddr*>(&ip), sizeof ip) == 0;
}

std::uint16_t LocalPort(SocketHandle socket) {
    sockaddr_in ip{};
    socklen_t length = sizeof ip;
    if (getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&ip), &length) != 0) return 0;
    return ntohs(ip.sin_port);
}

int LongestBacklog() { return SOMAXCONN; }

bool Listen(SocketHandle socket, int backlog) { return listen(Fd(socket), backlog) == 0; }

SocketHandle Accept(SocketHandle socket) {
    const int fd = accept4(Fd(socket), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoSocket : static_cast<SocketHandle>(fd);
}

bool ConnectTo(SocketHandle socket, std::uint16_t port, int timeout_seconds) {
    sockaddr_in ip{};
    ip.sin_family = AF_INET;
    ip.sin_port = htons(port);
    ip.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval limit{timeout_seconds, 0};  // SO_SNDTIMEO bounds connect() too
    // Set before connect for it to count; the limit stays on the socket and bounds later blocking
    // sends too.
    if (timeout_seconds > 0 &&
        setsockopt(Fd(socket), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        return false;
    }
    return connect(Fd(socket), reinterpret_cast<const sockaddr*>(&ip), sizeof ip) == 0;
}

long SendSome(SocketHandle socket, const char* data, std::size_t size) {
    // Without MSG_NOSIGNAL, writing to a connection closed by the peer would raise SIGPIPE, which
    // by default ends the process.
    return send(Fd(socket), data, size, MSG_NOSIGNAL);
}

long SendSomeNow(SocketHandle socket, const char* data, std::size_t size) {
    const ssize_t sent = send(Fd(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    // A full send buffer becomes -2, which callers can tell from the -1 of a real error.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kWouldWait;
    return sent;
}

long ReceiveSome(SocketHandle socket, char* data, std::size_t size) {
    return recv(Fd(socket), data, size, 0);
}

Ready WaitFor(SocketHandle socket, int timeout_ms, bool to_write) {
    pollfd p{Fd(socket), static_cast<short>(to_write ? POLLOUT : POLLIN), 0};
    // A poll that fails counts as not ready, just like one that runs out of time.
    if (poll(&p, 1, timeout_ms) <= 0) return Ready::kNotYet;
    // When reading, a hang-up still counts as ready, because the next receive then returns the end
    // or the error at once.
    if (to_write && (p.revents & (POLLERR | POLLHUP)) != 0) return Ready::kGone;
    return Ready::kYes;
}

void ShutdownBoth(SocketHandle socket) { shutdown(Fd(socket), SHUT_RDWR); }

void CloseListening(SocketHandle socket) {
    // close() alone would leave accept() waiting.
    shutdown(Fd(socket), SHUT_RDWR);
    close(Fd(socket));
}

void CloseSocket(SocketHandle socket) { close(Fd(socket)); }

void CloseWithReset(SocketHandle socket) {
    // Linger switched on with a time of 0 makes close drop unsent data and send a reset.
    const linger abort{1, 0};
    setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(Fd(socket));
}

int LastSocketError() { return errno; }

}  // namespace zentavir::loopback
