// zentavir-service under abuse, over real HTTP: a crowd of idle connections, requests that never
// end or are far too large, and reactions at and past every limit of the reader. The service must
// keep answering everyone else, stop reading what it will not take, and hold its memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "balancer/reaction/read_reaction.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"
#include "tests/support/query_encoding.h"

namespace zentavir::balancer {
namespace {

constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
// What the service may let into its socket before it stops reading: its 64 KB per connection
// plus what the kernel buffers on both ends of a loopback connection, with room.
constexpr std::uint64_t kMostTaken = 64 << 20;
// How far the service's resident memory may grow over the whole suite. Under AddressSanitizer
// freed memory waits in a quarantine of up to 256 MB, so growth says nothing there; its leak
// checker does that job instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemorySays = false;
#else
constexpr bool kResidentMemorySays = true;
#endif
constexpr long kMostResidentGrowthKib = 32 * 1024;

long ResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    long kib = -1;
    while (status >> field) {
        if (field == "VmRSS:") status >> kib;
    }
    return kib;
}

// One service for the suite, so that what one abuse leaves behind meets the next.
class ServiceAbuseTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        service_ = std::make_unique<ServiceProcess>();
        start_kib_ = ResidentKib(service_->pid());
    }
    static void TearDownTestSuite() { service_.reset(); }

    void TearDown() override {
        // Whatever came before, an ordinary request is answered, and memory stays put.
        EXPECT_EQ(ThroughTheTool(Get(port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O").body),
                  "2H2+O2=2H2O");
        if (kResidentMemorySays) {
            EXPECT_LT(ResidentKib(service_->pid()) - start_kib_, kMostResidentGrowthKib);
        }
    }

    static unsigned port() { return service_->port(); }

    static std::unique_ptr<ServiceProcess> service_;
    static long start_kib_;
};

std::unique_ptr<ServiceProcess> ServiceAbuseTest::service_;
long ServiceAbuseTest::start_kib_ = 0;

TEST_F(ServiceAbuseTest, AnswersWhileAHundredConnectionsIdle) {
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port()));
        // Half say nothing at all, half start a request and stop.
        if (i % 2 == 1) idle.back()->Send("GET /balance.php?reaction=H2+%2B+O");
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ThroughTheTool(Get(port(), "/balance.php?reaction=Fe+%2B+O2+%3D+Fe2O3").body),
                  "4Fe+3O2=2Fe2O3");
    }
    // They were served beside the crowd, not after it had been sent away.
    EXPECT_FALSE(idle.front()->ClosedWithin(0));
    EXPECT_FALSE(idle.back()->ClosedWithin(0));
}

struct Oversized {
    const char* name;
    std::string head;
    std::string filler;  ///< sent again and again after the head, up to a gigabyte
    int status;          ///< what the service answers before it closes the connection
};

void PrintTo(const Oversized& request, std::ostream* out) { *out << request.name; }

class OversizedRequestTest : public ServiceAbuseTest,
                             public testing::WithParamInterface<Oversized> {};

TEST_P(OversizedRequestTest, IsRefusedWithoutBeingReadToItsEnd) {
    RawConnection connection(port());
    const std::uint64_t taken =
        connection.SendRepeated(GetParam().head, GetParam().filler, kGigabyte);
    EXPECT_LT(taken, kMostTaken);
    const auto answer = connection.Receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, GetParam().status);
    EXPECT_TRUE(connection.ClosedWithin(20));
}

const std::string kRequestEnd = " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kFiller(64 * 1024, 'a');

INSTANTIATE_TEST_SUITE_P(
    Requests, OversizedRequestTest,
    testing::Values(
        Oversized{"EndlessRequestLine", "GET /balance.php?reaction=", kFiller, 414},
        Oversized{"MegabyteQuery",
                  "GET /balance.php?reaction=" + std::string(1 << 20, 'H') + kRequestEnd + "\r\n",
                  "", 414},
        Oversized{"EndlessHeaderLines", "GET /" + kRequestEnd, "X-Line: more\r\n", 431},
        Oversized{"EndlessHeaderLine", "GET /" + kRequestEnd + "X-Long: ", kFiller, 431},
        // A GET has no use for a body; one that would go on for ever is refused unread.
        Oversized{
            "EndlessBodyOnGet",
            "GET /balance.php?reaction=H2" + kRequestEnd + "Content-Length: 1000000000000\r\n\r\n",
            kFiller, 413},
        Oversized{"EndlessChunkedBodyOnGet",
                  "GET /" + kRequestEnd + "Transfer-Encoding: chunked\r\n\r\n",
                  "10000\r\n" + kFiller + "\r\n", 413},
        Oversized{"EndlessBodyOnPost",
                  "POST /balance.php" + kRequestEnd + "Content-Length: 1000000000000\r\n\r\n",
                  kFiller, 405}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceAbuseTest, ReadsAShortBodyOnGetAndKeepsTheConnection) {
    RawConnection connection(port());
    connection.Send("GET /balance.php?reaction=C+%2B+O2+%3D+CO2" + kRequestEnd +
                    "Content-Length: 5\r\n\r\nhello");
    connection.Send("GET /" + kRequestEnd + "\r\n");
    const auto first = connection.Receive();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(ThroughTheTool(first->body), "C+O2=CO2");
    const auto second = connection.Receive();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->status, 200);
}

struct AtTheLimit {
    const char* name;
    std::string reaction;  ///< as the service reads it
    std::string shown;     ///< what the tool shows, or "Fail: " and the start of the reason
};

void PrintTo(const AtTheLimit& row, std::ostream* out) { *out << row.name; }

class LimitTest : public ServiceAbuseTest, public testing::WithParamInterface<AtTheLimit> {};

TEST_P(LimitTest, IsBalancedOrRefusedWithItsReason) {
    const HttpAnswer answer =
        Get(port(), "/balance.php?reaction=" + support::PercentEncoded(GetParam().reaction));
    EXPECT_EQ(answer.status, 200);
    const std::string& shown = GetParam().shown;
    if (!shown.starts_with("Fail: ")) {
        EXPECT_EQ(ThroughTheTool(answer.body), shown);
        return;
    }
    EXPECT_EQ(ThroughTheTool(answer.body), "Fail");
    EXPECT_NE(answer.body.find(shown.substr(6)), std::string::npos) << answer.body;
}

std::string Padded(const std::string& reaction, std::size_t length) {
    return reaction + std::string(length - reaction.size(), ' ');
}

std::string Species(const std::string& formula, std::size_t count) {
    std::string side = formula;
    for (std::size_t i = 1; i < count; ++i) side += "+" + formula;
    return side;
}

std::string Nested(std::size_t depth, const std::string& count = "") {
    std::string formula = "H";
    for (std::size_t i = 0; i < depth; ++i) formula = "(" + formula + ")" + count;
    return formula;
}

// The left side H2+H4+...+H(2n): n different species, each once (a species written twice is
// counted once, so repeats would not reach the bound).
std::string DifferentHydrogens(std::size_t n) {
    std::string side;
    for (std::size_t k = 1; k <= n; ++k) side += (k > 1 ? "+H" : "H") + std::to_string(2 * k);
    return side;
}

// The most species the reader takes balance in 249 ways: a search in an optimised build, more
// than a request's default budget under the sanitizers. The reader's bound is what this shows,
// so its service gives the search room.
TEST(MostSpecies, AreReadAndBalancedWhereTheBudgetAllows) {
    const ServiceProcess roomy({"--request-budget", "30000"});
    const std::size_t n = kMaxSpecies - 1;
    const std::string reaction = DifferentHydrogens(n) + "=H";
    const HttpAnswer answer =
        Get(roomy.port(), "/balance.php?reaction=" + support::PercentEncoded(reaction));
    EXPECT_EQ(answer.status, 200);
    // Each H(2k) once: 2 + 4 + ... + 2n atoms of H on the right.
    EXPECT_EQ(ThroughTheTool(answer.body),
              DifferentHydrogens(n) + "=" + std::to_string(n * (n + 1)) + "H");
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, LimitTest,
    testing::Values(
        AtTheLimit{"LongestReaction", Padded("H2+O2=H2O", kMaxReactionBytes), "2H2+O2=2H2O"},
        AtTheLimit{"ReactionTooLong", Padded("H2+O2=H2O", kMaxReactionBytes + 1),
                   "Fail: реакция длиной 4097 байт; читается не больше 4096"},
        AtTheLimit{"TooManySpecies", Species("H2", kMaxSpecies) + "=H2",
                   "Fail: в реакции больше 250 веществ"},
        AtTheLimit{"LargestCount", "H1000000000=H2", "H1000000000=500000000H2"},
        AtTheLimit{"CountTooLarge", "H1000000001=H2", "Fail: число 1000000001"},
        AtTheLimit{"CountOfFortyDigits", "H" + std::string(40, '9') + "=H2",
                   "Fail: число 9999999999"},
        AtTheLimit{"DeepestNesting", Nested(kMaxNesting) + "=H", Nested(kMaxNesting) + "=H"},
        AtTheLimit{"NestedTooDeep", Nested(kMaxNesting + 1) + "=H",
                   "Fail: группы вложены глубже 32 уровней"},
        AtTheLimit{"NestedTwoThousandDeep", Nested(2000) + "=H",
                   "Fail: группы вложены глубже 32 уровней"},
        AtTheLimit{"OpenedTwoThousandTimes", std::string(2000, '(') + "H=H",
                   "Fail: группы вложены глубже 32 уровней"},
        // Every level multiplies: a count of 10^288 hydrogen atoms, balanced exactly.
        AtTheLimit{"HugeCountsNested", Nested(kMaxNesting, "1000000000") + "=H2",
                   Nested(kMaxNesting, "1000000000") + "=5" + std::string(287, '0') + "H2"},
        // Two independent ways with counts past 64 bits: the smallest balance, found exactly.
        AtTheLimit{"HugeCountsManyWays", "H999999999+O900000400O9=HO99999999+O90000040O",
                   "H999999999+115534353O900000400O9=999999999HO99999999+44232936O90000040O"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavir::balancer
