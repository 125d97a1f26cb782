/*
 * Checks which texts count as a host with an optional port, and how ServiceHosts::FromEnvironment
 * picks the balance and home hosts from two environment variables. An unset or empty variable
 * takes the other one's value, and the built-in address serves when neither names a host. The
 * variables belong to the whole process, so the fixture clears them after each test.
 */
#include "client/service_hosts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "client/host_and_port.h"
#include "tests/support/environment.h"

namespace zentavir {
namespace {

TEST(IsHostAndPort, AcceptsHostsAndPorts) {
    // The port may be left out, 65535 is the highest one accepted, and an IPv6 address needs its
    // brackets.
    for (const char* text : {"127.0.0.1:8731", "localhost", "balance.example.org", "a-b_c:80",
                             "host:65535", "[::1]", "[::1]:8080", "[::ffff:127.0.0.1]:1"}) {
        EXPECT_TRUE(IsHostAndPort(text)) << text;
    }
}

// clang-format off
const char* const kNotHosts[] = {
    "", ":80", "::1", "[::1", "[]", "[host]", "h\xC3\xB3st",        // no host
    "host:", "host:0", "host:65536", "host:80a", "host:123456", "host:80:80",  // no port
    "host/x", "host/balance.php?reaction=H2", "host?x", "host#x",  // a path, query, fragment
    "user@host", "user:pw@host", "http://host",                     // more than a host
    "host name", "host\r\nX: y", "host\t", "ho\\st",                // would break the request
};
// clang-format on

TEST(IsHostAndPort, RefusesWhatCouldChangeTheRequest) {
    for (const char* text : kNotHosts) EXPECT_FALSE(IsHostAndPort(text)) << text;
}

class ServiceHostsTest : public testing::Test {
  protected:
    // Without this, a host set by one test would still be in the environment when the next one
    // reads it.
    void TearDown() override {
        support::RemoveVariable("ZENTAVIR_BALANCE_HOST");
        support::RemoveVariable("ZENTAVIR_HOME_HOST");
    }
};

// Leaves one variable unset and the other empty, so both ways of naming no host are covered at
// once.
TEST_F(ServiceHostsTest, BuiltInWithoutVariablesOrWithEmptyOnes) {
    support::RemoveVariable("ZENTAVIR_BALANCE_HOST");
    support::SetVariable("ZENTAVIR_HOME_HOST", "");
    const ServiceHosts hosts = ServiceHosts::FromEnvironment();
    EXPECT_EQ(hosts.balance, "127.0.0.1:8731");
    EXPECT_EQ(hosts.home, "127.0.0.1:8731");
}

TEST_F(ServiceHostsTest, VariablesReplaceTheBuiltInHosts) {
    support::SetVariable("ZENTAVIR_BALANCE_HOST", "balance.example.org");
    support::SetVariable("ZENTAVIR_HOME_HOST", "127.0.0.1:9000");
    const ServiceHosts hosts = ServiceHosts::FromEnvironment();
    EXPECT_EQ(hosts.balance, "balance.example.org");
    EXPECT_EQ(hosts.home, "127.0.0.1:9000");
}

// A class's zentavir-service answers the home visit too: one variable set is enough.
TEST_F(ServiceHostsTest, OneVariableNamesTheHostForBoth) {
    struct Case {
        const char* balance;  ///< nullptr: not set
        const char* home;
    };
    for (const Case& c : {Case{"192.0.2.10:8731", nullptr}, Case{nullptr, "192.0.2.10:8731"},
                          Case{"192.0.2.10:8731", ""}, Case{"", "192.0.2.10:8731"}}) {
        if (c.balance != nullptr) support::SetVariable("ZENTAVIR_BALANCE_HOST", c.balance);
        if (c.home != nullptr) support::SetVariable("ZENTAVIR_HOME_HOST", c.home);
        const ServiceHosts hosts = ServiceHosts::FromEnvironment();
        EXPECT_EQ(hosts.balance, "192.0.2.10:8731");
        EXPECT_EQ(hosts.home, "192.0.2.10:8731");
        // A nullptr in the next case leaves its variable untouched, so the values must be cleared
        // by hand between cases. Otherwise the second case would still see the first one's balance
        // host and pass even if the home variable were ignored.
        TearDown();
    }
}

TEST_F(ServiceHostsTest, RefusesAValueThatIsNoHost) {
    support::SetVariable("ZENTAVIR_HOME_HOST", "evil.example/x?y#");
    // The message must name the variable at fault, since either of the two could hold the bad
    // value.
    EXPECT_THAT(
        [] { ServiceHosts::FromEnvironment(); },
        testing::ThrowsMessage<std::invalid_argument>(testing::HasSubstr("ZENTAVIR_HOME_HOST")));
}

}  // namespace
}  // namespace zentavir
