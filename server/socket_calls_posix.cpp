// <linux/tcp.h> has the byte counts of struct tcp_info that <netinet/tcp.h> lacks.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/socket_calls.h"

namespace zentavir::balancer {

MHD_FLAG PollingFlag() { return MHD_USE_EPOLL; }

std::optional<ListenAddress> ListenAddressOf(const std::string& address, unsigned port) {
    ListenAddress listen;
    auto* v4 = reinterpret_cast<sockaddr_in*>(listen.storage.data());
    auto* v6 = reinterpret_cast<sockaddr_in6*>(listen.storage.data());
    // inet_pton returns 1 only when the whole text is an address of the asked family, so text of
    // neither kind ends in nullopt. The family and port are written only after that, the port in
    // network byte order: 8731 is 0x221B and is stored as the bytes 22 1B.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        listen.ipv6 = true;
    } else {
        return std::nullopt;
    }
    return listen;
}

void ShutdownConnection(MHD_socket socket) { shutdown(socket, SHUT_RDWR); }

void SendWithoutWaiting(MHD_socket socket, std::string_view bytes) {
    // A full socket buffer may take only part of the bytes or none, and the rest is dropped.
    // Without MSG_NOSIGNAL, a peer that has gone would raise SIGPIPE.
    [[maybe_unused]] const ssize_t sent =
        send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool PeerHasEnded(MHD_socket socket) {
    char byte = 0;
    // Only an orderly end gives 0: waiting data gives 1, an idle connection gives -1. MSG_PEEK
    // leaves the byte for whoever reads the socket next.
    return recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

BytesExchanged ExchangedOver(MHD_socket socket) {
    tcp_info tcp{};
    socklen_t size = sizeof tcp;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &tcp, &size) != 0) return {};
    // TCP counts the closing as one byte.
    return {tcp.tcpi_bytes_received > 1, tcp.tcpi_bytes_acked > 1};
}

void TakeWaitingThenClose(
    MHD_socket listening,
    const std::function<void(MHD_socket, const sockaddr*, std::size_t)>& take) {
    // The other status flags are kept. A blocking accept4 would hang here once the queue is empty,
    // instead of failing and ending the loop.
    fcntl(listening, F_SETFL, fcntl(listening, F_GETFL) | O_NONBLOCK);
    while (true) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int connection = accept4(listening, reinterpret_cast<sockaddr*>(&address), &length,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) break;
        // The connection is not closed here, so `take` becomes responsible for it. The address is
        // a local of this round and is valid only during the call.
        take(connection, reinterpret_cast<const sockaddr*>(&address), length);
    }
    close(listening);
}

std::string LastSystemErrorText() { return std::strerror(errno); }

}  // namespace zentavir::balancer
