#pragma once

// The few socket calls the loopback tests make, the same on every platform: Berkeley sockets on
// POSIX (socket_calls_posix.cpp), Winsock on Windows (socket_calls_windows.cpp). Everything
// here is TCP over IPv4 loopback.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zentavir::loopback {

/// A socket as the system hands it out: an int on POSIX, a SOCKET on Windows.
using SocketHandle = std::uintptr_t;
/// No socket (-1 on POSIX, INVALID_SOCKET on Windows).
inline constexpr SocketHandle kNoSocket = ~SocketHandle{0};

/// A new TCP socket, or kNoSocket.
SocketHandle NewTcpSocket();
/// Binds `socket` to the IPv4 address `address` at `port` (0: one the system picks); false on
/// an address that is not IPv4 or when the system refuses.
bool BindTo(SocketHandle socket, const std::string& address, std::uint16_t port);
/// The port `socket` is bound to, or 0.
std::uint16_t LocalPort(SocketHandle socket);
/// The longest queue of connections waiting to be accepted that the system allows.
int LongestBacklog();
bool Listen(SocketHandle socket, int backlog);
/// The next connection waiting on listening `socket`, or kNoSocket.
SocketHandle Accept(SocketHandle socket);
/// Connects `socket` to 127.0.0.1:`port`; a `timeout_seconds` above 0 bounds the wait.
bool ConnectTo(SocketHandle socket, std::uint16_t port, int timeout_seconds);

/// Sends what it can of `size` bytes at once and waits until it can send some: how many went
/// out, or 0 or less when the connection is gone. Never raises a signal.
long SendSome(SocketHandle socket, const char* data, std::size_t size);
/// The same without waiting: kWouldWait when nothing can go out now.
long SendSomeNow(SocketHandle socket, const char* data, std::size_t size);
inline constexpr long kWouldWait = -2;
/// Receives at most `size` bytes: how many, 0 at the orderly end, below 0 on an error.
long ReceiveSome(SocketHandle socket, char* data, std::size_t size);

/// What WaitFor found within its time.
enum class Ready { kYes, kNotYet, kGone };
/// Waits at most `timeout_ms` until `socket` can be read (or has closed); with `to_write`, until
/// it can be written. kGone: an error or hang-up was seen (for writing only).
Ready WaitFor(SocketHandle socket, int timeout_ms, bool to_write = false);

/// Ends both directions of a connection, waking a thread blocked in a send or a receive on it.
void ShutdownBoth(SocketHandle socket);
/// Closes listening `socket`, waking a thread blocked in Accept on it.
void CloseListening(SocketHandle socket);
void CloseSocket(SocketHandle socket);
/// Closes with a zero linger time, so that the peer gets a reset instead of the orderly end.
void CloseWithReset(SocketHandle socket);

/// The error number of the last socket call on this thread (errno, or WSAGetLastError()).
int LastSocketError();

}  // namespace zentavir::loopback
