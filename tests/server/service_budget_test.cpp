// Every request's work within one budget of processor time, run in the test's own process over
// real HTTP: work that does not fit in a short slice on the thread that took the request moves to
// the search pool, whatever made it costly (a search, a charged species' explanation, hint texts
// tried for a refusal), and the threads that take requests stay free for everyone else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "server/balance_http_service.h"
#include "tests/harness/metrics_sample.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"
#include "tests/support/query_encoding.h"

namespace zentavir::balancer {
namespace {

std::string Request(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

std::string Counter(unsigned port, const std::string& series) {
    const std::string value = SampleValue(Get(port, "/metrics").body, series);
    return value == "absent" ? "0" : value;
}

// Asks /metrics (at most 20 s) until `series` reads at least `least`.
bool ReachesAtLeast(unsigned port, const std::string& series, long least) {
    for (int i = 0; i < 400; ++i) {
        if (std::stol(Counter(port, series)) >= least) return true;
        usleep(50'000);
    }
    return false;
}

// `species` species in a chain over one element more (species j holds elements j and j + 1), so
// that only zeros balance it: refused after an elimination on large numbers. The first eight
// carry a count 10, 20, ..., whose 0 made an O is a text to try for a hint, each an elimination
// as costly.
std::string HintTexts(int species) {
    static const char* const kSymbols[] = {
        "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si",
        "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni",
        "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo"};
    std::string text;
    for (int j = 0; j < species; ++j) {
        if (j > 0) text += j == species / 2 ? "=" : "+";
        std::string large = "123456789";
        std::rotate(large.begin(), large.begin() + j % 9, large.end());
        text += std::string(kSymbols[j]) + (j < 8 ? std::to_string(10 * (j + 1)) : large) +
                kSymbols[j + 1] + large;
    }
    return text;
}

struct CostlyCase {
    const char* name;
    std::string reaction;
    bool runs_to_the_budget;  ///< still at work in the pool when the ordinary request comes
};

void PrintTo(const CostlyCase& row, std::ostream* out) { *out << row.name; }

// One thread takes requests, so that a request that held it would hold everyone up.
ServiceOptions OneThreadOfEach() {
    ServiceOptions options;
    options.port = 0;
    options.log = false;
    options.search_threads = 1;
    return options;
}

class CostlyRequestTest : public testing::TestWithParam<CostlyCase> {};

TEST_P(CostlyRequestTest, MovesToThePoolAndLeavesTheOthersTheirAnswers) {
    const BalanceHttpService service(OneThreadOfEach());
    const std::string target =
        "/balance.php?reaction=" + support::PercentEncoded(GetParam().reaction);
    std::vector<std::unique_ptr<RawConnection>> costly;
    for (int i = 0; i < 4; ++i) {
        costly.push_back(std::make_unique<RawConnection>(service.Port(), "127.0.0.2"));
        costly.back()->Send(Request(target));
    }
    // Each one ran past its slice and went on in the pool.
    ASSERT_TRUE(ReachesAtLeast(service.Port(),
                               R"(zentavir_quick_work_moved_total{route="/balance.php"})", 4));
    const HttpAnswer ordinary = Get(service.Port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O");
    EXPECT_EQ(ThroughTheTool(ordinary.body), "2H2+O2=2H2O");
    if (GetParam().runs_to_the_budget) {
        EXPECT_GT(service.Searches().running + service.Searches().queued, 0u)
            << "answered only after the costly ones were done";
    }
    for (const auto& connection : costly) {
        const auto answer = connection->Receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(ThroughTheTool(answer->body), "Fail");
    }
}

INSTANTIATE_TEST_SUITE_P(Costly, CostlyRequestTest,
                         testing::Values(
                             // Many ways with odd counts: the search runs to the end of the budget.
                             CostlyCase{"ASearch", "H99999+O900009+O900000001O9=HOO", true},
                             // One way with the charge row, but refused; its reason balances the
                             // atoms alone, which have many ways with odd counts.
                             CostlyCase{"AChargedSpeciesExplained",
                                        "H99999{+}+O900009+O900000001O9=HOO{+}", true},
                             // Refused after an elimination on large numbers; eight texts with a 0
                             // made O are each balanced in turn for a hint.
                             CostlyCase{"HintTexts", HintTexts(40), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The metrics tell how much processor time the work of each route took, and what moved.
TEST(ServiceBudget, MetricsShowTheWorkOfEachRoute) {
    const BalanceHttpService service(OneThreadOfEach());
    const unsigned port = service.Port();
    EXPECT_EQ(Get(port, "/balance.php?reaction=H2+%2B+O2+%3D+H2O").status, 200);
    EXPECT_EQ(Get(port, "/api/v1/balance?reaction=H2+%2B+O2+%3D+H2O").status, 200);
    EXPECT_EQ(Get(port, "/?reaction=H99999+%2B+O900009+%2B+O900000001O9+%3D+HOO").status, 200);
    EXPECT_EQ(Get(port, "/style.css").status, 200);
    const std::string text = Get(port, "/metrics").body;
    for (const char* route : {"/balance.php", "/api/v1/balance", "/"}) {
        EXPECT_EQ(
            SampleValue(text, std::string("zentavir_request_processor_seconds_count{route=\"") +
                                  route + "\"}"),
            "1")
            << route;
    }
    // Fixed files are no work of the balancer's.
    EXPECT_EQ(SampleValue(text, R"(zentavir_request_processor_seconds_count{route="/style.css"})"),
              "absent");
    // Only the search moved, and its time is the budget's, give or take the page.
    EXPECT_EQ(SampleValue(text, R"(zentavir_quick_work_moved_total{route="/"})"), "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_quick_work_moved_total{route="/balance.php"})"),
              "absent");
    EXPECT_EQ(
        SampleValue(text, R"(zentavir_request_processor_seconds_bucket{route="/",le="0.25"})"),
        "0");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="search_time_exceeded"})"), "1");
}

// With no slice on the thread that takes a request, every reaction waits for its turn on the
// pool, even the quickest.
TEST(ServiceBudget, AQuickBudgetOfNothingSendsEveryReactionToThePool) {
    ServiceOptions options = OneThreadOfEach();
    options.quick_budget = 0;
    const BalanceHttpService service(options);
    RawConnection search(service.Port(), "127.0.0.2");
    search.Send(Request("/balance.php?reaction=H99999+%2B+O900009+%2B+O900000001O9+%3D+HOO"));
    for (int i = 0; i < 400 && service.Searches().running == 0; ++i) usleep(50'000);
    ASSERT_EQ(service.Searches().running, 1u);
    RawConnection water(service.Port(), "127.0.0.3");
    water.Send(Request("/balance.php?reaction=H2+%2B+O2+%3D+H2O"));
    for (int i = 0; i < 400 && service.Searches().queued == 0; ++i) usleep(50'000);
    EXPECT_EQ(service.Searches().queued, 1u) << "the quick reaction did not wait its turn";
    // Fixed pages need no work at all: answered meanwhile.
    EXPECT_EQ(Get(service.Port(), "/").status, 200);
    const auto answer = water.Receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(ThroughTheTool(answer->body), "2H2+O2=2H2O");
    EXPECT_TRUE(search.Receive().has_value());
    EXPECT_EQ(SampleValue(Get(service.Port(), "/metrics").body,
                          R"(zentavir_quick_work_moved_total{route="/balance.php"})"),
              "absent");
}

}  // namespace
}  // namespace zentavir::balancer
