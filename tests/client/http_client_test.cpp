/*
 * Drives HttpClient over sockets against scripted loopback servers, checking the bytes it sends
 * and the body or FetchError that comes back. A server gives out its replies in the order they
 * were scripted, so the Script calls must match the sequence of Get calls, and the connection
 * counts show whether a connection was kept, reopened or not made. Faulty answers share one
 * parameterised test: each table row pairs a reply with its message, and a good reply queued
 * behind it shows that the client still works. The last test covers failures before there is a
 * connection.
 */
#include "client/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/loopback/loopback_server.h"
#include "tests/support/environment.h"
#include "tests/support/socket_errors.h"

namespace zentavir {
namespace {

using namespace std::chrono_literals;
using loopback::After;
using loopback::Reply;
using testing::ThrowsMessage;

// The headers every request carries after "Host" (and "Cookie"), in this order.
const std::string kFixedHeaders =
    "Content-Type: text/html\r\n"
    "Accept: text/html, */*\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// Whole requests are compared byte for byte, so an added, missing or reordered header fails the
// test. Only the name and value of the cookie go back: the Path attribute from Set-Cookie must not
// appear in the second request.
TEST(HttpClient, SendsExactlyTheRequestAndReturnsCookiesOnTheSameConnection) {
    loopback::Server server;
    server.Script(Reply::Ok("home page", "Set-Cookie: visit=42; Path=/\r\n"));
    server.Script(Reply::Ok("answer page"));
    HttpClient client;

    EXPECT_EQ(client.Get(server.Address("/")), "home page");
    EXPECT_EQ(client.Get(server.Address("/balance.php?reaction=H2+%2B+O2")), "answer page");

    const auto requests = server.Requests();
    // This has to be an ASSERT: the lines below index both requests and would read past the end if
    // one had not arrived.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bytes,
              "GET / HTTP/1.1\r\nHost: " + server.Host() + "\r\n" + kFixedHeaders + "\r\n");
    EXPECT_EQ(requests[1].bytes,
              "GET /balance.php?reaction=H2+%2B+O2 HTTP/1.1\r\nHost: " + server.Host() +
                  "\r\nCookie: visit=42\r\n" + kFixedHeaders + "\r\n");
    EXPECT_EQ(requests[1].connection, 1u) << "the connection is kept between requests";
}

// The requests alternate between two hosts, so a client holding a single connection would have to
// reconnect at each turn and fail the counts. The home server sees a, b and c on its first
// connection and d on its second, while the service needs one for both of its requests.
TEST(HttpClient, KeepsOneConnectionPerHostUntilTheServerClosesIt) {
    loopback::Server home;
    loopback::Server service;
    for (const char* body : {"a", "b"}) {
        home.Script(Reply::Ok(body));
        service.Script(Reply::Ok(body));
    }
    home.Script(Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nc",
                           After::kClose));
    home.Script(Reply::Ok("d"));
    HttpClient client;

    for (const char* body : {"a", "b"}) {
        EXPECT_EQ(client.Get(home.Address("/")), body);
        EXPECT_EQ(client.Get(service.Address("/balance.php?reaction=")), body);
    }
    EXPECT_EQ(client.Get(home.Address("/")), "c");
    EXPECT_EQ(client.Get(home.Address("/")), "d");  // a new connection: the server closed its own
    EXPECT_EQ(home.ConnectionCount(), 2u);
    EXPECT_EQ(service.ConnectionCount(), 1u);
}

TEST(HttpClient, IgnoresProxyVariables) {
    loopback::Server proxy;
    loopback::Server server;
    server.Script(Reply::Ok("direct"));
    // The vector keeps the variables set until the test ends. It is declared before the client, so
    // the client is both created and destroyed while they are in force.
    std::vector<std::unique_ptr<support::ScopedVariable>> variables;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        variables.push_back(std::make_unique<support::ScopedVariable>(name, proxy.Address("")));
    }
    HttpClient client;

    EXPECT_EQ(client.Get(server.Address("/")), "direct");
    EXPECT_EQ(proxy.ConnectionCount(), 0u);
}

TEST(HttpClient, SpeaksOnlyHttp) {
    loopback::Server server;
    HttpClient client;
    // Each address names a server that is really listening, so a client that ignored the scheme
    // would connect to it. The zero connection count below shows that the refusal comes before any
    // connection is opened.
    for (const std::string scheme : {"https", "ftp", "gopher", "dict"}) {
        EXPECT_THROW(client.Get(scheme + "://" + server.Host() + "/"), FetchError) << scheme;
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

// Past libcurl's own bound on an address, the request is refused as too long; the next one,
// on the same client, goes out as ever.
TEST(HttpClient, RefusesAnAddressTooLongForLibcurl) {
    loopback::Server server;
    server.Script(Reply::Ok("after"));
    HttpClient client;
    // 9 << 20 is 9,437,184 characters, above the 8,000,000 that libcurl takes in one string
    // option.
    const std::string too_long =
        "http://" + server.Host() + "/?reaction=" + std::string(9 << 20, 'H');
    EXPECT_THAT([&] { client.Get(too_long); },
                ThrowsMessage<FetchError>(testing::StrEq("Request too long.")));
    EXPECT_EQ(server.ConnectionCount(), 0u);
    EXPECT_EQ(client.Get("http://" + server.Host() + "/"), "after");
}

// One client reads all five replies in turn, so a framing that left bytes unread on a kept
// connection would spoil the answer after it. The interim 100 is skipped in favour of the 200
// behind it, and a 204 gives an empty body instead of an error. The body bound is inclusive: 1000
// bytes pass here, and 1001 fail in the table of faulty answers.
TEST(HttpClient, ReadsEveryBodyFraming) {
    loopback::Server server;
    server.Script(
        Reply::Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"
                   "Content-Length: 6\r\n\r\nlength"));
    server.Script(Reply::Chunked({"chun", "ked"}));
    server.Script(Reply::Status("HTTP/1.1 204 No Content"));
    server.Script(Reply::UntilClose("until close"));
    server.Script(Reply::Ok(std::string(1000, 'x')));  // exactly the bound
    HttpClient client({.max_body_bytes = 1000});

    EXPECT_EQ(client.Get(server.Address("/")), "length");
    EXPECT_EQ(client.Get(server.Address("/")), "chunked");
    EXPECT_EQ(client.Get(server.Address("/")), "");
    EXPECT_EQ(client.Get(server.Address("/")), "until close");
    EXPECT_EQ(client.Get(server.Address("/")), std::string(1000, 'x'));
}

TEST(HttpClient, AcceptsLinesOfTheLongestLength) {
    loopback::Server server;
    // The name, colon and space take 8 characters, which with 16376 letters makes a line of
    // exactly 16384, not counting its CRLF. One character more is refused, as the LongHeaderLine
    // case shows.
    const std::string longest_header = "X-Long: " + std::string(16384 - 8, 'a');
    server.Script(Reply::Ok("fine", longest_header + "\r\n"));
    HttpClient client;
    EXPECT_EQ(client.Get(server.Address("/")), "fine");
}

// One row of the table of faulty answers. The name becomes part of the test's name, so it must be
// unique and hold only letters and digits, and a name that starts with "Reset" is also skipped
// under Wine.
struct AnswerError {
    const char* name;
    Reply reply;
    std::string message;
};

// Each answer ends the request with its message; the next request on the same client works.
class AnswerErrorTest : public testing::TestWithParam<AnswerError> {};

// The good reply is queued before the faulty one is fetched. A client that quietly retried would
// take "next" during the first Get, which would then not throw, so this also checks that a failed
// request is not repeated.
TEST_P(AnswerErrorTest, RaisesItsMessageAndTheClientGoesOn) {
    if (support::UnderWine() && std::string_view(GetParam().name).starts_with("Reset")) {
        GTEST_SKIP() << "under Wine 8 the client never sees the reset of a socket closed with a "
                        "zero linger time (Windows sends one): the fault cannot be made here";
    }
    loopback::Server server;
    server.Script(GetParam().reply);
    server.Script(Reply::Ok("next"));
    // The table depends on these bounds: its oversized bodies are 1001 bytes against a cap of
    // 1000, and its silent or dripping replies must outlast 1500 ms. Changing a bound here means
    // checking those rows again.
    HttpClient client({.connect_timeout = 2s, .request_timeout = 1500ms, .max_body_bytes = 1000});

    EXPECT_THAT([&] { client.Get(server.Address("/balance.php?reaction=H2")); },
                ThrowsMessage<FetchError>(GetParam().message));
    EXPECT_EQ(client.Get(server.Address("/")), "next");
}

// Sends the reply a byte at a time with 40 ms between bytes. The SlowDrip answer has 39 bytes of
// header and 60 of body, so it needs nearly 4 seconds against a request bound of 1.5. A timeout
// that started afresh with each byte would never fire on it.
Reply Dripping(std::string bytes) {
    Reply reply = Reply::Raw(std::move(bytes));
    reply.drip = 40ms;
    return reply;
}

// One character over the longest line accepted. The cases cut off as many characters as their own
// prefix has, 13 for the status line and 8 for the header, so that each full line is again 16385
// long.
const std::string kLongLine(16385, 'a');

// Builds at least the given number of bytes from short header lines, going over by less than one
// line. Each line carries the offset it starts at: the first is "X-Line: 0", 11 bytes with its
// CRLF, and the second "X-Line: 11". No single line comes near the line limit, so only their total
// can be refused.
std::string ManyHeaderLines(std::size_t bytes) {
    std::string lines;
    while (lines.size() < bytes) lines += "X-Line: " + std::to_string(lines.size()) + "\r\n";
    return lines;
}

// Statuses that are not accepted as a page give their own status line as the message, after any
// interim answer has been skipped. A 201 with a Location header adds that header, its name
// capitalised and its value trimmed, whereas a 302 shows the status line alone. The remaining rows
// cover lines, headers and bodies over their limits, connections closed or reset early, and
// answers that stall. The lambda at the end makes the test names from the rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerErrorTest,
    testing::Values(
        AnswerError{"NotFound", Reply::Status("HTTP/1.1 404 Not Found", "", "<p>gone</p>"),
                    "HTTP/1.1 404 Not Found"},
        AnswerError{"ServerError", Reply::Status("HTTP/1.0 500 Internal Server Error"),
                    "HTTP/1.0 500 Internal Server Error"},
        AnswerError{"InterimThenNotFound",
                    Reply::Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\n"
                               "Content-Length: 0\r\n\r\n"),
                    "HTTP/1.1 404 Not Found"},
        // libcurl takes an unrequested 101 as the final answer, and a connection may end
        // after any interim one: both leave no answer to show but their status line.
        AnswerError{"SwitchingProtocols",
                    Reply::Raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n"
                               "Connection: Upgrade\r\n\r\n<p>Balanced equation:</p>",
                               After::kClose),
                    "HTTP/1.1 101 Switching Protocols"},
        AnswerError{"SwitchingProtocolsKeptOpen",
                    Reply::Raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n",
                               After::kHang),
                    "HTTP/1.1 101 Switching Protocols"},
        AnswerError{"InterimThenClose", Reply::Raw("HTTP/1.1 100 Continue\r\n\r\n", After::kClose),
                    "HTTP/1.1 100 Continue"},
        AnswerError{"EarlyHintsThenClose",
                    Reply::Raw("HTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n", After::kClose),
                    "HTTP/1.1 103 Early Hints"},
        AnswerError{"Redirect",
                    Reply::Status("HTTP/1.1 302 Found", "Location: http://elsewhere.test/\r\n"),
                    "HTTP/1.1 302 Found"},
        AnswerError{"NotModified", Reply::Status("HTTP/1.1 304 Not Modified"),
                    "HTTP/1.1 304 Not Modified"},
        AnswerError{"Unauthorized",
                    Reply::Status("HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Basic\r\n"),
                    "HTTP/1.1 401 Unauthorized"},
        AnswerError{"ProxyAuthentication",
                    Reply::Status("HTTP/1.1 407 Proxy Authentication Required",
                                  "Proxy-Authenticate: Basic\r\n"),
                    "HTTP/1.1 407 Proxy Authentication Required"},
        AnswerError{
            "SuccessThatPointsElsewhere",
            Reply::Status("HTTP/1.1 201 Created", "location:  /balance.php?id=7 \r\n", "made"),
            "HTTP/1.1 201 Created\r\nLocation: /balance.php?id=7"},
        AnswerError{"LongStatusLine", Reply::Status("HTTP/1.1 200 " + kLongLine.substr(13)),
                    "Max line length exceeded."},
        AnswerError{"LongHeaderLine", Reply::Ok("", "X-Long: " + kLongLine.substr(8) + "\r\n"),
                    "Max line length exceeded."},
        // Beyond the buffer libcurl keeps for one line, and beyond what it keeps for a header.
        AnswerError{"HugeHeaderLine",
                    Reply::Ok("", "X-Long: " + std::string(200'000, 'a') + "\r\n"),
                    "Max line length exceeded."},
        AnswerError{"HugeHeader", Reply::Ok("", ManyHeaderLines(300'000)), "Answer too large."},
        AnswerError{"ClosedBeforeAnswering", Reply::Raw("", After::kClose),
                    "Connection Closed Gracefully."},
        AnswerError{
            "ClosedInsideTheBody",
            Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", After::kClose),
            "Connection Closed Gracefully."},
        AnswerError{"ResetBeforeAnswering", Reply::Raw("", After::kReset),
                    support::ConnectionResetError()},
        AnswerError{
            "ResetInsideTheBody",
            Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", After::kReset),
            support::ConnectionResetError()},
        AnswerError{"AnnouncedBodyTooLarge", Reply::Ok(std::string(1001, 'x')),
                    "Answer too large."},
        AnswerError{"ChunkedBodyTooLarge",
                    Reply::Chunked({std::string(600, 'x'), std::string(401, 'y')}),
                    "Answer too large."},
        AnswerError{"BodyUntilCloseTooLarge", Reply::UntilClose(std::string(1001, 'x')),
                    "Answer too large."},
        AnswerError{"SilentAfterTheHeader",
                    Reply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", After::kHang),
                    "Read timed out."},
        AnswerError{"NoAnswerAtAll", Reply::Raw("", After::kHang), "Read timed out."},
        // Every byte comes well within a second of the last, but the whole takes longer.
        AnswerError{
            "SlowDrip",
            Dripping("HTTP/1.1 200 OK\r\nContent-Length: 60\r\n\r\n" + std::string(60, 'z')),
            "Read timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClient, RaisesSocketErrorsForHostsItCannotReach) {
    // The connect bound is far below the request bound, so the stalled port must run into the
    // connect timeout and its own message, not into "Read timed out.".
    HttpClient client({.connect_timeout = 300ms, .request_timeout = 5s});
    // Returns a callable and fetches nothing yet: ThrowsMessage makes the request when it calls
    // it. The address is captured by value, so the callable does not depend on the caller's
    // string, while the client is shared by all three failures.
    const auto get = [&client](const std::string& address) {
        return [&client, address] { client.Get(address); };
    };

    EXPECT_THAT(get("http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) + "/"),
                ThrowsMessage<FetchError>(support::ConnectionRefusedError()));
    // A label longer than 63 characters cannot be asked of any name server, so the lookup fails
    // on this machine without a query going out.
    EXPECT_THAT(get("http://" + std::string(64, 'a') + ".invalid/"),
                ThrowsMessage<FetchError>("Socket Error # 11001\r\nHost not found."));
    loopback::StalledPort stalled;
    EXPECT_THAT(get("http://" + stalled.Host() + "/"),
                ThrowsMessage<FetchError>("Connect timed out."));
}

}  // namespace
}  // namespace zentavir
