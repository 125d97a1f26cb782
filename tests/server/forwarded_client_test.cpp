// The client address behind a trusted proxy: taken from the forwarding headers only when the
// connection comes from a proxy the operator named, and never as a client writes it.
#include "server/forwarded_client.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentavir::balancer {
namespace {

// Turns a literal of the tests into an address. A mistyped one throws and fails the test, where
// reading an empty optional would be undefined.
IpAddress Address(std::string_view text) {
    const auto address = IpAddress::Parse(text);
    if (!address) throw std::invalid_argument("not an address: " + std::string(text));
    return *address;
}

TEST(IpAddress, ReadsBothFamiliesAndTakesMappedIpv4AsIpv4) {
    EXPECT_EQ(Address("192.0.2.1").Text(), "192.0.2.1");
    EXPECT_EQ(Address(" 2001:db8::1 ").Text(), "2001:db8::1");
    // A socket that serves both families reports an IPv4 peer in the mapped form, so the two
    // spellings must compare equal.
    EXPECT_EQ(Address("::ffff:10.0.0.1"), Address("10.0.0.1"));
    EXPECT_EQ(Address("2001:DB8:0::1"), Address("2001:db8::1"));
    // Spaces around an address are accepted, as above, but not text after it, a port, brackets or
    // a zone such as "%lo".
    for (const char* bad : {"", " ", "192.0.2", "192.0.2.1:80", "[::1]", "unknown", "1.2.3.4 5",
                            "256.0.0.1", "::1%lo"}) {
        EXPECT_FALSE(IpAddress::Parse(bad)) << bad;
    }
}

// Fairness and limits go by client: an IPv4 address, or the IPv6 network of the prefix (a host
// is given a whole /64 and may take any address in it).
TEST(IpAddress, ItsClientIsTheAddressOrItsIpv6Network) {
    struct Case {
        const char* address;
        unsigned prefix;
        const char* client;
    };
    // A prefix of 64 keeps the first four groups, so ::1 and ffff:ffff:ffff:ffff under
    // 2001:db8:1:2 share a key. With 65 one more bit counts, the top bit of 8000, and it stays in
    // the key. The prefix does not touch IPv4, and 128 gives the bare address with no suffix.
    const Case cases[] = {
        {"192.0.2.1", 64, "192.0.2.1"},
        {"::ffff:192.0.2.1", 64, "192.0.2.1"},
        {"2001:db8:1:2::1", 64, "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", 64, "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", 64, "2001:db8:1:3::/64"},
        {"2001:db8:1:2:8000::1", 65, "2001:db8:1:2:8000::/65"},
        {"2001:db8:1:2::1", 48, "2001:db8:1::/48"},
        {"2001:db8:1:2::1", 128, "2001:db8:1:2::1"},
        {"::1", 64, "::/64"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Address(c.address).ClientKey(c.prefix), c.client) << c.address << "/" << c.prefix;
        // The same key must come from the text form as from a parsed address.
        EXPECT_EQ(ClientKeyOf(c.address, c.prefix), c.client) << c.address;
    }
    // Text that is no address comes back unchanged.
    EXPECT_EQ(ClientKeyOf("-", 64), "-");
}

TEST(TrustedProxies, ReadsAListAndRefusesAnythingElse) {
    const TrustedProxies trusted = TrustedProxies::Parse("127.0.0.1,::1, 10.0.0.2");
    EXPECT_TRUE(trusted.Contains(Address("127.0.0.1")));
    EXPECT_TRUE(trusted.Contains(Address("::1")));
    EXPECT_TRUE(trusted.Contains(Address("10.0.0.2")));
    EXPECT_FALSE(trusted.Contains(Address("10.0.0.3")));
    // An empty set comes from the default constructor only; parsing an empty string is an error,
    // as the next rows show.
    EXPECT_TRUE(TrustedProxies().Empty());
    // One bad part refuses the whole list. Host names and network ranges are not taken, nor are
    // empty parts between or around commas.
    for (const char* bad :
         {"", "127.0.0.1,", ",127.0.0.1", "127.0.0.1,,::1", "proxy.example", "10.0.0.0/8"}) {
        EXPECT_THROW(TrustedProxies::Parse(bad), std::invalid_argument) << bad;
    }
    try {
        TrustedProxies::Parse("127.0.0.1,localhost");
        ADD_FAILURE() << "a host name was taken";
    } catch (const std::invalid_argument& e) {
        // Only the part at fault is quoted, not the whole list.
        EXPECT_STREQ(e.what(),
                     "--trusted-proxy takes IPv4 or IPv6 addresses joined by \",\", not "
                     "\"localhost\"");
    }
}

// The walk starts at the peer and goes through X-Forwarded-For from right to left, as long as the
// hop just passed is a trusted proxy. The first address that is not trusted is the client.
TEST(ForwardedClient, BelievesOnlyTrustedProxiesAndOnlyWhatTheyAppended) {
    const TrustedProxies trusted = TrustedProxies::Parse("127.0.0.1,10.0.0.2");
    struct Case {
        const char* why;
        const char* peer;
        const char* forwarded_for;
        const char* real_ip;
        const char* client;
    };
    const Case cases[] = {
        {"a client's own headers count for nothing", "203.0.113.9", "198.51.100.1", "198.51.100.2",
         "203.0.113.9"},
        {"the proxy's hop", "127.0.0.1", "198.51.100.1", "", "198.51.100.1"},
        {"what a client wrote stands left of what the proxy appended", "127.0.0.1",
         "6.6.6.6, 198.51.100.1", "", "198.51.100.1"},
        {"a chain of trusted proxies is walked", "127.0.0.1", "6.6.6.6,198.51.100.1,10.0.0.2", "",
         "198.51.100.1"},
        {"a client cannot pass as a trusted proxy to go further left", "127.0.0.1",
         "6.6.6.6, 127.0.0.1, 198.51.100.1", "", "198.51.100.1"},
        {"every hop trusted: the leftmost", "127.0.0.1", "10.0.0.2, 127.0.0.1", "", "10.0.0.2"},
        {"a part that is no address ends the walk at the peer", "127.0.0.1", "198.51.100.1, junk",
         "", "127.0.0.1"},
        {"an empty part too", "127.0.0.1", "198.51.100.1,", "", "127.0.0.1"},
        {"a leading comma too", "127.0.0.1", ",10.0.0.2", "", "127.0.0.1"},
        {"X-Real-IP when there is no X-Forwarded-For", "127.0.0.1", "", "198.51.100.7",
         "198.51.100.7"},
        {"X-Forwarded-For goes first", "127.0.0.1", "198.51.100.1", "198.51.100.7", "198.51.100.1"},
        {"an X-Real-IP that is no address", "127.0.0.1", "", "localhost", "127.0.0.1"},
        {"no headers: the proxy itself", "10.0.0.2", "", "", "10.0.0.2"},
        {"IPv6 clients", "::ffff:127.0.0.1", "2001:db8::7", "", "2001:db8::7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForwardedClient(Address(c.peer), c.forwarded_for, c.real_ip, trusted), c.client)
            << c.why;
    }
    EXPECT_EQ(ForwardedClient(Address("127.0.0.1"), "198.51.100.1", "198.51.100.7", {}),
              "127.0.0.1")
        << "no trusted proxy named: the headers are never read";
}

}  // namespace
}  // namespace zentavir::balancer
