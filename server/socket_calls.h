#pragma once

// The service's calls to the system's sockets, one small file per platform
// (socket_calls_posix.cpp, socket_calls_windows.cpp), so that the rest of the service is the
// same everywhere.

#include <microhttpd.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace zentavir::balancer {

/// libmicrohttpd's way of waiting for its sockets here: epoll on Linux; poll on Windows, which
/// has no epoll (and whose select takes only 64 sockets as libmicrohttpd is built there).
MHD_FLAG PollingFlag();

/// A socket address to listen on.
struct ListenAddress {
    alignas(16) std::array<unsigned char, 128> storage{};  ///< a sockaddr_in or sockaddr_in6
    bool ipv6 = false;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(storage.data()); }
};
/// The socket address of `address` (IPv4 or IPv6 text) at `port`, or nothing for other text.
std::optional<ListenAddress> ListenAddressOf(const std::string& address, unsigned port);

/// Shuts both directions of a connection down: its client sees the end at once, and
/// libmicrohttpd, waiting on it, closes the socket in its own time.
void ShutdownConnection(MHD_socket socket);
/// Sends what the socket takes of `bytes` at once, never waiting and never raising a signal.
void SendWithoutWaiting(MHD_socket socket, std::string_view bytes);
/// Whether the peer has ended its side of a connection with nothing left unread.
bool PeerHasEnded(MHD_socket socket);

/// Whether bytes went each way over a connection, besides its opening and closing.
struct BytesExchanged {
    bool received = false;  ///< the client sent something
    bool sent = false;      ///< the service sent something
};
/// What went over `socket`; nothing either way where the system cannot tell.
BytesExchanged ExchangedOver(MHD_socket socket);

/// Takes every connection already waiting on the listening socket `listening`, without waiting
/// for more, handing each to `take` with its peer's address; then closes `listening`.
void TakeWaitingThenClose(
    MHD_socket listening,
    const std::function<void(MHD_socket, const sockaddr*, std::size_t)>& take);

/// The system's text for the error of its last failed call (errno, or Winsock's).
std::string LastSystemErrorText();

}  // namespace zentavir::balancer
