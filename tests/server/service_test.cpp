// zentavir-service over real HTTP on loopback: the program itself, started on a free port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "answer/failure_reason.h"
#include "client/encode_reaction.h"
#include "tests/harness/service_process.h"
#include "tests/harness/through_the_tool.h"
#include "tests/reactions/reactions_table.h"
#include "tests/support/query_encoding.h"
#include "text/code_page.h"

namespace zentavir::balancer {
namespace {

// Drives the running service as a client would: tests send HTTP requests over loopback and check
// status, headers and body. Tests of this fixture share one service process, started before the
// first of them and ended after the last, so none of them may stop it or use up its connections.
// Pages meant for the tool are also passed through ThroughTheTool, which yields the equation or
// "Fail", so a test sees what the tool would make of the page. Tests that need special options, a
// shutdown or only the command line start a process of their own.
class ServiceTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { service_ = std::make_unique<ServiceProcess>(); }
    static void TearDownTestSuite() { service_.reset(); }
    // Valid only between SetUpTestSuite and TearDownTestSuite; outside them service_ is null.
    static unsigned port() { return service_->port(); }
    static std::unique_ptr<ServiceProcess> service_;
};

// A static data member that is not inline needs this one definition. It stays null until the suite
// is set up.
std::unique_ptr<ServiceProcess> ServiceTest::service_;

// Rows whose expected result is "Fail" run here too, so the status of 200 below holds for refused
// reactions as well as for balanced ones.
TEST_F(ServiceTest, AnswersEveryTableRowAsTheToolAsksIt) {
    for (const ReactionRow& row : ReactionRows()) {
        // As the tool writes the query, and with every byte but letters and digits as %XX.
        for (const std::string& query :
             {EncodeReaction(row.reaction), support::PercentEncoded(row.reaction)}) {
            const HttpAnswer answer = Get(port(), "/balance.php?reaction=" + query);
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(HeaderValue(answer.head, "Content-Type"), "text/html; charset=utf-8");
            EXPECT_EQ(ThroughTheTool(answer.body), row.expected) << row.reaction;
        }
    }
}

TEST_F(ServiceTest, ReadsWindows1251AndUtf8Queries) {
    // The middle dot: byte B7 from the tool, C2 B7 from a browser form; raw or encoded.
    for (const char* query : {"CuSO4\xB7"
                              "5H2O+%3D+CuSO4+%2B+H2O",
                              "CuSO4%B75H2O%3DCuSO4%2BH2O", "CuSO4%C2%B75H2O%3DCuSO4%2BH2O"}) {
        // The three spellings must give one answer. The water after the dot comes back as a group
        // with its count, so 5H2O on the left reads (H2O)5, while on the right 5 is a coefficient.
        EXPECT_EQ(ThroughTheTool(Get(port(), std::string("/balance.php?reaction=") + query).body),
                  "CuSO4(H2O)5=CuSO4+5H2O")
            << query;
    }
}

TEST_F(ServiceTest, RefusesWithAReasonOnAnOrdinaryPage) {
    struct Case {
        const char* target;
        const char* reason;
    };
    // An empty reaction parameter and a missing one are told apart: the first two rows expect
    // different reasons.
    for (const Case& c :
         {Case{"/balance.php?reaction=", "реакция не введена"},
          Case{"/balance.php", "реакция не указана"},
          Case{"/balance.php?reaction=H2+%2B+O2+%2B+Ar+%3D+H2O", "Ar не может участвовать"},
          // The tool's field as it starts, sent as raw Windows-1251 bytes: В reads as B.
          Case{"/balance.php?reaction=\xC2\xE2\xE5\xE4\xE8\xF2\xE5",
               "после B ожидался «+», стрелка или конец (символ 2, «в»)"},
          // Charges: balanced, but the tool cannot show them.
          Case{"/balance.php?reaction=Fe%7B3%2B%7D+%2B+e+%3D+Fe%7B2%2B%7D",
               "показывает веб-страница сервиса"}}) {
        const HttpAnswer answer = Get(port(), c.target);
        // A refusal here is content, not an HTTP error: the status stays 200, and the tool learns
        // of the failure from the body alone.
        EXPECT_EQ(answer.status, 200) << c.target;
        EXPECT_NE(answer.body.find("error"), std::string::npos) << c.target;
        EXPECT_NE(answer.body.find(c.reason), std::string::npos) << c.target << answer.body;
        EXPECT_EQ(ThroughTheTool(answer.body), "Fail");
    }
}

TEST_F(ServiceTest, HomePageHasTheForm) {
    const HttpAnswer answer = Get(port(), "/");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("<form action=\"/\" method=\"get\""), std::string::npos);
    // The field name must stay "reaction": the form submits by GET to "/", and that is the query
    // parameter the web page is asked with in the tests below.
    EXPECT_NE(answer.body.find("<input id=\"reaction\" name=\"reaction\""), std::string::npos);
}

TEST_F(ServiceTest, WebPageBalancesIonsThatTheToolsPageRefuses) {
    // Decodes to Fe{3+} + e = Fe{2+}. %2B is a literal plus, as in the charges, while a bare + is
    // a space. Charge balances with coefficients of one: 3 - 1 = 2.
    const std::string query = "?reaction=Fe%7B3%2B%7D+%2B+e+%3D+Fe%7B2%2B%7D";
    const HttpAnswer web = Get(port(), "/" + query);
    EXPECT_EQ(web.status, 200);
    EXPECT_NE(web.body.find("<p class=\"equation\"><span class=\"term\">Fe<sup>3+</sup></span>"),
              std::string::npos)
        << web.body;
    // The same query on the tool's page must still fail, which shows that the two pages differ in
    // what they can display and not in what can be balanced.
    EXPECT_EQ(ThroughTheTool(Get(port(), "/balance.php" + query).body), "Fail");
}

// A skeleton without its medium: the tool reads each completion in the reason, the web page
// links to each, and the link is the completed reaction balanced.
TEST_F(ServiceTest, OffersTheCompletionsOfTheMediumOnEachPage) {
    // As typed, hydrogen and oxygen stand only on the left, so the reaction cannot balance until
    // water is added on the right.
    const HttpAnswer tool =
        Get(port(), "/balance.php?reaction=" + EncodeReaction("KMnO4+HCl=KCl+MnCl2+Cl2"));
    EXPECT_EQ(ThroughTheTool(tool.body), "Fail");
    // The body is turned into the text form FailureReason takes, and the reason back into UTF-8,
    // so that it can be compared with the UTF-8 literals below.
    const std::string reason = TextToUtf8(FailureReason(Utf8ToText(tool.body)));
    EXPECT_NE(reason.find("не хватает воды — 2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O"),
              std::string::npos)
        << reason;

    // Oxygen stands only on the left here as well. Being ionic, this reaction is offered a
    // completion for each of two media, where the one above names just the missing water.
    const HttpAnswer web =
        Get(port(), "/?reaction=" + support::PercentEncoded("Cr2O7{2-}+Fe{2+}=Cr{3+}+Fe{3+}"));
    EXPECT_EQ(web.status, 200);
    for (const char* medium : {"в кислой среде", "в щелочной среде"}) {
        EXPECT_NE(web.body.find(std::string("<span class=\"medium\">") + medium + "</span>"),
                  std::string::npos)
            << medium;
    }
    const std::string link = "<a href=\"/?reaction=";
    // The search starts at the completions block, so an earlier link of the same form is not
    // taken. If the block is absent, the inner find returns npos, the outer one then finds
    // nothing, and the assertion below stops the test.
    const std::size_t at = web.body.find(link, web.body.find("class=\"completions\""));
    ASSERT_NE(at, std::string::npos) << web.body;
    // Steps back from the end of the match to the slash that opens the target: the match is 20
    // characters long and "/?reaction=" is 11, so the target starts at + 9. It runs up to the
    // closing quote of href.
    const std::size_t start = at + link.size() - std::string("/?reaction=").size();
    const std::string target = web.body.substr(start, web.body.find('"', start) - start);
    const HttpAnswer followed = Get(port(), target);
    EXPECT_EQ(followed.status, 200);
    EXPECT_NE(followed.body.find("<p class=\"equation\">"), std::string::npos) << target;
    EXPECT_EQ(followed.body.find("class=\"result refused\""), std::string::npos) << target;
}

// A species on both sides or twice on one: each page answers the reaction reduced, the web page
// says so, and the tool's page stays one its reader reads.
TEST_F(ServiceTest, AnswersTheReactionReducedToWhatChanges) {
    // Ar cancels because it stands once on each side, and the two H2 merge into one, which leaves
    // H2+O2=H2O to balance.
    const std::string typed = "H2+H2+O2+Ar=H2O+Ar";
    EXPECT_EQ(ThroughTheTool(Get(port(), "/balance.php?reaction=" + EncodeReaction(typed)).body),
              "2H2+O2=2H2O");
    const HttpAnswer web = Get(port(), "/?reaction=" + support::PercentEncoded(typed));
    EXPECT_NE(web.body.find("<p class=\"reduced\">Ar стоит в обеих частях"), std::string::npos)
        << web.body;
    EXPECT_NE(web.body.find("H2 записано в одной части дважды"), std::string::npos);
    // With each species on both sides nothing remains after the reduction, so this is a refusal
    // and not an empty equation.
    const HttpAnswer nothing =
        Get(port(), "/balance.php?reaction=" + EncodeReaction("C+CO+CO2=C+CO+CO2"));
    EXPECT_EQ(ThroughTheTool(nothing.body), "Fail");
    EXPECT_NE(
        TextToUtf8(FailureReason(Utf8ToText(nothing.body))).find("C, CO, CO2 стоят в обеих частях"),
        std::string::npos);
}

TEST_F(ServiceTest, ServesItsOwnFilesAndTheJsonApi) {
    struct Case {
        const char* target;
        unsigned status;
        const char* type;
    };
    // The JSON API, unlike the tool's page, puts the result in the status: 200 for a balanced
    // reaction, 422 for one that is given but has no arrow, 400 when the parameter is missing.
    for (const Case& c :
         {Case{"/style.css", 200, "text/css; charset=utf-8"},
          Case{"/favicon.ico", 200, "image/png"}, Case{"/favicon.svg", 200, "image/svg+xml"},
          Case{"/api/v1/openapi.json", 200, "application/json"},
          Case{"/api/v1/balance?reaction=H2%2BO2%3DH2O", 200, "application/json"},
          Case{"/api/v1/balance?reaction=H2%2BO2", 422, "application/json"},
          Case{"/api/v1/balance", 400, "application/json"}}) {
        const HttpAnswer answer = Get(port(), c.target);
        EXPECT_EQ(answer.status, static_cast<int>(c.status)) << c.target;
        EXPECT_EQ(HeaderValue(answer.head, "Content-Type"), c.type) << c.target;
        EXPECT_FALSE(answer.body.empty()) << c.target;
        // The header is required on the 422 and 400 answers too; without it a browser would hide
        // the error body from a script on another origin.
        if (std::string_view(c.target).starts_with("/api/")) {
            EXPECT_EQ(HeaderValue(answer.head, "Access-Control-Allow-Origin"), "*") << c.target;
        }
    }
    EXPECT_NE(Get(port(), "/api/v1/balance?reaction=H2%2BO2%3DH2O")
                  .body.find("\"equation\":\"2H2+O2=2H2O\""),
              std::string::npos);
}

// A "+" that a person leaves unencoded in a query arrives as a space, which reads as "+" where
// it stands between two species; the request the 400 answer gives as an example balances.
TEST_F(ServiceTest, TheJsonApiTakesAPlusLeftUnencoded) {
    struct Case {
        // A std::string and not a pointer, because the first case holds a target cut out of an
        // answer at run time.
        std::string target;
        const char* equation;
    };
    const HttpAnswer missing = Get(port(), "/api/v1/balance");
    ASSERT_EQ(missing.status, 400);
    // The question mark in the search text skips any mention of the bare path and lands on a
    // request with a query, which is then cut at the next quote.
    const std::size_t example = missing.body.find("/api/v1/balance?");
    ASSERT_NE(example, std::string::npos) << missing.body;
    const std::string example_target =
        missing.body.substr(example, missing.body.find('"', example) - example);
    // The rows mix encoded and bare signs. In CH4+2O2 the space is followed by a coefficient; in
    // the last row %2B is the charge inside the braces while the bare + separates Fe{3+} from e.
    for (const Case& c :
         {Case{example_target, "2H2+O2=2H2O"},
          Case{"/api/v1/balance?reaction=H2+O2=H2O", "2H2+O2=2H2O"},
          Case{"/api/v1/balance?reaction=H2+O2%3DH2O", "2H2+O2=2H2O"},
          Case{"/api/v1/balance?reaction=CH4+2O2=CO2+2H2O", "CH4+2O2=CO2+2H2O"},
          Case{"/api/v1/balance?reaction=Fe%7B3%2B%7D+e=Fe%7B2%2B%7D", "Fe{3+}+e=Fe{2+}"}}) {
        const HttpAnswer answer = Get(port(), c.target);
        EXPECT_EQ(answer.status, 200) << c.target << ": " << answer.body;
        EXPECT_NE(answer.body.find(std::string("\"equation\":\"") + c.equation + "\""),
                  std::string::npos)
            << c.target << ": " << answer.body;
    }
}

TEST_F(ServiceTest, OtherPathsAreNotFoundAndOtherMethodsNotAllowed) {
    // Paths must match exactly: a missing suffix, an extra segment or a trailing slash each give
    // 404.
    for (const char* target :
         {"/balance", "/balance.php/x", "/index.html", "/api/v1", "/style.css/"}) {
        EXPECT_EQ(Get(port(), target).status, 404) << target;
    }
    // OPTIONS is refused here like the others, whereas the JSON API answers it. Each method gets a
    // fresh connection, so what becomes of one after a 405 cannot affect the next.
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        RawConnection connection(port());
        connection.Send(
            std::string(method) +
            " /balance.php?reaction=H2 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer) << method;
        EXPECT_EQ(answer->status, 405) << method;
        EXPECT_EQ(HeaderValue(answer->head, "Allow"), "GET, HEAD");
    }
}

// A program on another origin can ask the JSON API, and a wrong method gets an answer it reads.
TEST_F(ServiceTest, TheJsonApiAnswersAPreflightAndOtherMethodsInJson) {
    RawConnection connection(port());
    connection.Send(
        "OPTIONS /api/v1/balance?reaction=H2 HTTP/1.1\r\nHost: x\r\nOrigin: "
        "http://school.example\r\n"
        "Access-Control-Request-Method: GET\r\n"
        "Access-Control-Request-Headers: content-type, x-requested-with\r\n\r\n");
    const auto preflight = connection.Receive();
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    // Must be empty, since a 204 has no body: stray bytes would be taken for the start of the next
    // answer on this connection.
    EXPECT_EQ(preflight->body, "");
    EXPECT_EQ(HeaderValue(preflight->head, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(HeaderValue(preflight->head, "Access-Control-Allow-Methods"), "GET, HEAD, OPTIONS");
    // The names were asked for in lower case and come back in the service's own spelling, which is
    // fine because header names ignore case.
    EXPECT_EQ(HeaderValue(preflight->head, "Access-Control-Allow-Headers"),
              "Content-Type, X-Requested-With");
    // Only the presence of the header is checked, so the lifetime itself can change without
    // touching this test.
    EXPECT_NE(HeaderValue(preflight->head, "Access-Control-Max-Age"), "");
    // The connection goes on after it, as a browser's does.
    connection.Send("GET /api/v1/balance?reaction=H2%2BO2%3DH2O HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto answer = connection.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->body.find("2H2+O2=2H2O"), std::string::npos) << answer->body;

    for (const char* method : {"POST", "PUT", "DELETE", "PATCH"}) {
        RawConnection other(port());
        other.Send(std::string(method) +
                   " /api/v1/balance HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   "Content-Length: 2\r\n\r\n{}");
        const auto refused = other.Receive();
        ASSERT_TRUE(refused) << method;
        EXPECT_EQ(refused->status, 405) << method;
        // OPTIONS is listed here but not for /balance.php, in line with the preflight answered
        // above.
        EXPECT_EQ(HeaderValue(refused->head, "Allow"), "GET, HEAD, OPTIONS") << method;
        EXPECT_EQ(HeaderValue(refused->head, "Access-Control-Allow-Origin"), "*") << method;
        EXPECT_EQ(HeaderValue(refused->head, "Content-Type"), "application/json") << method;
        EXPECT_NE(refused->body.find("\"code\":\"method-not-allowed\""), std::string::npos)
            << refused->body;
    }
}

TEST_F(ServiceTest, KeepsTheConnectionForTheNextRequest) {
    RawConnection connection(port());
    // Neither request carries a Connection header, since HTTP/1.1 keeps the connection open by
    // default. The second Send fails the test if the service closed after the first answer.
    for (const char* reaction : {"H2+%2B+O2+%3D+H2O", "C+%2B+O2+%3D+CO+%2B+CO2"}) {
        connection.Send(std::string("GET /balance.php?reaction=") + reaction +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto answer = connection.Receive();
        ASSERT_TRUE(answer);
        EXPECT_NE(ThroughTheTool(answer->body), "Fail");
    }
}

TEST_F(ServiceTest, RefusesAnOversizedRequestAndGoesOn) {
    RawConnection connection(port());
    connection.Send("GET /balance.php?reaction=" + std::string(100'000, 'H') +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto answer = connection.Receive();
    // Either outcome is accepted: a 4xx answer, or none, because closing a socket with unread
    // input can reset the connection and lose the reply.
    if (answer) {
        EXPECT_GE(answer->status, 400);
        EXPECT_LT(answer->status, 500);
    }
    EXPECT_TRUE(connection.ClosedWithin(20));
    // A new connection shows that the refusal cost only the one client and not the service.
    EXPECT_EQ(Get(port(), "/").status, 200);
}

TEST_F(ServiceTest, ReactionOverTheLimitIsRefusedOnThePage) {
    // 5000 bytes is over the reader's limit of 4096 but small enough to pass as an HTTP request,
    // so the refusal comes as a page with status 200, unlike the oversized request above.
    const HttpAnswer answer = Get(port(), "/balance.php?reaction=" + std::string(5000, 'H'));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("реакция длиной 5000 байт; читается не больше 4096"),
              std::string::npos);
}

TEST(ServiceLimits, ClosesSlowAndSurplusConnections) {
    // A process of its own, because these tight limits would disturb the tests that share the
    // fixture's service.
    ServiceProcess service({"--idle-timeout", "1", "--max-per-address", "2"});
    {
        // A client that starts a request and then says nothing is let go after the idle
        // timeout, and so is one that says nothing at all.
        RawConnection slow(service.port());
        slow.Send("GET /balance.php?reac");
        // Slow and idle must both be open before the next connection, as they fill the two places
        // allowed per address.
        RawConnection idle(service.port());
        // A third connection from the same address is closed at once.
        RawConnection surplus(service.port());
        surplus.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        // The surplus client gets no HTTP answer at all, even though it sent a whole request.
        EXPECT_FALSE(surplus.Receive().has_value());
        EXPECT_TRUE(slow.ClosedWithin(30));
        EXPECT_TRUE(idle.ClosedWithin(30));
    }
    // Their places are given back once the service has cleaned them up.
    bool answered = false;
    // The service may notice the closed sockets a little later, so the request is retried. A
    // refused connection surfaces as a runtime_error and is followed by a pause of 0.1 s, which
    // gives about 10 s over 100 attempts.
    for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
        try {
            answered = Get(service.port(), "/").status == 200;
        } catch (const std::runtime_error&) {
            usleep(100'000);
        }
    }
    EXPECT_TRUE(answered);
}

TEST(ServiceLifecycle, LogsEachRequestSafelyAndStopsCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        // Stopping ends the process, so each signal needs a new one, with its own log.
        ServiceProcess service;
        Get(service.port(), "/balance.php?reaction=H2+%2B+O2+%3D+H2O");
        // A line break in the query must not start a forged log line.
        Get(service.port(), "/balance.php?reaction=H2%0A127.0.0.1+%22GET+/%22+200");
        Get(service.port(), "/nothing");
        const int status = service.Stop(signal);
        // Stop returns a wait status, and WEXITSTATUS means something only if the process exited
        // by itself. Dying from the signal fails here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Read after the stop, so that the closing "stopped" line is included.
        const std::string log = service.ErrorOutput();
        // The request is logged by path without its query; the reaction follows decoded in a field
        // of its own.
        EXPECT_NE(log.find("127.0.0.1 \"GET /balance.php\" 200 "), std::string::npos) << log;
        EXPECT_NE(log.find("reaction=\"H2 + O2 = H2O\"\n"), std::string::npos) << log;
        // The decoded line break and quotes appear as \x0A and \x22, so the text stays inside its
        // quotes and on one line. The doubled backslashes are C++ escaping for single ones in the
        // log.
        EXPECT_NE(log.find("reaction=\"H2\\x0A127.0.0.1 \\x22GET /\\x22 200\"\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("\"GET /nothing\" 404 "), std::string::npos) << log;
        EXPECT_NE(log.find("zentavir-service: stopped"), std::string::npos) << log;
    }
}

TEST(ServiceCommandLine, HelpAndBadOptions) {
    {
        ChildProcess help(ZENTAVIR_SERVICE_PATH, {"--help"});
        std::string text;
        while (const auto line = help.ReadLine()) text += *line + "\n";
        const int status = help.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (const char* option :
             {"--bind", "--port", "--idle-timeout", "SIGTERM", "/balance.php"}) {
            EXPECT_NE(text.find(option), std::string::npos) << option;
        }
    }
    // In order: a port above 65535, a port that is no number, an option without its value, an
    // unknown option, and a host name where --bind is given one. Naming the vector type on the
    // first element lets the compiler deduce the list's type.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--port", "70000"},
                                                      {"--port", "x"},
                                                      {"--bind"},
                                                      {"--what", "1"},
                                                      {"--bind", "localhost.example"}}) {
        ChildProcess bad(ZENTAVIR_SERVICE_PATH, arguments);
        const int status = bad.Wait();
        // The process must exit by itself with a nonzero code; a crash by signal does not count as
        // a refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << arguments[0];
        EXPECT_NE(bad.ErrorOutput().find("zentavir-service: "), std::string::npos);
    }
}

}  // namespace
}  // namespace zentavir::balancer
