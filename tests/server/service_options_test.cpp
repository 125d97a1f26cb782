// zentavir-service's command line: each option read, each bad value refused with a message.
#include "server/service_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "server/forwarded_client.h"

namespace zentavir::balancer {
namespace {

// Lets a test write the command line as a braced list, and lets the exceptions of
// ParseServiceOptions through to the caller. The views point at string literals, which outlive
// both the call and the options.
ServiceOptions Parse(const std::vector<std::string_view>& arguments) {
    return ParseServiceOptions(arguments);
}

TEST(ServiceOptions, DefaultsForOneMachine) {
    const ServiceOptions options = Parse({});
    EXPECT_EQ(options.drain_timeout, 10u);
    EXPECT_TRUE(options.trusted_proxies.Empty());
}

TEST(ServiceOptions, ReadsTheDrainTimeoutAndTheTrustedProxies) {
    // 0 is the lowest drain timeout in range, so it must be taken as a value and not as unset. The
    // proxy list mixes both address families in one argument, split at the comma.
    const ServiceOptions options =
        Parse({"--drain-timeout", "0", "--trusted-proxy", "127.0.0.1,::1", "--port", "0"});
    EXPECT_EQ(options.drain_timeout, 0u);
    EXPECT_TRUE(options.trusted_proxies.Contains(*IpAddress::Parse("::1")));
    EXPECT_TRUE(options.trusted_proxies.Contains(*IpAddress::Parse("127.0.0.1")));
    EXPECT_FALSE(options.trusted_proxies.Contains(*IpAddress::Parse("127.0.0.2")));
}

TEST(ServiceOptions, RefusesBadValuesWithAMessage) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* message;
    };
    // -1 and 3601 lie one step outside each end of 0 to 3600. An option that ends the line lacks a
    // value, while an empty string is a value and is refused as a bad address.
    const Case cases[] = {
        {{"--drain-timeout", "-1"}, "--drain-timeout takes a number from 0 to 3600, not \"-1\""},
        {{"--drain-timeout", "3601"},
         "--drain-timeout takes a number from 0 to 3600, not \"3601\""},
        {{"--drain-timeout"}, "--drain-timeout needs a value"},
        {{"--trusted-proxy", "nginx"},
         "--trusted-proxy takes IPv4 or IPv6 addresses joined by \",\", not \"nginx\""},
        {{"--trusted-proxy", ""},
         "--trusted-proxy takes IPv4 or IPv6 addresses joined by \",\", not \"\""},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.arguments);
            // Reached only when Parse returns. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "taken: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ServiceOptions, UsageNamesTheOperatorsPagesAndOptions) {
    const std::string usage = ServiceUsage();
    for (const char* named : {"/healthz", "/metrics", "--drain-timeout", "--trusted-proxy"}) {
        EXPECT_NE(usage.find(named), std::string::npos) << named;
    }
}

}  // namespace
}  // namespace zentavir::balancer
