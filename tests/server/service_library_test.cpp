// The service run inside a test's own process, as a program that links it runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "server/balance_http_service.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"
#include "tests/loopback/loopback_socket.h"

namespace zentavir::balancer {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Runs BalanceHttpService objects within the test process and questions them over loopback. Each
// test builds its options with port 0, so the system picks a free port, and then asks Port() where
// to connect. A service listens from the end of its constructor until its destructor returns, so
// lifetimes alone decide which ports answer, and a failed start shows as an exception from the
// constructor.
bool Connects(unsigned port) {
    return loopback::AcceptsConnections(static_cast<std::uint16_t>(port));
}

ServiceOptions AnyFreePort() {
    ServiceOptions options;
    options.port = 0;
    return options;
}

TEST(ServiceLibrary, AnswersOnTheFreePortItPickedUntilItGoes) {
    std::optional<BalanceHttpService> service(std::in_place, AnyFreePort());
    const unsigned port = service->Port();
    ASSERT_NE(port, 0u);
    EXPECT_EQ(service->Url(), "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(Get(port, "/").status, 200);
    const HttpAnswer answer = Get(port, "/balance.php?reaction=H2+%2B+O2+%3D+H2O");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(ThroughTheTool(answer.body), "2H2+O2=2H2O");
    // The port must already refuse connections when the destructor returns, because the next line
    // tries it at once.
    service.reset();
    EXPECT_FALSE(Connects(port));
}

TEST(ServiceLibrary, TwoServicesRunSideBySide) {
    const BalanceHttpService first(AnyFreePort());
    const BalanceHttpService second(AnyFreePort());
    EXPECT_NE(first.Port(), second.Port());
    EXPECT_EQ(Get(first.Port(), "/nothing").status, 404);
    EXPECT_EQ(Get(second.Port(), "/").status, 200);
}

TEST(ServiceLibrary, SaysWhyItCannotListen) {
    const BalanceHttpService taken(AnyFreePort());
    ServiceOptions same = AnyFreePort();
    same.port = taken.Port();
    // Captures same by reference, so the change of bind below alters the second start.
    const auto start = [&] { const BalanceHttpService service(same); };
    EXPECT_THAT(start, ThrowsMessage<std::runtime_error>(HasSubstr("cannot listen on 127.0.0.1")));
    // The port is still taken, yet the expected message is about the address form.
    same.bind = "localhost";
    EXPECT_THAT(start, ThrowsMessage<std::runtime_error>(HasSubstr("IPv4 or IPv6 address")));
}

}  // namespace
}  // namespace zentavir::balancer
