// zentavir-service at its edges, run in the test's own process over real HTTP: request heads a
// proxy could read otherwise, faults while a request is handled, the headers of every response,
// and queries that are not UTF-8 or carry control bytes.
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "server/balance_http_service.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"

namespace zentavir::balancer {
namespace {

// The fault that FaultHere() throws, and where; set by one test at a time.
enum class Fault { kNone, kBalancerCheck, kOutOfMemory, kNoResponse, kNotAnException };
// The hook is handed only the site, so the fault to throw reaches it through these two globals.
// Tests set them before sending a request and change them only once its answer is in.
Fault g_fault = Fault::kNone;
FaultSite g_fault_site = FaultSite::kAnswer;

// Has no std::exception base, so a handler for const std::exception& does not catch it; only a
// catch-all or a handler for this very type does.
struct NotAnException {};

void FaultHere(FaultSite site) {
    // A call from any other site returns at once, so a test can let the answer succeed and fail
    // only the making of the response.
    if (site != g_fault_site) return;
    switch (g_fault) {
        case Fault::kNone:
            return;
        case Fault::kBalancerCheck:
            throw std::logic_error("the balance found does not balance");
        case Fault::kOutOfMemory:
            throw std::bad_alloc();
        case Fault::kNoResponse:
            throw std::runtime_error("cannot create a response");
        case Fault::kNotAnException:
            throw NotAnException{};
    }
}

// Runs one service per test suite, not per test. GoogleTest calls SetUpTestSuite for each suite
// built on this fixture, so every derived class gets a fresh service in the same static slot, and
// the slot is emptied before the next suite fills it.
class ServiceStrictTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ServiceOptions options;
        // Port 0 lets the system pick a free port, so parallel runs do not collide; port() then
        // tells the tests which one it was.
        options.port = 0;
        options.log = false;
        options.fault_hook = &FaultHere;
        service_.emplace(options);
    }
    static void TearDownTestSuite() { service_.reset(); }
    // Runs even when a failed ASSERT leaves a test early, so a fault never leaks into the next
    // test. The site needs no reset, since kNone throws nothing wherever the hook is called.
    void TearDown() override { g_fault = Fault::kNone; }

    // Valid only between SetUpTestSuite and TearDownTestSuite, while the optional holds a service.
    static unsigned port() { return service_->Port(); }

    static std::optional<BalanceHttpService> service_;
};

std::optional<BalanceHttpService> ServiceStrictTest::service_;

const std::string kHost = "Host: 127.0.0.1\r\n";
// Stops short of the empty line so that cases can append header lines; a sender must add the final
// line break. It must stay below kHost, because these objects are initialised in the order they
// are defined. The query decodes to "H2 + O2 = H2O".
const std::string kOrdinary = "GET /balance.php?reaction=H2+%2B+O2+%3D+H2O HTTP/1.1\r\n" + kHost;

struct AmbiguousHeadCase {
    const char* name;
    std::string head;  ///< request line and header lines, without the empty line
    std::string body;  ///< what follows the empty line
};

// GoogleTest finds this overload by the argument's namespace and shows the row's name in failures
// instead of a dump of its bytes.
void PrintTo(const AmbiguousHeadCase& row, std::ostream* out) { *out << row.name; }

class AmbiguousHeadTest : public ServiceStrictTest,
                          public testing::WithParamInterface<AmbiguousHeadCase> {};

// A second request rides after each head: a proxy that reads the head otherwise would take it
// for a request of its own. The service answers once, 400, and closes.
TEST_P(AmbiguousHeadTest, IsRefusedWithOneAnswerAndTheConnectionClosed) {
    RawConnection connection(port());
    // With Content-Length 0 and 44, a reader that takes the first sees GET /nothing as a new
    // request, while one that takes the second swallows all 42 bytes of it as body.
    connection.Send(GetParam().head + "\r\n" + GetParam().body + "GET /nothing HTTP/1.1\r\n" +
                    kHost + "\r\n");
    const auto answer = connection.Receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 400);
    EXPECT_NE(answer->body.find("400 Bad Request"), std::string::npos);
    // A service that went on reading after the 400 would answer GET /nothing here.
    EXPECT_FALSE(connection.Receive().has_value()) << "a second answer";
    EXPECT_TRUE(connection.ClosedWithin(5));
}

// Two equal lengths are refused although both match the three bytes of "abc". Likewise the chunked
// body "0\r\n\r\n" is exactly the 5 bytes its Content-Length declares, so those rows are refused
// for carrying both headers, not for a mismatch. The row names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Heads, AmbiguousHeadTest,
    testing::Values(
        AmbiguousHeadCase{"TwoContentLengths",
                          kOrdinary + "Content-Length: 0\r\n"
                                      "Content-Length: 44\r\n",
                          ""},
        AmbiguousHeadCase{"TwoEqualContentLengths",
                          kOrdinary + "Content-Length: 3\r\ncontent-length: 3\r\n", "abc"},
        AmbiguousHeadCase{"SpaceBeforeColon", kOrdinary + "Content-Length : 44\r\n", ""},
        AmbiguousHeadCase{"TabBeforeColon", kOrdinary + "X-Note\t: a\r\n", ""},
        AmbiguousHeadCase{"HostWithSpaceBeforeColon", "GET / HTTP/1.1\r\nHost : 127.0.0.1\r\n", ""},
        AmbiguousHeadCase{"Http11WithoutHost", "GET / HTTP/1.1\r\n", ""},
        // HTTP/1.1 asks for exactly one Host; a proxy could route by the other.
        AmbiguousHeadCase{"TwoHosts", kOrdinary + "Host: example.org\r\n", ""},
        AmbiguousHeadCase{"TwoHostsOnHttp10",
                          "GET / HTTP/1.0\r\nHost: a.example\r\nhost: b.example\r\n", ""},
        AmbiguousHeadCase{"ContentLengthAndChunked",
                          kOrdinary + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
                          "0\r\n\r\n"},
        AmbiguousHeadCase{"ChunkedAndContentLengthOnPost",
                          "POST /balance.php HTTP/1.1\r\n" + kHost +
                              "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
                          "0\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceStrictTest, TakesSoundHeads) {
    // Near neighbours of the refused heads, which keep the checks from growing too strict: a
    // single Content-Length that matches its body, a lower-case header name, and spaces after the
    // colon instead of before it.
    struct Case {
        std::string request;
        int status;
    } cases[] = {
        {kOrdinary + "Content-Length: 3\r\n\r\nabc", 200},
        {"GET / HTTP/1.0\r\n\r\n", 200},  // HTTP/1.0 needs no Host
        {"GET / HTTP/1.1\r\nhost: 127.0.0.1\r\nX-Spaced:   value  \r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        // Each row gets its own connection, because an HTTP/1.0 exchange ends its connection by
        // default.
        RawConnection connection(port());
        connection.Send(c.request);
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer.has_value()) << c.request;
        EXPECT_EQ(answer->status, c.status) << c.request;
    }
}

struct FaultCase {
    const char* name;
    Fault fault;
    FaultSite site;
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

class FaultTest : public ServiceStrictTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, Answers500AndTheServiceGoesOn) {
    // The fault stays set until the answer has been received, so the 500 has to get out even if
    // the hook is called again while the error page is made.
    g_fault = GetParam().fault;
    g_fault_site = GetParam().site;
    RawConnection connection(port());
    connection.Send(kOrdinary + "\r\n");
    const auto failed = connection.Receive();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->status, 500);
    EXPECT_NE(failed->body.find("500 Internal Server Error"), std::string::npos);
    EXPECT_EQ(HeaderValue(failed->head, "Cache-Control"), "no-store");

    // The same connection and the service go on.
    g_fault = Fault::kNone;
    // Goes out on the connection that carried the 500, so a fault must leave it open, unlike the
    // 400 for an ambiguous head.
    connection.Send(kOrdinary + "\r\n");
    const auto next = connection.Receive();
    ASSERT_TRUE(next.has_value());
    // Checks the balance itself, not just the status: 4 H and 2 O stand on each side.
    EXPECT_EQ(ThroughTheTool(next->body), "2H2+O2=2H2O");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(FaultCase{"BalancerCheck", Fault::kBalancerCheck, FaultSite::kAnswer},
                    FaultCase{"OutOfMemory", Fault::kOutOfMemory, FaultSite::kAnswer},
                    FaultCase{"OutOfMemoryMakingTheResponse", Fault::kOutOfMemory,
                              FaultSite::kResponse},
                    FaultCase{"NoResponse", Fault::kNoResponse, FaultSite::kResponse},
                    FaultCase{"NotAnException", Fault::kNotAnException, FaultSite::kAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// content_type comes last because it has a default: HTML rows leave it out, and the others give it
// as a fifth value.
struct HeadersCase {
    const char* name;
    std::string request;
    int status;
    const char* cache_control;
    const char* content_type = "text/html; charset=utf-8";
};

void PrintTo(const HeadersCase& row, std::ostream* out) { *out << row.name; }

class ResponseHeadersTest : public ServiceStrictTest,
                            public testing::WithParamInterface<HeadersCase> {};

TEST_P(ResponseHeadersTest, CarriesTheWholeSet) {
    RawConnection connection(port());
    connection.Send(GetParam().request);
    // A response to HEAD carries the headers of the GET but no body, so Receive is told not to
    // wait for the length they may declare.
    const bool head = GetParam().request.starts_with("HEAD ");
    const auto answer = connection.Receive(head);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, GetParam().status);
    ExpectTheHeaderSet(answer->head, GetParam().content_type, GetParam().cache_control);
}

// Builds a complete request, empty line included. The target goes in as it stands, so callers
// percent-encode it themselves.
std::string Request(const std::string& method, const std::string& target) {
    return method + " " + target + " HTTP/1.1\r\n" + kHost + "\r\n";
}

// A page that refuses a reaction is still 200 and may be cached for 60 seconds, while the JSON
// refusal is 422 and may not be stored. The page without a reaction is the one 200 marked
// no-store. TooLarge declares 1000000 bytes and sends none, so its 413 must come from the header
// alone.
INSTANTIATE_TEST_SUITE_P(
    Routes, ResponseHeadersTest,
    testing::Values(
        HeadersCase{"Home", Request("GET", "/"), 200, "max-age=60"},
        HeadersCase{"HomeHead", Request("HEAD", "/"), 200, "max-age=60"},
        HeadersCase{"Answer", Request("GET", "/balance.php?reaction=H2%3DH"), 200, "max-age=60"},
        HeadersCase{"AnswerHead", Request("HEAD", "/balance.php?reaction=H2%3DH"), 200,
                    "max-age=60"},
        // Balances in several ways: answered from the search pool.
        HeadersCase{"SearchedAnswer", Request("GET", "/balance.php?reaction=C%2BO2%3DCO%2BCO2"),
                    200, "max-age=60"},
        HeadersCase{"RefusedReaction", Request("GET", "/balance.php?reaction=H2%3DO"), 200,
                    "max-age=60"},
        HeadersCase{"NoReaction", Request("GET", "/balance.php"), 200, "no-store"},
        HeadersCase{"NotFound", Request("GET", "/nothing"), 404, "no-store"},
        HeadersCase{"NotAllowed", Request("DELETE", "/"), 405, "no-store"},
        HeadersCase{"TooLarge", "GET / HTTP/1.1\r\n" + kHost + "Content-Length: 1000000\r\n\r\n",
                    413, "no-store"},
        HeadersCase{"BadRequest", "GET / HTTP/1.1\r\n\r\n", 400, "no-store"},
        HeadersCase{"WebAnswer", Request("GET", "/?reaction=Fe%7B3%2B%7D%2Be%3DFe%7B2%2B%7D"), 200,
                    "max-age=60"},
        HeadersCase{"StyleSheet", Request("GET", "/style.css"), 200, "max-age=60",
                    "text/css; charset=utf-8"},
        HeadersCase{"Icon", Request("GET", "/favicon.svg"), 200, "max-age=60", "image/svg+xml"},
        HeadersCase{"ApiDescription", Request("GET", "/api/v1/openapi.json"), 200, "max-age=60",
                    "application/json"},
        HeadersCase{"JsonAnswer", Request("GET", "/api/v1/balance?reaction=H2%2BO2%3DH2O"), 200,
                    "max-age=60", "application/json"},
        HeadersCase{"JsonRefusal", Request("GET", "/api/v1/balance?reaction=H2%3DO2"), 422,
                    "no-store", "application/json"},
        HeadersCase{"JsonWithoutReaction", Request("GET", "/api/v1/balance"), 400, "no-store",
                    "application/json"}),
    [](const auto& info) { return std::string(info.param.name); });

// FaultTest looks only at Cache-Control on the 500; this puts the same kind of answer through the
// full header check.
TEST_F(ServiceStrictTest, ErrorPageOfAFaultCarriesTheWholeSetToo) {
    g_fault = Fault::kBalancerCheck;
    g_fault_site = FaultSite::kAnswer;
    const HttpAnswer answer = Get(port(), "/balance.php?reaction=H2%3DH");
    EXPECT_EQ(answer.status, 500);
    ExpectTheHeaderSet(answer.head, "text/html; charset=utf-8", "no-store");
}

TEST_F(ServiceStrictTest, AFaultWhileASearchIsAnsweredAnswers500AndTheServiceGoesOn) {
    // No slice on the thread that takes the request: balanced on the search pool, answered back
    // on the connection.
    ServiceOptions options;
    options.port = 0;
    options.log = false;
    options.quick_budget = 0;
    options.fault_hook = &FaultHere;
    // A second service beside the suite's own, with the same hook and globals. Requests in this
    // test go only to this one.
    const BalanceHttpService pooled(options);
    const std::string searched = "/balance.php?reaction=C%2BO2%3DCO%2BCO2";
    for (const FaultSite site : {FaultSite::kAnswer, FaultSite::kResponse}) {
        g_fault = Fault::kBalancerCheck;
        g_fault_site = site;
        const HttpAnswer failed = Get(pooled.Port(), searched);
        EXPECT_EQ(failed.status, 500);
        EXPECT_NE(failed.body.find("500 Internal Server Error"), std::string::npos);
        ExpectTheHeaderSet(failed.head, "text/html; charset=utf-8", "no-store");
        g_fault = Fault::kNone;
        // The same query again must now succeed, so the failure was neither kept as the answer nor
        // did it put the pool out of action. The expected balance has 3 C and 4 O on each side.
        const HttpAnswer next = Get(pooled.Port(), searched);
        EXPECT_EQ(next.status, 200);
        EXPECT_EQ(ThroughTheTool(next.body), "3C+2O2=2CO+CO2") << next.body;
    }
}

struct QueryCase {
    const char* name;
    std::string query;  ///< the "reaction" value as it goes in the address
    std::string typed;  ///< what the page's form must show (as it stands in the HTML)
};

void PrintTo(const QueryCase& row, std::ostream* out) { *out << row.name; }

class HostileQueryTest : public ServiceStrictTest, public testing::WithParamInterface<QueryCase> {};

// Whatever the query, the page is UTF-8 that a strict reader takes, holds no control byte but
// its line breaks, and the tool reads it.
TEST_P(HostileQueryTest, PageIsStrictUtf8WithoutControlBytes) {
    const HttpAnswer answer = Get(port(), "/balance.php?reaction=" + GetParam().query);
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(utf8::is_valid(answer.body.begin(), answer.body.end()));
    for (const char c : answer.body) {
        // Plain char may be signed, and then the bytes of Cyrillic letters would be negative and
        // fail the comparison with 0x20.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\n') << "control byte " << int{byte};
        EXPECT_NE(byte, 0x7F);
    }
    // U+0080 and U+0085 are control characters made of two bytes above 0x7F, so the loop over
    // single bytes cannot see them.
    EXPECT_EQ(answer.body.find("\xC2\x80"), std::string::npos);
    EXPECT_EQ(answer.body.find("\xC2\x85"), std::string::npos);
    // The quotes on both sides make the whole attribute match, so extra characters before or after
    // the typed text fail the test.
    EXPECT_NE(answer.body.find("value=\"" + GetParam().typed + "\""), std::string::npos)
        << answer.body;
    EXPECT_EQ(ThroughTheTool(answer.body), "Fail");
}

// The UTF-8 bytes of U+FFFD, the replacement character that the page shows in place of a control
// character.
const std::string kFffd = "\xEF\xBF\xBD";

// %C0%AF is not valid UTF-8, so its two bytes become two Windows-1251 letters. %C2%85 is valid and
// decodes to one control character, hence one replacement and not two. Byte 0x98 has no character
// in Windows-1251 and is replaced as well. A carriage return and a line feed each turn into a
// space, which gives the two spaces in "H2  =O".
INSTANTIATE_TEST_SUITE_P(
    Queries, HostileQueryTest,
    testing::Values(
        // Not UTF-8, so read as the Windows-1251 the tool sends: each byte a character.
        QueryCase{"OverlongSlash", "%C0%AF", "АЇ"},
        QueryCase{"Surrogate", "%ED%A0%80", "н\xC2\xA0Ђ"},  // 0xA0: a no-break space
        QueryCase{"PastTheLastCodePoint", "%F4%90%80%80", "фђЂЂ"},
        QueryCase{"LeadByteF5", "H2%F5%80%80%80", "H2хЂЂЂ"}, QueryCase{"LeadByteFF", "%FF", "я"},
        // Control bytes are shown, never echoed raw.
        QueryCase{"Nul", "H2%00O", "H2" + kFffd + "O"},
        QueryCase{"Escape", "%1B%5B2J", kFffd + "[2J"}, QueryCase{"Delete", "H%7F", "H" + kFffd},
        QueryCase{"C1ControlInUtf8", "H%C2%85O", "H" + kFffd + "O"},
        QueryCase{"C1ControlInWindows1251", "H%98O", "H" + kFffd + "O"},
        QueryCase{"LineBreaks", "H2%0D%0A%3DO", "H2  =O"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavir::balancer
