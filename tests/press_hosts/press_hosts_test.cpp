/*
 * Runs whole button presses against real sockets to check which hosts PressHosts hands out. With
 * neither variable set it runs a service of its own, reached over loopback until the object is
 * destroyed; with either one set it only passes the given hosts on. The environment is shared by
 * the whole process, so the fixture clears both variables around each test.
 */
#include "app/press_hosts/press_hosts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "client/http_client.h"
#include "command/balance_command.h"
#include "command/memory_box.h"
#include "text/code_page.h"

#include "tests/loopback/loopback_socket.h"
#include "tests/support/environment.h"

namespace zentavir {
namespace {

// True when something accepts connections at `host` ("127.0.0.1:PORT").
bool Accepts(const std::string& host) {
    EXPECT_TRUE(host.starts_with("127.0.0.1:")) << host;
    return loopback::AcceptsConnections(
        static_cast<std::uint16_t>(std::stoi(host.substr(host.find(':') + 1))));
}

// One press of the button through `hosts`, as the window and zentavir-cli make it: the result
// box afterwards.
std::string Press(PressHosts& hosts, const std::string& reaction) {
    // The boxes and the HTTP client are new for each press, so only `hosts` carries anything from
    // one press to the next.
    MemoryBox Edit1(reaction);
    MemoryBox Memo1;
    MemoryBox Memo2(Text("Wait..."));
    HttpClient IdHTTP1;
    RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1, hosts.ForPress());
    return TextToUtf8(Memo1.GetText());
}

// Both variables are removed before a test as well as after it, so values set in the shell that
// runs the tests cannot decide the outcome.
class PressHostsTest : public testing::Test {
  protected:
    void SetUp() override { TearDown(); }
    void TearDown() override {
        support::RemoveVariable("ZENTAVIR_BALANCE_HOST");
        support::RemoveVariable("ZENTAVIR_HOME_HOST");
    }
};

TEST_F(PressHostsTest, WithoutVariablesPressesGoToTheServiceInsideOverRealHttp) {
    support::SetVariable("ZENTAVIR_HOME_HOST", "");  // empty counts as not set
    PressHosts hosts = PressHosts::FromEnvironment();
    ASSERT_TRUE(hosts.Embedded());
    EXPECT_EQ(Press(hosts, "KNO3+S+C=K2S+N2+CO2"), "2KNO3+S+3C=K2S+N2+3CO2");
    EXPECT_EQ(Press(hosts, "K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO"),
              "K4Fe(CN)6+6H2SO4+6H2O=2K2SO4+FeSO4+3(NH4)2SO4+6CO");

    // Kept to compare with a later call: the same address must come back, and both kinds of visit
    // must go to the one service.
    const ServiceHosts first = hosts.ForPress();
    EXPECT_EQ(first.balance, first.home);
    EXPECT_TRUE(first.balance.starts_with("127.0.0.1:"));
    EXPECT_NE(first.balance, "127.0.0.1:8731") << "a port the system picks, not the lab's";
    // Started once, for the life of the object.
    EXPECT_EQ(hosts.ForPress().balance, first.balance);
    EXPECT_TRUE(Accepts(std::string(first.balance)));
}

TEST_F(PressHostsTest, TheServiceStopsWithTheObject) {
    // Declared outside the block because the address is still needed once the object that gave it
    // is gone.
    std::string host;
    {
        PressHosts hosts(EmbeddedServiceOptions());
        host = std::string(hosts.ForPress().balance);
        // Without this check a service that had never listened would also pass the last line.
        ASSERT_TRUE(Accepts(host));
    }
    EXPECT_FALSE(Accepts(host));
}

TEST_F(PressHostsTest, TwoToolsEachRunTheirOwn) {
    PressHosts one(EmbeddedServiceOptions());
    // Both objects are alive at once, so equal addresses would mean that they share a service.
    PressHosts two(EmbeddedServiceOptions());
    EXPECT_NE(one.ForPress().balance, two.ForPress().balance);
}

TEST_F(PressHostsTest, EitherVariableSetStartsNothing) {
    struct Case {
        const char* balance;
        const char* home;
        const char* expected_balance;
        const char* expected_home;
    };
    // One variable names the host of both: a zentavir-service answers the home visit too.
    for (const Case& c : {Case{"192.0.2.7:80", nullptr, "192.0.2.7:80", "192.0.2.7:80"},
                          Case{nullptr, "192.0.2.8", "192.0.2.8", "192.0.2.8"},
                          Case{"[::1]:9", "localhost:10", "[::1]:9", "localhost:10"}}) {
        // Clears what the row before has set. Otherwise the balance host of the first row would
        // still be there in the second, which sets only the home host.
        TearDown();
        if (c.balance) support::SetVariable("ZENTAVIR_BALANCE_HOST", c.balance);
        if (c.home) support::SetVariable("ZENTAVIR_HOME_HOST", c.home);
        PressHosts hosts = PressHosts::FromEnvironment();
        EXPECT_FALSE(hosts.Embedded());
        const ServiceHosts given = hosts.ForPress();
        EXPECT_EQ(given.balance, c.expected_balance);
        EXPECT_EQ(given.home, c.expected_home);
    }
}

TEST_F(PressHostsTest, ABrokenVariableIsRefusedByName) {
    support::SetVariable("ZENTAVIR_BALANCE_HOST", "host/balance.php?x=");
    // Caught by hand, not with EXPECT_THROW, because the text is checked too: it must name the
    // variable the user has to correct.
    try {
        PressHosts::FromEnvironment();
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("ZENTAVIR_BALANCE_HOST"), std::string::npos);
    }
}

TEST_F(PressHostsTest, AServiceThatCannotStartSaysSoEachTime) {
    balancer::ServiceOptions options = EmbeddedServiceOptions();
    options.bind = "192.0.2.1";  // an address of no machine here: listening on it fails
    // Construction succeeds even with this address; the failure shows only when a press asks for
    // the hosts.
    PressHosts hosts(options);
    ASSERT_TRUE(hosts.Embedded());
    // The second attempt shows that a failed start is reported again, and that no unusable host is
    // handed out after the first error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            hosts.ForPress();
            ADD_FAILURE() << "started on an address that is not this machine's";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // The message has to tell what failed, on which address, and which variable lets the
            // user choose another host.
            EXPECT_NE(message.find("balancing service inside Zentavir could not start"),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find("192.0.2.1"), std::string::npos) << message;
            EXPECT_NE(message.find("ZENTAVIR_BALANCE_HOST"), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace zentavir
