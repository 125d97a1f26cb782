// The request log of zentavir-service as a program: every request logged, also those that
// libmicrohttpd refuses by itself; none with --quiet; and a log nobody reads holds up nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"

namespace zentavir::balancer {
namespace {

const std::string kHost = "Host: 127.0.0.1\r\n";

// The log once the service has stopped (so that every queued line is written).
std::string LogAfterStop(ServiceProcess& service) {
    const int status = service.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return service.ErrorOutput();
}

// Every request's line begins with the time it was answered, in UTC, to the second.
TEST(ServiceLog, StampsEachRequestLineWithItsTimeInUtc) {
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    ServiceProcess service;
    Get(service.port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O");
    RawConnection(service.port()).Send("GET /left-early HTTP/1.1\r\n");
    const std::string log = LogAfterStop(service);
    const auto after = std::chrono::system_clock::now();

    const std::regex stamped(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z 127\.0\.0\.1 ")");
    std::istringstream lines(log);
    std::string line;
    int requests = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("zentavir-service: ")) continue;
        std::smatch parts;
        ASSERT_TRUE(std::regex_search(line, parts, stamped)) << line;
        using namespace std::chrono;
        const auto part = [&](int i) { return std::stoi(parts[i].str()); };
        const sys_seconds time = sys_days{year{part(1)} / part(2) / part(3)} + hours{part(4)} +
                                 minutes{part(5)} + seconds{part(6)};
        EXPECT_GE(time, before) << line;
        EXPECT_LE(time, after) << line;
        ++requests;
    }
    EXPECT_EQ(requests, 2) << log;
}

TEST(ServiceLog, LogsAnswersFromTheSearchPoolAndConnectionsPastTheLimit) {
    ServiceProcess service({"--max-connections", "1", "--head-timeout", "600"});
    // Balances in several ways: answered from the search pool, its connection suspended.
    RawConnection searched(service.port());
    searched.Send("GET /balance.php?reaction=C+%2B+O2+%3D+CO+%2B+CO2 HTTP/1.1\r\n" + kHost +
                  "\r\n");
    const auto answer = searched.Receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    // The first connection is still open: the next one is past the limit.
    RawConnection over(service.port());
    EXPECT_TRUE(over.ClosedWithin(10));
    const std::string log = LogAfterStop(service);
    EXPECT_NE(log.find("127.0.0.1 \"GET /balance.php\" 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("C + O2 = CO + CO2"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"- -\" 503 0\n"), std::string::npos) << log;
}

TEST(ServiceLog, LogsRequestsTheHttpLibraryRefusesWithTheClientAddress) {
    ServiceProcess service;
    {
        // A header line past the connection's memory: 431 from libmicrohttpd itself.
        RawConnection connection(service.port());
        connection.Send("GET /huge-header HTTP/1.1\r\n" + kHost +
                        "X-Long: " + std::string(70'000, 'a') + "\r\n\r\n");
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 431);
    }
    {
        // A header line without a colon: 400 from libmicrohttpd itself.
        RawConnection connection(service.port());
        connection.Send("GET /no-colon HTTP/1.1\r\n" + kHost + "no colon here\r\n\r\n");
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 400);
    }
    {
        // A client that leaves in the middle of its head: nothing was answered.
        RawConnection connection(service.port());
        connection.Send("GET /left-early HTTP/1.1\r\n" + kHost);
    }
    // Refused before its request line was taken: too long, a version not spoken, garbage.
    const std::pair<std::string, int> early[] = {
        {"GET /" + std::string(70'000, 'a') + " HTTP/1.1\r\n" + kHost + "\r\n", 414},
        {"GET / HTTP/2.0\r\n" + kHost + "\r\n", 505},
    };
    for (const auto& [request, status] : early) {
        RawConnection connection(service.port());
        connection.Send(request);
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, status);
    }
    {
        RawConnection connection(service.port());
        connection.Send("garbage\r\n\r\n");
        EXPECT_TRUE(connection.ClosedWithin(20));
    }
    // A connection that says nothing at all is no request, and no line.
    RawConnection{service.port()};
    Get(service.port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O");
    const std::string log = LogAfterStop(service);
    EXPECT_NE(log.find("127.0.0.1 \"- -\" 414 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"- -\" 505 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"- -\" 0 0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"- -\" 0 0\n"), log.rfind("\"- -\" 0 0\n")) << log;
    // libmicrohttpd's own words for those refusals are not repeated beside the lines.
    EXPECT_EQ(log.find("HTTP response code"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"- /huge-header\" 431 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"- /no-colon\" 400 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"- /left-early\" 0 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 \"GET /balance.php\" 200 "), std::string::npos) << log;
    // Each request once: the handler's line is not repeated when the request ends.
    EXPECT_EQ(log.find("\"GET /balance.php\""), log.rfind("\"GET /balance.php\"")) << log;
}

TEST(ServiceLog, QuietWritesNoRequestLine) {
    ServiceProcess service({"--quiet"});
    Get(service.port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O");
    Get(service.port(), "/nothing");
    RawConnection(service.port()).Send("GET /left-early HTTP/1.1\r\n");
    const std::string log = LogAfterStop(service);
    EXPECT_EQ(log.find("127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("zentavir-service: stopped"), std::string::npos) << log;
}

// Standard error is a pipe that nobody reads: once it is full, a service that wrote its log
// line before answering would answer no more.
TEST(ServiceLog, ALogNobodyReadsHoldsUpNoRequest) {
    char directory[] = "/tmp/zentavir-log-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string fifo = std::string(directory) + "/stderr";
    ChildProcess service("/bin/sh", {"-c", "mkfifo \"$0\" && exec \"$1\" --port 0 2<>\"$0\"", fifo,
                                     ZENTAVIR_SERVICE_PATH});
    const auto line = service.ReadLine();
    const std::string prefix = "zentavir-service: listening on http://127.0.0.1:";
    ASSERT_TRUE(line && line->starts_with(prefix)) << service.ErrorOutput();
    const unsigned port = static_cast<unsigned>(std::stoul(line->substr(prefix.size())));

    // Each line is over 100 bytes: 3000 of them are several times what a pipe holds.
    RawConnection connection(port);
    const std::string request = "GET /balance.php?reaction=Fe+%2B+O2+%3D+Fe2O3+" +
                                std::string(40, '+') + " HTTP/1.1\r\n" + kHost + "\r\n";
    for (int i = 0; i < 3000; ++i) {
        connection.Send(request);
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer.has_value()) << "no answer to request " << i;
        ASSERT_EQ(ThroughTheTool(answer->body), "4Fe+3O2=2Fe2O3");
    }
    service.Stop(SIGKILL);
    std::remove(fifo.c_str());
    rmdir(directory);
}

}  // namespace
}  // namespace zentavir::balancer
