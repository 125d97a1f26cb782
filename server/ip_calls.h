#pragma once

#include <array>
#include <string>

struct sockaddr;

namespace zentavir::balancer {

/// An IP address as the system's calls give it: version 4 (its bytes first) or 6, or 0 for none.
struct SystemIp {
    int version = 0;
    std::array<unsigned char, 16> bytes{};
};

/// The longest text of an IPv6 address, its end included (INET6_ADDRSTRLEN).
inline constexpr std::size_t kLongestIpText = 46;

/// Reads "192.0.2.1" or "2001:db8::1" as the system does (inet_pton).
SystemIp ReadIpText(const std::string& text);
/// The address of an IPv4 or IPv6 socket address.
SystemIp IpOfSocketAddress(const sockaddr* address);
/// The address as the system writes it (inet_ntop).
std::string IpText(const SystemIp& ip);

}  // namespace zentavir::balancer
