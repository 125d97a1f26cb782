// The service's metrics: exact while many threads count, written as Prometheus reads them.
#include "server/service_metrics.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "server/metrics_exposition.h"
#include "server/process_figures.h"
#include "tests/harness/metrics_sample.h"

namespace zentavir::balancer {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Checks the counters behind /metrics by reading back the text they produce. Tests feed
// CountRequest and CountBalance, take the text from Exposition, which is handed the momentary
// gauges as arguments, and pick out single samples by their exact name and labels with
// SampleValue. Further tests cover the process figures, the escaping and number format of
// MetricsExposition, and acceptance of the whole text by promtool.
std::size_t Route(std::string_view path) { return ServiceMetrics::RouteOf(path); }

TEST(ServiceMetrics, RoutesAreThePathsTheServiceAnswersAndOneForTheRest) {
    EXPECT_EQ(ServiceMetrics::Routes()[Route("/")], "/");
    EXPECT_EQ(ServiceMetrics::Routes()[Route("/balance.php")], "/balance.php");
    EXPECT_EQ(ServiceMetrics::Routes()[Route("/healthz")], "/healthz");
    EXPECT_EQ(ServiceMetrics::Routes()[Route("/metrics")], "/metrics");
    // Only exact paths have their own route: a trailing slash or a longer path falls to "other".
    // The last one holds a quote and a brace, which would end a label early if the raw path were
    // written. One shared route also keeps clients from adding series by inventing paths.
    for (const char* path : {"/other", "", "other", "/metrics/", "/balance.php/x", "/\"}"}) {
        EXPECT_EQ(ServiceMetrics::Routes()[Route(path)], "other") << path;
    }
}

TEST(ServiceMetrics, CountsExactlyWhileManyThreadsCount) {
    ServiceMetrics metrics;
    constexpr int kThreads = 8;
    constexpr int kEach = 20'000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&metrics, t] {
            for (int i = 0; i < kEach; ++i) {
                metrics.CountRequest(Route("/balance.php"), 200, microseconds(50));
                // Even threads ask for "/" and odd ones for an unknown path, four threads each, so
                // either gets 4 × 20000 = 80000 requests, half of the 160000 that /balance.php
                // gets from all eight.
                metrics.CountRequest(Route(t % 2 == 0 ? "/" : "/nowhere"), t % 2 == 0 ? 200 : 404,
                                     milliseconds(3));
                // One in four is unreadable: 5000 per thread, 40000 in all, against 120000
                // balanced.
                metrics.CountBalance(i % 4 == 0 ? BalanceOutcome::kUnreadable
                                                : BalanceOutcome::kBalanced);
            }
        });
    }
    // The exact totals hold only once all threads have finished, so join before taking the text.
    for (std::thread& thread : threads) thread.join();
    // Searches running, searches queued and open connections, in that order; three different
    // values, so that a mix-up of two gauges shows.
    const std::string text = metrics.Exposition({3, 7, 11});
    const auto total = std::to_string(kThreads * kEach);
    const auto half = std::to_string(kThreads * kEach / 2);
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/balance.php",code="200"})"),
              total);
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/",code="200"})"), half);
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="other",code="404"})"), half);
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/healthz",code="200"})"),
              "absent")
        << "a route and status never answered has no sample";
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="balanced"})"),
              std::to_string(kThreads * kEach * 3 / 4));
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="refused_unreadable"})"),
              std::to_string(kThreads * kEach / 4));
    // Unlike a route and status pair, an outcome that never happened is still written, as 0.
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="search_limit_exceeded"})"),
              "0");
    EXPECT_EQ(SampleValue(text, "zentavir_open_connections"), "11");
    EXPECT_EQ(SampleValue(text, "zentavir_searches_in_flight"), "3");
    EXPECT_EQ(SampleValue(text, "zentavir_searches_queued"), "7");
    // Every request of /balance.php took 50 µs: all of them at 0.0001 s and above, none below.
    EXPECT_EQ(
        SampleValue(
            text,
            R"(zentavir_http_request_duration_seconds_bucket{route="/balance.php",le="5e-05"})"),
        "absent")
        << "no bucket of that bound";
    EXPECT_EQ(
        SampleValue(
            text,
            R"(zentavir_http_request_duration_seconds_bucket{route="/balance.php",le="0.0001"})"),
        total);
    EXPECT_EQ(
        SampleValue(text, R"(zentavir_http_request_duration_seconds_count{route="/balance.php"})"),
        total);
    // 160000 × 50 µs is 8 s. The comparison has no tolerance, so rounding errors piling up in the
    // sum would show.
    EXPECT_EQ(std::stod(SampleValue(
                  text, R"(zentavir_http_request_duration_seconds_sum{route="/balance.php"})")),
              kThreads * kEach * 50e-6);
}

TEST(ServiceMetrics, LatencyBucketsAreCumulativeWithTheBoundInside) {
    ServiceMetrics metrics;
    const std::size_t home = Route("/");
    metrics.CountRequest(home, 200, milliseconds(1));           // exactly a bound: in its bucket
    metrics.CountRequest(home, 200, microseconds(1001));        // just past it: the next
    metrics.CountRequest(home, 200, std::chrono::seconds(11));  // past the last bound: +Inf only
    metrics.CountRequest(home, 503, std::chrono::nanoseconds(-5));  // a clock step back: zero
    const std::string text = metrics.Exposition({});
    // The bound is matched as text, so it must be spelled as the exposition writes it, such as
    // "0.001".
    const auto bucket = [&](const char* le) {
        return SampleValue(
            text, std::string(R"(zentavir_http_request_duration_seconds_bucket{route="/",le=")") +
                      le + "\"}");
    };
    // Only the negative duration, counted as zero, is this short. The 1 ms request joins it at
    // 0.001, the 1001 µs one at 0.0025, and the 11 s one not before +Inf.
    EXPECT_EQ(bucket("0.0001"), "1");
    EXPECT_EQ(bucket("0.0005"), "1");
    EXPECT_EQ(bucket("0.001"), "2");
    EXPECT_EQ(bucket("0.0025"), "3");
    EXPECT_EQ(bucket("10"), "3");
    EXPECT_EQ(bucket("+Inf"), "4");
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_request_duration_seconds_count{route="/"})"), "4");
    // 0.001 + 0.001001 + 11 + 0: the negative duration takes nothing off the sum.
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_request_duration_seconds_sum{route="/"})"),
              "11.002001");
    // The status splits the request counter but not the histogram, whose count of 4 above includes
    // this 503.
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/",code="503"})"), "1");
}

TEST(ServiceMetrics, ShowsTheProcessItRunsIn) {
    const std::string text = ServiceMetrics().Exposition({});
    const double resident = std::stod(SampleValue(text, "process_resident_memory_bytes"));
    // Wide bounds, 1 MiB to 1 GiB, meant for the unit: a figure in pages or KiB would normally
    // fall below the lower one.
    EXPECT_GT(resident, 1 << 20);
    EXPECT_LT(resident, 1 << 30);
    // This test program started a moment ago, and not in the future.
    const double started = std::stod(SampleValue(text, "process_start_time_seconds"));
    const double now = static_cast<double>(std::time(nullptr));
    // std::time drops the fraction of a second, so a start within the current second may read
    // slightly later than now.
    EXPECT_LE(started, now + 1);
    EXPECT_GT(started, now - 600);
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(ResidentMemoryBytes() % page, 0u) << "a whole number of pages";
}

TEST(MetricsExposition, EscapesHelpAndLabelValuesAsTheFormatAsks) {
    MetricsExposition out;
    out.Family("x_total", "counter", "a \\ back\nslash");
    // Label values need the double quote escaped as well as the backslash and the newline. The
    // sample after this one has no labels and is written without braces.
    out.Sample("x_total", {{"a", "q\"uote"}, {"b", "back\\slash\nline"}}, std::uint64_t{2});
    out.Sample("x_total", {}, 0.25);
    EXPECT_EQ(out.Text(),
              "# HELP x_total a \\\\ back\\nslash\n"
              "# TYPE x_total counter\n"
              "x_total{a=\"q\\\"uote\",b=\"back\\\\slash\\nline\"} 2\n"
              "x_total 0.25\n");
    // Numbers take the shorter of plain and exponent form, so 0.0001 stays plain while 0.00005
    // becomes 5e-05. Bucket bounds appear in this form as labels, and a change here would rename
    // those series.
    EXPECT_EQ(MetricNumber(1e-4), "0.0001");
    EXPECT_EQ(MetricNumber(2.5), "2.5");
    EXPECT_EQ(MetricNumber(5e-5), "5e-05");
    EXPECT_EQ(MetricNumber(1e20), "1e+20");
    EXPECT_EQ(MetricNumber(0), "0");
    EXPECT_EQ(MetricNumber(1.0 / 0.0), "+Inf");
}

// promtool, from Debian's prometheus package, reads `text` as Prometheus would scrape it.
TEST(ServiceMetrics, PromtoolAcceptsTheExposition) {
    // The shell's command -v fails when the program is not found; the test is then skipped rather
    // than failed.
    if (system("command -v promtool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "promtool is not installed (scripts/setup installs it)";
    }
    ServiceMetrics metrics;
    // Fills a known route, the shared "other" route and one outcome, so that promtool sees
    // counters and histograms with samples in them.
    metrics.CountRequest(Route("/balance.php"), 200, microseconds(120));
    metrics.CountRequest(Route("/x"), 404, microseconds(20));
    metrics.CountBalance(BalanceOutcome::kSearchLimit);
    const std::string text = metrics.Exposition({1, 0, 1});
    FILE* promtool = popen("promtool check metrics >/dev/null 2>&1", "w");
    ASSERT_NE(promtool, nullptr);
    ASSERT_EQ(fwrite(text.data(), 1, text.size(), promtool), text.size());
    // pclose flushes the buffered text, closes promtool's input so that it sees the end, and waits
    // for it. Its output is discarded, so the exit status is the whole verdict.
    const int status = pclose(promtool);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}

}  // namespace
}  // namespace zentavir::balancer
