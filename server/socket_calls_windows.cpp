// TCP_INFO is declared for Windows 10 (1703) on; where the call fails, nothing is known.
#define NTDDI_VERSION 0x0A000003  // NTDDI_WIN10_RS2
// Winsock before windows.h, which would otherwise bring in the old winsock.h.
#include <winsock2.h>
// clang-format off
#include <ws2tcpip.h>
#include <mstcpip.h>
// clang-format on
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "server/socket_calls.h"

namespace zentavir::balancer {

MHD_FLAG PollingFlag() { return MHD_USE_POLL; }

std::optional<ListenAddress> ListenAddressOf(const std::string& address, unsigned port) {
    ListenAddress listen;
    auto* v4 = reinterpret_cast<sockaddr_in*>(listen.storage.data());
    auto* v6 = reinterpret_cast<sockaddr_in6*>(listen.storage.data());
    // Both pointers view the same storage, so the family is set only once the text has parsed as
    // that kind. A result of 0 (not such an address) and of -1 (an error) are treated alike: the
    // IPv6 form is tried, then nothing is returned.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<u_short>(port));
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<u_short>(port));
        listen.ipv6 = true;
    } else {
        return std::nullopt;
    }
    return listen;
}

void ShutdownConnection(MHD_socket socket) { shutdown(socket, SD_BOTH); }

void SendWithoutWaiting(MHD_socket socket, std::string_view bytes) {
    // Windows has no send flag for "do not wait": asked first whether it would.
    WSAPOLLFD writable{socket, POLLOUT, 0};
    // The zero timeout makes the poll return at once. A result of 1 can also mean an error or a
    // hang-up, so POLLOUT itself is tested too.
    if (WSAPoll(&writable, 1, 0) != 1 || (writable.revents & POLLOUT) == 0) return;
    send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
}

bool PeerHasEnded(MHD_socket socket) {
    WSAPOLLFD readable{socket, POLLIN, 0};
    // With nothing to report the poll gives 0 and the peer counts as still there. This also keeps
    // recv from being called on an idle connection, where it could block.
    if (WSAPoll(&readable, 1, 0) != 1) return false;
    char byte = 0;
    return recv(socket, &byte, 1, MSG_PEEK) == 0;
}

BytesExchanged ExchangedOver(MHD_socket socket) {
    // Windows 10 (1703) and later count the bytes; elsewhere nothing is known.
    DWORD version = 0;
    // Version 0 in the request is what selects this structure, so the number and the type have to
    // change together.
    TCP_INFO_v0 tcp{};
    DWORD size = 0;
    if (WSAIoctl(socket, SIO_TCP_INFO, &version, sizeof version, &tcp, sizeof tcp, &size, nullptr,
                 nullptr) != 0) {
        return {};
    }
    return {tcp.BytesIn > 0, tcp.BytesOut > 0};
}

void TakeWaitingThenClose(
    MHD_socket listening,
    const std::function<void(MHD_socket, const sockaddr*, std::size_t)>& take) {
    // Any value but zero turns non-blocking mode on. The loop below depends on it: accept then
    // fails on an empty queue instead of waiting for the next client.
    u_long non_blocking = 1;
    ioctlsocket(listening, FIONBIO, &non_blocking);
    while (true) {
        sockaddr_storage address{};
        int length = sizeof address;
        // The accepted socket takes over the listening socket's properties, non-blocking mode
        // among them, so it needs no call of its own.
        const SOCKET connection = accept(listening, reinterpret_cast<sockaddr*>(&address), &length);
        if (connection == INVALID_SOCKET) break;
        take(connection, reinterpret_cast<const sockaddr*>(&address),
             static_cast<std::size_t>(length));
    }
    closesocket(listening);
}

std::string LastSystemErrorText() {
    // Read before anything else, since later system calls, FormatMessageA included, may replace
    // the thread's last error.
    const int error = WSAGetLastError();
    char text[256];
    // The result is the text's length without its terminator, or 0 on failure, which leaves
    // `message` empty. Inserts such as %1 are left as they stand because no arguments are passed
    // for them.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       text, sizeof text, nullptr);
    std::string message(text, length);
    // System messages usually end in a full stop and a line break. Trimming from the back turns
    // "Refused.\r\n" into "Refused", ready to stand inside a longer log line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    // Reached when the system has no text for the number; 10048 would give "Winsock error 10048".
    if (message.empty()) return "Winsock error " + std::to_string(error);
    return message;
}

}  // namespace zentavir::balancer
