#include "server/forwarded_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    text = Trimmed(text);
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    const std::string terminated(text);
    in_addr v4{};
    if (inet_pton(AF_INET, terminated.c_str(), &v4) == 1) return FromIpv4(&v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, terminated.c_str(), &v6) == 1) return FromIpv6(&v6);
    return std::nullopt;
}

std::optional<IpAddress> IpAddress::FromSocketAddress(const sockaddr* socket_address) {
    if (socket_address == nullptr) return std::nullopt;
    if (socket_address->sa_family == AF_INET) {
        return FromIpv4(&reinterpret_cast<const sockaddr_in*>(socket_address)->sin_addr);
    }
    if (socket_address->sa_family == AF_INET6) {
        return FromIpv6(&reinterpret_cast<const sockaddr_in6*>(socket_address)->sin6_addr);
    }
    return std::nullopt;
}

std::string IpAddress::Text() const {
    char text[INET6_ADDRSTRLEN] = "";
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin())) {
        inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
    } else {
        inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
    }
    return text;
}

std::string IpAddress::ClientKey(unsigned ipv6_prefix) const {
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), bytes.begin()) ||
        ipv6_prefix >= 128) {
        return Text();
    }
    IpAddress network = *this;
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
            const std::size_t comma =
                end == 0 ? std::string_view::npos : forwarded_for.rfind(',', end - 1);
            const std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
            const auto hop = IpAddress::Parse(forwarded_for.substr(start, end - start));
            if (!hop) return peer.Text();
            if (!trusted.Contains(*hop) || comma == std::string_view::npos) return hop->Text();
            end = comma;
        }
    }
    if (const auto real = IpAddress::Parse(real_ip)) return real->Text();
    return peer.Text();
}

}  // namespace zentavir::balancer
