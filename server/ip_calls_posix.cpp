/*
 * Wraps the system's address calls so that their results travel as a SystemIp, whose version stays
 * 0 when no address was found.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "server/ip_calls.h"

namespace zentavir::balancer {

SystemIp ReadIpText(const std::string& text) {
    SystemIp ip;
    if (inet_pton(AF_INET, text.c_str(), ip.bytes.data()) == 1) {
        ip.version = 4;
    } else if (inet_pton(AF_INET6, text.c_str(), ip.bytes.data()) == 1) {
        ip.version = 6;
    }
    return ip;
}

SystemIp IpOfSocketAddress(const sockaddr* address) {
    SystemIp ip;
    if (address == nullptr) return ip;
    // The family tells which structure lies behind the pointer, so it is read before the cast; the
    // bytes are already in network order.
    if (address->sa_family == AF_INET) {
        ip.version = 4;
        std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    } else if (address->sa_family == AF_INET6) {
        ip.version = 6;
        std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr,
                    16);
    }
    return ip;
}

std::string IpText(const SystemIp& ip) {
    // Starts empty, so that a failed inet_ntop gives an empty string.
    char text[kLongestIpText] = "";
    inet_ntop(ip.version == 4 ? AF_INET : AF_INET6, ip.bytes.data(), text, sizeof text);
    return text;
}

}  // namespace zentavir::balancer
