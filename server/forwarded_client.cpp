/*
 * Turns address texts and socket addresses into one client address or client key. Both inputs go
 * through the system's calls and come out as 16 bytes, IPv4 behind the mapped prefix, so that
 * equality and the trusted list compare plain bytes. ForwardedClient looks at the headers only
 * once the peer is found in that list, and the addresses it returns are written by Text(), which
 * gives one spelling per address.
 */
#include "server/forwarded_client.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "server/ip_calls.h"

namespace zentavir::balancer {
namespace {

constexpr std::array<unsigned char, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

IpAddress FromIpv4(const void* four_bytes) {
    IpAddress address;
    std::copy(kMappedPrefix.begin(), kMappedPrefix.end(), address.bytes.begin());
    std::memcpy(address.bytes.data() + kMappedPrefix.size(), four_bytes, 4);
    return address;
}

IpAddress FromIpv6(const void* sixteen_bytes) {
    IpAddress address;
    std::memcpy(address.bytes.data(), sixteen_bytes, 16);
    return address;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Version 0, the mark of a failed read, becomes nullopt here, and Parse and FromSocketAddress pass
// it on.
std::optional<IpAddress> FromSystemIp(const SystemIp& ip) {
    if (ip.version == 4) return FromIpv4(ip.bytes.data());
    if (ip.version == 6) return FromIpv6(ip.bytes.data());
    return std::nullopt;
}

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    text = Trimmed(text);
    // kLongestIpText counts the terminating zero, so an address has at most 45 characters.
    if (text.empty() || text.size() >= kLongestIpText) return std::nullopt;
    return FromSystemIp(ReadIpText(std::string(text)));
}

std::optional<IpAddress> IpAddress::FromSocketAddress(const sockaddr* socket_address) {
    return FromSystemIp(IpOfSocketAddress(socket_address));
}

std::string IpAddress::Text() const {
    SystemIp ip;
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin())) {
        ip.version = 4;
        std::copy(bytes.begin() + 12, bytes.end(), ip.bytes.begin());
    } else {
        ip.version = 6;
        ip.bytes = bytes;
    }
    return IpText(ip);
}

std::string IpAddress::ClientKey(unsigned ipv6_prefix) const {
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin()) ||
        ipv6_prefix >= 128) {
        return Text();
    }
    IpAddress network = *this;
    // Clears the host bits, counted from the highest bit of byte 0: a prefix of 60 starts in byte
    // 7 with the mask 0xF7 and runs to the end of byte 15.
    for (unsigned bit = ipv6_prefix; bit < 128; ++bit) {
        network.bytes[bit / 8] &= static_cast<unsigned char>(~(0x80u >> (bit % 8)));
    }
    return network.Text() + "/" + std::to_string(ipv6_prefix);
}

std::string ClientKeyOf(std::string_view address, unsigned ipv6_prefix) {
    const auto parsed = IpAddress::Parse(address);
    return parsed ? parsed->ClientKey(ipv6_prefix) : std::string(address);
}

TrustedProxies TrustedProxies::Parse(std::string_view list) {
    TrustedProxies trusted;
    std::size_t start = 0;
    // With <=, an empty list or a trailing comma still yields an empty part, which is refused;
    // after the last part start is size + 1 and the loop ends.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view part = list.substr(start, comma - start);
        const auto address = IpAddress::Parse(part);
        if (!address) {
            throw std::invalid_argument(
                "--trusted-proxy takes IPv4 or IPv6 addresses joined by "
                "\",\", not \"" +
                std::string(part) + "\"");
        }
        trusted.addresses_.push_back(*address);
        start = comma + 1;
    }
    return trusted;
}

bool TrustedProxies::Contains(const IpAddress& address) const {
    return std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end();
}

std::string ForwardedClient(const IpAddress& peer, std::string_view forwarded_for,
                            std::string_view real_ip, const TrustedProxies& trusted) {
    if (!trusted.Contains(peer)) return peer.Text();
    if (!Trimmed(forwarded_for).empty()) {
        // Right to left: each hop a trusted proxy vouches for; the first one that is not a
        // trusted proxy is the client. A part that is no address ends the walk, as no trusted
        // proxy writes one.
        std::size_t end = forwarded_for.size();
        while (true) {
            // With end at 0, as after a leading comma, end - 1 would wrap and rfind would find the
            // same comma again; the guard leaves an empty hop, so the peer is returned.
            const std::size_t comma =
                end == 0 ? std::string_view::npos : forwarded_for.rfind(',', end - 1);
            const std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
            const auto hop = IpAddress::Parse(forwarded_for.substr(start, end - start));
            if (!hop) return peer.Text();
            if (!trusted.Contains(*hop) || comma == std::string_view::npos) return hop->Text();
            end = comma;
        }
    }
    // Reached only with a blank X-Forwarded-For; an unreadable hop has already returned the peer.
    if (const auto real = IpAddress::Parse(real_ip)) return real->Text();
    return peer.Text();
}

}  // namespace zentavir::balancer
