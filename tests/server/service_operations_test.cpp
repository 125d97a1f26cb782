// zentavir-service as an operator runs it, over real HTTP on loopback: its health and metrics,
// a stop on SIGTERM that answers every request already sent, and the client address taken from
// a trusted proxy only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/harness/metrics_sample.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"

namespace zentavir::balancer {
namespace {

const std::string kWater = "/balance.php?reaction=H2+%2B+O2+%3D+H2O";
// A reaction that many balances fit, with odd counts: its search runs to the search's bound
// (0.5 s of processor time), so it is still being worked on, or still waiting for its turn on
// the search pool, when the stop comes.
const std::string kLongSearch = "/balance.php?reaction=H99999+%2B+O900009+%2B+O900000001O9+%3D+HOO";

std::string Request(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Waits (at most 20 s) until the service's standard error holds `text`.
bool SaysWithin20s(const ChildProcess& process, const std::string& text) {
    for (int i = 0; i < 400; ++i) {
        if (process.ErrorOutput().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST(ServiceHealth, AnswersOkWhileTakingWork) {
    ServiceProcess service;
    for (const char* method : {"GET", "HEAD"}) {
        RawConnection connection(service.port());
        connection.Send(std::string(method) + " /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto answer = connection.Receive(std::string(method) == "HEAD");
        ASSERT_TRUE(answer) << method;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(HeaderValue(answer->head, "Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(HeaderValue(answer->head, "Cache-Control"), "no-store");
        EXPECT_EQ(answer->body, std::string(method) == "HEAD" ? "" : "ok\n");
    }
}

TEST(ServiceMetricsOverHttp, CountWhatWasAnsweredAndPromtoolReadsThem) {
    ServiceProcess service;
    const unsigned port = service.port();
    EXPECT_EQ(ThroughTheTool(Get(port, kWater).body), "2H2+O2=2H2O");
    EXPECT_EQ(ThroughTheTool(Get(port, kWater).body), "2H2+O2=2H2O");
    EXPECT_EQ(ThroughTheTool(Get(port, "/balance.php?reaction=H2+%2B+O2+%3D+Xy").body), "Fail");
    EXPECT_EQ(ThroughTheTool(Get(port, "/balance.php?reaction=H2+%3D+O2").body), "Fail");
    EXPECT_EQ(Get(port, "/nowhere?x=1").status, 404);
    EXPECT_EQ(Get(port, kLongSearch).status, 200);
    EXPECT_EQ(Get(port, "/healthz").status, 200);
    // The web page and the JSON API count under their own routes, and their balances too; the
    // tool's page refuses what it cannot show.
    EXPECT_EQ(Get(port, "/api/v1/balance?reaction=H2%2BO2%3DH2O").status, 200);
    EXPECT_EQ(Get(port, "/api/v1/balance?reaction=H2%3DO2").status, 422);
    EXPECT_EQ(Get(port, "/api/v1/balance").status, 400);
    EXPECT_EQ(Get(port, "/?reaction=Fe%7B3%2B%7D%2Be%3DFe%7B2%2B%7D").status, 200);
    EXPECT_EQ(Get(port, "/").status, 200);
    EXPECT_EQ(
        ThroughTheTool(Get(port, "/balance.php?reaction=Fe%7B3%2B%7D%2Be%3DFe%7B2%2B%7D").body),
        "Fail");
    // Three connections held open beside the one that asks. The connections closed before may
    // take a moment to be seen closed on the service's side: ask until they are.
    RawConnection held1(port), held2(port), held3(port);
    HttpAnswer metrics;
    for (int i = 0; i < 100; ++i) {
        metrics = Get(port, "/metrics");
        if (SampleValue(metrics.body, "zentavir_open_connections") == "4") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(metrics.status, 200);
    EXPECT_EQ(HeaderValue(metrics.head, "Content-Type"),
              "text/plain; version=0.0.4; charset=utf-8");
    const std::string& text = metrics.body;
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/balance.php",code="200"})"),
              "6");
    EXPECT_EQ(
        SampleValue(text, R"(zentavir_http_requests_total{route="/api/v1/balance",code="200"})"),
        "1");
    EXPECT_EQ(
        SampleValue(text, R"(zentavir_http_requests_total{route="/api/v1/balance",code="422"})"),
        "1");
    EXPECT_EQ(
        SampleValue(text, R"(zentavir_http_requests_total{route="/api/v1/balance",code="400"})"),
        "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/",code="200"})"), "2");
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="other",code="404"})"), "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_http_requests_total{route="/healthz",code="200"})"),
              "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="balanced"})"), "4");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="refused_unreadable"})"), "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="refused_unbalanceable"})"),
              "2");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="refused_charges_for_tool"})"),
              "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="search_time_exceeded"})"), "1");
    EXPECT_EQ(SampleValue(text, R"(zentavir_balances_total{outcome="search_limit_exceeded"})"),
              "0");
    EXPECT_EQ(
        SampleValue(text, R"(zentavir_http_request_duration_seconds_count{route="/balance.php"})"),
        "6");
    EXPECT_EQ(SampleValue(text, "zentavir_open_connections"), "4");
    EXPECT_EQ(SampleValue(text, "zentavir_searches_in_flight"), "0");
    EXPECT_GT(std::stod(SampleValue(text, "process_resident_memory_bytes")), 1 << 20);

    if (system("command -v promtool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "promtool is not installed (scripts/setup installs it)";
    }
    FILE* promtool = popen("promtool check metrics >/dev/null 2>&1", "w");
    ASSERT_NE(promtool, nullptr);
    ASSERT_EQ(fwrite(text.data(), 1, text.size(), promtool), text.size());
    const int status = pclose(promtool);
    EXPECT_TRUE(ExitedWith(status, 0)) << text;
}

TEST(ServiceStop, AnswersEveryRequestSentBeforeSigtermAndExitsZero) {
    // One search at a time: the second search still waits in the pool's queue at the stop.
    ServiceProcess service({"--drain-timeout", "30", "--search-threads", "1"});
    const unsigned port = service.port();
    // Idle between requests: it may still ask, and learns that the service stops.
    RawConnection idle(port);
    idle.Send(Request("/healthz"));
    ASSERT_TRUE(idle.Receive());
    // Searches at work and waiting: two of the tool's, and one of the JSON API's from another
    // address, which keeps its route in the queue; and a request whose head is only half sent.
    RawConnection search1(port);
    RawConnection search2(port);
    RawConnection json_search(port, "127.0.0.3");
    search1.Send(Request(kLongSearch));
    search2.Send(Request(kLongSearch));
    json_search.Send(Request("/api/v1/balance?" + kLongSearch.substr(kLongSearch.find('?') + 1)));
    RawConnection half(port);
    half.Send("GET " + kWater + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");

    ASSERT_EQ(kill(service.pid(), SIGTERM), 0);
    ASSERT_TRUE(SaysWithin20s(service, "stopping on SIGTERM"));
    EXPECT_THROW(RawConnection{port}, std::runtime_error) << "a new connection is refused";

    idle.Send(Request("/healthz"));
    const auto health = idle.Receive();
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_EQ(health->body, "stopping\n");
    EXPECT_EQ(HeaderValue(health->head, "Connection"), "close");

    for (RawConnection* search : {&search1, &search2}) {
        const auto answer = search->Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find("слишком много независимых способов"), std::string::npos);
    }
    const auto json = json_search.Receive();
    ASSERT_TRUE(json);
    EXPECT_EQ(json->status, 422);
    EXPECT_NE(json->body.find("\"too-many-ways\""), std::string::npos) << json->body;
    EXPECT_EQ(HeaderValue(json->head, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(HeaderValue(json->head, "Connection"), "close");
    half.Send("\r\n");
    const auto water = half.Receive();
    ASSERT_TRUE(water);
    EXPECT_EQ(water->status, 200);
    EXPECT_EQ(ThroughTheTool(water->body), "2H2+O2=2H2O");
    EXPECT_EQ(HeaderValue(water->head, "Connection"), "close");

    EXPECT_TRUE(ExitedWith(service.Wait(), 0)) << service.ErrorOutput();
    EXPECT_EQ(service.ErrorOutput().find("--drain-timeout passed"), std::string::npos);
    EXPECT_NE(service.ErrorOutput().find("zentavir-service: stopped"), std::string::npos);
}

TEST(ServiceStop, GivesUpOnWhatDoesNotArriveAfterTheDrainTimeout) {
    ServiceProcess service({"--drain-timeout", "1"});
    RawConnection silent(service.port());  // connected, and never sends a request
    RawConnection idle(service.port());
    idle.Send(Request("/healthz"));
    ASSERT_TRUE(idle.Receive());
    ASSERT_EQ(kill(service.pid(), SIGINT), 0);
    EXPECT_TRUE(ExitedWith(service.Wait(), 0)) << service.ErrorOutput();
    EXPECT_NE(service.ErrorOutput().find("--drain-timeout passed: closing 1 "), std::string::npos)
        << service.ErrorOutput();
    EXPECT_TRUE(silent.ClosedWithin(5));
    EXPECT_TRUE(idle.ClosedWithin(5));
}

// The log line of the request for `target` (the first one that names it), after its time.
std::string LogLineOf(const ChildProcess& service, const std::string& reaction) {
    std::istringstream lines(service.ErrorOutput());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(reaction) != std::string::npos) return line.substr(line.find(' ') + 1);
    }
    return "";
}

TEST(ServiceTrustedProxy, TakesTheForwardedClientOnlyFromTheProxy) {
    ServiceProcess service({"--trusted-proxy", "127.0.0.2"});
    struct Case {
        const char* why;
        const char* source;
        const char* headers;
        const char* reaction;  // told apart in the log by the reaction
        const char* logged;
    };
    const Case cases[] = {
        {"from the proxy: the address it appended", "127.0.0.2",
         "X-Forwarded-For: 6.6.6.6, 198.51.100.1\r\n", "Fe", "198.51.100.1 "},
        {"from the proxy: X-Real-IP", "127.0.0.2", "X-Real-IP: 198.51.100.2\r\n", "Cu",
         "198.51.100.2 "},
        {"two header lines are one list", "127.0.0.2",
         "X-Forwarded-For: 6.6.6.6\r\nX-Forwarded-For: 198.51.100.3\r\n", "Zn", "198.51.100.3 "},
        {"from anyone else: the peer, whatever it writes", "127.0.0.3",
         "X-Forwarded-For: 198.51.100.4\r\nX-Real-IP: 198.51.100.4\r\n", "Ag", "127.0.0.3 "},
    };
    for (const Case& c : cases) {
        RawConnection connection(service.port(), c.source);
        connection.Send("GET /balance.php?reaction=" + std::string(c.reaction) +
                        "+%2B+O2+%3D+Xx HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.headers + "\r\n");
        ASSERT_TRUE(connection.Receive()) << c.why;
    }
    service.Stop(SIGTERM);
    for (const Case& c : cases) {
        EXPECT_TRUE(
            LogLineOf(service, std::string("reaction=\"") + c.reaction).starts_with(c.logged))
            << c.why << ": " << LogLineOf(service, c.reaction);
    }
}

// Asks /metrics (at most 20 s) until the gauge `name` reads `value`.
bool GaugeReaches(unsigned port, const std::string& name, const std::string& value) {
    for (int i = 0; i < 400; ++i) {
        if (SampleValue(Get(port, "/metrics").body, name) == value) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(ServiceTrustedProxy, ClientsBehindTheProxyTakeTheirOwnTurnsOnTheSearchPool) {
    ServiceProcess service({"--trusted-proxy", "127.0.0.2", "--search-threads", "1",
                            "--search-queue-per-address", "1"});
    const unsigned port = service.port();
    const auto search_from = [port](const std::string& client) {
        auto connection = std::make_unique<RawConnection>(port, "127.0.0.2");
        connection->Send("GET " + kLongSearch + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                         "X-Forwarded-For: " + client + "\r\n\r\n");
        return connection;
    };
    const auto first = search_from("198.51.100.1");
    ASSERT_TRUE(GaugeReaches(port, "zentavir_searches_in_flight", "1"));
    const auto second = search_from("198.51.100.1");
    ASSERT_TRUE(GaugeReaches(port, "zentavir_searches_queued", "1"));
    // The first client's share of the queue is taken; another client's is not, although both
    // come through the same proxy.
    const auto refused = search_from("198.51.100.1")->Receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    const auto other = search_from("198.51.100.2");
    for (const auto* connection : {&first, &second, &other}) {
        const auto answer = (*connection)->Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

// One host is given a whole IPv6 /64 and may take any address in it: its addresses share one
// client's turns and share of the queue, behind a proxy as well (--ipv6-prefix; 128 tells each
// address apart).
TEST(ServiceTrustedProxy, AddressesOfOneIpv6NetworkAreOneClient) {
    struct Case {
        const char* prefix;
        bool third_taken;
    };
    for (const Case& c : {Case{"64", false}, Case{"128", true}}) {
        ServiceProcess service({"--trusted-proxy", "127.0.0.2", "--search-threads", "1",
                                "--search-queue-per-address", "1", "--ipv6-prefix", c.prefix});
        const unsigned port = service.port();
        const auto search_from = [port](const std::string& client) {
            auto connection = std::make_unique<RawConnection>(port, "127.0.0.2");
            connection->Send("GET " + kLongSearch + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                             "X-Forwarded-For: " + client + "\r\n\r\n");
            return connection;
        };
        const auto first = search_from("2001:db8:1:2::1");
        ASSERT_TRUE(GaugeReaches(port, "zentavir_searches_in_flight", "1"));
        const auto second = search_from("2001:db8:1:2::2");
        ASSERT_TRUE(GaugeReaches(port, "zentavir_searches_queued", "1")) << c.prefix;
        const auto third = search_from("2001:db8:1:2:ffff:ffff:ffff:ffff");
        if (c.third_taken) {
            ASSERT_TRUE(GaugeReaches(port, "zentavir_searches_queued", "2")) << c.prefix;
        } else {
            const auto refused = third->Receive();
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->status, 503);
        }
        // Another network is another client.
        const auto other = search_from("2001:db8:1:3::1");
        for (const auto* connection : {&first, &second, &other}) {
            const auto answer = (*connection)->Receive();
            ASSERT_TRUE(answer) << c.prefix;
            EXPECT_EQ(answer->status, 200) << c.prefix;
        }
    }
}

// Nothing on the way to a stop waits for a reader of standard error: with a pipe nobody reads,
// full of request lines, the service still stops at once and exits 0.
TEST(ServiceStop, StopsWhileNobodyReadsItsLog) {
    char fifo[] = "/tmp/zentavir-unread-XXXXXX";
    ASSERT_NE(mkdtemp(fifo), nullptr);
    const std::string path = std::string(fifo) + "/stderr";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Held open and never read, so that writes to the pipe go in until it is full.
    const int unread = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(unread, 0);
    ChildProcess service("/bin/sh",
                         {"-c", "exec \"$0\" --port 0 2>\"$1\"", ZENTAVIR_SERVICE_PATH, path});
    const auto line = service.ReadLine();
    ASSERT_TRUE(line.has_value());
    const unsigned port = static_cast<unsigned>(std::stoul(line->substr(line->rfind(':') + 1)));
    // Lines of some 300 bytes each: well past the 64 KiB a pipe holds.
    RawConnection connection(port);
    const std::string long_reaction = "/balance.php?reaction=" + std::string(200, 'H') + "=H2";
    for (int i = 0; i < 1000; ++i) {
        connection.Send(Request(long_reaction));
        ASSERT_TRUE(connection.Receive()) << i;
    }
    ASSERT_EQ(kill(service.pid(), SIGTERM), 0);
    // Looked at without reaping it, so that the process object still waits for it.
    siginfo_t ended{};
    for (int i = 0; i < 600 && ended.si_pid == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waitid(P_PID, static_cast<id_t>(service.pid()), &ended, WEXITED | WNOHANG | WNOWAIT);
    }
    ASSERT_NE(ended.si_pid, 0) << "still running 30 s after SIGTERM";
    EXPECT_TRUE(ExitedWith(service.Wait(), 0));
    close(unread);
    unlink(path.c_str());
    rmdir(fifo);
}

}  // namespace
}  // namespace zentavir::balancer
