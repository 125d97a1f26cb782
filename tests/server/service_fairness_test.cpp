// The service under expensive work, run in the test's own process so that the test can see its
// search pool: ordinary requests are answered while searches fill the pool, and searches past
// the pool's bounds are answered busy at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "server/balance_http_service.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"

namespace zentavir::balancer {
namespace {

// A short query whose search costs the balancer far more than an ordinary reaction: it
// balances in many ways with odd counts, and its search runs to the bound on processor time.
const std::string kExpensive = "/balance.php?reaction=H99999+%2B+O900009+%2B+O900000001O9+%3D+HOO";

std::string Request(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

ServiceOptions OneSearchAtATime(unsigned queue, unsigned queue_per_address) {
    ServiceOptions options;
    options.port = 0;
    options.search_threads = 1;
    options.search_queue = queue;
    options.search_queue_per_address = queue_per_address;
    return options;
}

// Waits until the service has a search running and `queued` waiting (at most 20 s).
bool WaitForQueued(const BalanceHttpService& service, std::size_t queued) {
    for (int i = 0; i < 2000; ++i) {
        const SearchLoad load = service.Searches();
        if (load.running == 1 && load.queued >= queued) return true;
        usleep(10'000);
    }
    return false;
}

TEST(ServiceFairness, AnswersAnOrdinaryRequestWhileSearchesFillThePool) {
    const BalanceHttpService service(OneSearchAtATime(256, 64));
    // Four addresses, each with a crowd of expensive requests.
    std::vector<std::unique_ptr<RawConnection>> attackers;
    for (int address = 2; address <= 5; ++address) {
        for (int i = 0; i < 16; ++i) {
            attackers.push_back(std::make_unique<RawConnection>(
                service.Port(), "127.0.0." + std::to_string(address)));
            attackers.back()->Send(Request(kExpensive));
        }
    }
    ASSERT_TRUE(WaitForQueued(service, 60));
    EXPECT_EQ(service.Searches().running, 1u);

    for (const char* target : {"/balance.php?reaction=H2+%2B+O2+%3D+H2O", "/"}) {
        const HttpAnswer answer = Get(service.Port(), target);
        EXPECT_EQ(answer.status, 200) << target;
    }
    EXPECT_EQ(ThroughTheTool(Get(service.Port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O").body),
              "2H2+O2=2H2O");
    // The searches were still there: the answers did not wait for them.
    const SearchLoad load = service.Searches();
    EXPECT_GT(load.running + load.queued, 0u);
    int unanswered = 0;
    for (const auto& attacker : attackers) unanswered += !attacker->Pending();
    EXPECT_GT(unanswered, 0);
}

TEST(ServiceFairness, AnswersSearchesPastTheQueueBusyAtOnce) {
    // One search runs and one more may wait from each address, two in all.
    const BalanceHttpService service(OneSearchAtATime(2, 1));
    RawConnection running(service.Port(), "127.0.0.2");
    running.Send(Request(kExpensive));
    ASSERT_TRUE(WaitForQueued(service, 0));
    RawConnection waiting(service.Port(), "127.0.0.2");
    waiting.Send(Request(kExpensive));
    ASSERT_TRUE(WaitForQueued(service, 1));

    // Past the address's share.
    RawConnection same_address(service.Port(), "127.0.0.2");
    same_address.Send(Request(kExpensive));
    const auto refused = same_address.Receive();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 503);
    EXPECT_GE(std::stoi(HeaderValue(refused->head, "Retry-After")), 1);
    ExpectTheHeaderSet(refused->head, "text/html; charset=utf-8", "no-store");

    // Another address still gets its turn: the last place in the queue.
    RawConnection other(service.Port(), "127.0.0.3");
    other.Send(Request(kExpensive));
    ASSERT_TRUE(WaitForQueued(service, 2));
    RawConnection third(service.Port(), "127.0.0.4");
    third.Send(Request(kExpensive));
    const auto full = third.Receive();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->status, 503);

    // The ones taken are answered in the end, with the balancer's own page.
    for (RawConnection* taken : {&running, &waiting, &other}) {
        const auto answer = taken->Receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find("<section class=\"answer"), std::string::npos);
    }
}

// The web page and the JSON API make the same searches: they wait their turn on the same pool,
// and a program is told it is busy in JSON.
TEST(ServiceFairness, TheWebPageAndTheJsonApiTakeTheirTurnsToo) {
    const BalanceHttpService service(OneSearchAtATime(2, 1));
    const std::string query = kExpensive.substr(kExpensive.find('?'));
    RawConnection web(service.Port(), "127.0.0.2");
    web.Send(Request("/" + query));
    ASSERT_TRUE(WaitForQueued(service, 0));
    RawConnection program(service.Port(), "127.0.0.2");
    program.Send(Request("/api/v1/balance" + query));
    ASSERT_TRUE(WaitForQueued(service, 1));

    RawConnection refused(service.Port(), "127.0.0.2");
    refused.Send(Request("/api/v1/balance" + query));
    const auto busy = refused.Receive();
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->status, 503);
    EXPECT_GE(std::stoi(HeaderValue(busy->head, "Retry-After")), 1);
    EXPECT_EQ(HeaderValue(busy->head, "Content-Type"), "application/json");
    EXPECT_EQ(HeaderValue(busy->head, "Access-Control-Allow-Origin"), "*");
    EXPECT_NE(busy->body.find("\"code\":\"busy\""), std::string::npos) << busy->body;

    // A quick request on the web page is answered meanwhile, at once.
    const HttpAnswer quick = Get(service.Port(), "/?reaction=Fe%7B3%2B%7D+%2B+e+%3D+Fe%7B2%2B%7D");
    EXPECT_EQ(quick.status, 200);
    EXPECT_EQ(service.Searches().running, 1u);

    // Both taken are answered in the end, each by its own route: the search ran to its bound.
    const auto page = web.Receive();
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(HeaderValue(page->head, "Content-Type"), "text/html; charset=utf-8");
    const auto json = program.Receive();
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->status, 422);
    EXPECT_EQ(HeaderValue(json->head, "Access-Control-Allow-Origin"), "*");
    EXPECT_NE(json->body.find("\"code\":\"too-many-ways\""), std::string::npos) << json->body;
}

TEST(ServiceFairness, AnswersTheWaitingSearchesBusyWhenItStops) {
    auto service = std::make_unique<BalanceHttpService>(OneSearchAtATime(16, 16));
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawConnection>(service->Port(), "127.0.0.2"));
        clients.back()->Send(Request(kExpensive));
    }
    ASSERT_TRUE(WaitForQueued(*service, 3));
    service.reset();
    int busy = 0;
    for (const auto& client : clients) {
        const auto answer = client->Receive();
        if (answer.has_value()) busy += answer->status == 503;
    }
    EXPECT_GE(busy, 3);
}

}  // namespace
}  // namespace zentavir::balancer
