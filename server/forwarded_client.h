#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;

namespace zentavir::balancer {

/// An IPv4 or IPv6 address in one comparable form: IPv4 as an IPv4-mapped IPv6 address, so
/// that "127.0.0.1" and "::ffff:127.0.0.1" are the same client.
struct IpAddress {
    std::array<unsigned char, 16> bytes{};

    /// Reads "192.0.2.1" or "2001:db8::1" (surrounding blanks allowed); nothing if it is not an
    /// address.
    static std::optional<IpAddress> Parse(std::string_view text);
    /// The address of an IPv4 or IPv6 socket address; nothing for any other family.
    static std::optional<IpAddress> FromSocketAddress(const sockaddr* address);
    /// "192.0.2.1" for an IPv4 address, "2001:db8::1" otherwise.
    std::string Text() const;
    /// The client this address belongs to, for fairness and limits: an IPv4 address itself, an
    /// IPv6 address's network of `ipv6_prefix` bits ("2001:db8:1:2::/64"), since one host is
    /// given a whole /64 and can pick any address in it.
    std::string ClientKey(unsigned ipv6_prefix) const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

/// The proxies (load balancers) in front of the service whose word on the client's address is
/// taken; from any other peer the forwarding headers are ignored, since a client could write
/// them.
class TrustedProxies {
  public:
    TrustedProxies() = default;
    /// Reads "ADDRESS[,ADDRESS...]". Throws std::invalid_argument naming a part that is not an
    /// IPv4 or IPv6 address.
    static TrustedProxies Parse(std::string_view list);

    bool Contains(const IpAddress& address) const;
    bool Empty() const { return addresses_.empty(); }

  private:
    std::vector<IpAddress> addresses_;
};

/// The client key (IpAddress::ClientKey) of the address written as `address`, or `address` as it
/// stands when it is no address.
std::string ClientKeyOf(std::string_view address, unsigned ipv6_prefix);

/// The address of the client behind a request from `peer` (the connection's other end). Only
/// when `peer` is a trusted proxy: the rightmost address in X-Forwarded-For that is not itself
/// a trusted proxy (the proxies append, so what stands left of it was written by the client),
/// or else X-Real-IP when there is no X-Forwarded-For. Otherwise, or when the header holds no
/// usable address there, the peer. `forwarded_for` and `real_ip` are empty when absent.
std::string ForwardedClient(const IpAddress& peer, std::string_view forwarded_for,
                            std::string_view real_ip, const TrustedProxies& trusted);

}  // namespace zentavir::balancer
