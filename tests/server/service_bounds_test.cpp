// zentavir-service's bounds on connections, over real HTTP: a request that drips in is cut off
// at its deadline, and a connection past the limit is refused at once, never left
// waiting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/harness/service_process.h"

namespace zentavir::balancer {
namespace {

constexpr const char* kHome = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST(ServiceBounds, ClosesARequestThatDripsPastItsDeadline) {
    // Every byte comes well within the idle timeout, so only the deadline can close it.
    ServiceProcess service({"--head-timeout", "1", "--idle-timeout", "60"});
    const std::string drips[] = {
        // A head that never ends.
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(200, 'X'),
        // A whole head, then a short body that a GET may carry, a byte at a time.
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 200\r\n\r\n" + std::string(200, 'X'),
    };
    for (const std::string& drip : drips) {
        RawConnection slow(service.port());
        const auto [closed, answered] = slow.DripUntilClosed(drip, 100, 15);
        EXPECT_TRUE(closed) << drip.substr(0, 60);
        EXPECT_EQ(answered, "") << drip.substr(0, 60);
        // Meanwhile, and after, others are answered.
        EXPECT_EQ(Get(service.port(), "/").status, 200);
    }
}

TEST(ServiceBounds, GivesEachRequestOnAConnectionItsOwnDeadline) {
    ServiceProcess service({"--head-timeout", "4", "--idle-timeout", "60"});
    RawConnection connection(service.port());
    // Requests that come whole are answered, one after another, for longer than one deadline.
    for (int i = 0; i < 4; ++i) {
        connection.Send(kHome);
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer.has_value()) << i;
        EXPECT_EQ(answer->status, 200);
        usleep(1'500'000);
    }
    // Silent after an answer: the next head is due within the deadline too.
    EXPECT_TRUE(connection.ClosedWithin(15));
}

TEST(ServiceBounds, RefusesAConnectionPastTheLimitAtOnce) {
    // A long head deadline: only the refusal can close the connection soon.
    ServiceProcess service(
        {"--max-connections", "3", "--head-timeout", "600", "--idle-timeout", "600"});
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<RawConnection>(service.port()));
        // Each is taken by the service before the next comes: it answers on it.
        idle.back()->Send(kHome);
        const auto answer = idle.back()->Receive();
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->status, 200);
    }
    // Refused as it is taken, before it sends anything (a request it had sent would be unread
    // when the service closes, and its reset could cost the client the 503 already sent).
    RawConnection over(service.port());
    const auto refusal = over.Receive();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->status, 503);
    EXPECT_EQ(HeaderValue(refusal->head, "Retry-After"), "1");
    ExpectTheHeaderSet(refusal->head, "text/plain; charset=utf-8", "no-store");
    EXPECT_TRUE(over.ClosedWithin(10));
    // Once one goes, another is taken.
    idle.pop_back();
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
        RawConnection next(service.port());
        next.Send(kHome);
        const auto answer = next.Receive();
        answered = answer.has_value() && answer->status == 200;
        if (!answered) usleep(100'000);  // the service may not have seen the close yet
    }
    EXPECT_TRUE(answered);
}

// A crowd of connections that hold a place and never send a whole request cannot keep a new
// client out: with the table full, the oldest of them is closed to make room.
TEST(ServiceBounds, MakesRoomForANewClientByClosingTheOldestSlowHead) {
    ServiceProcess service(
        {"--max-connections", "4", "--head-timeout", "600", "--idle-timeout", "600"});
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service.port()));
        slow.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        usleep(200'000);  // each one older than the next
    }
    RawConnection newcomer(service.port());
    newcomer.Send(kHome);
    const auto answer = newcomer.Receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(slow.front()->ClosedWithin(10));
    for (std::size_t i = 1; i < slow.size(); ++i) EXPECT_FALSE(slow[i]->ClosedWithin(0)) << i;
    // The newcomer has sent a whole request: the next one to come takes the next oldest place.
    RawConnection another(service.port());
    another.Send("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto metrics = another.Receive();
    ASSERT_TRUE(metrics.has_value());
    EXPECT_NE(metrics->body.find("zentavir_connections_reclaimed_total 2"), std::string::npos)
        << metrics->body;
    EXPECT_TRUE(slow[1]->ClosedWithin(10));
    EXPECT_FALSE(newcomer.ClosedWithin(0));
}

TEST(ServiceBounds, FitsTheConnectionLimitToTheOpenFileLimit) {
    // A hard limit of 200 open files cannot hold 1024 connections: the service says so and
    // takes fewer.
    ChildProcess service("/bin/sh",
                         {"-c", "ulimit -n 200 && exec \"$0\" --port 0", ZENTAVIR_SERVICE_PATH});
    const auto line = service.ReadLine();
    ASSERT_TRUE(line.has_value()) << service.ErrorOutput();
    EXPECT_NE(service.ErrorOutput().find("the open-file limit is 200, so at most"),
              std::string::npos)
        << service.ErrorOutput();
}

}  // namespace
}  // namespace zentavir::balancer
