// Runs the real zentavir-cli program against a loopback server.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/loopback/loopback_server.h"
#include "tests/support/answer_pages.h"
#include "tests/support/child_process.h"
#include "tests/support/socket_errors.h"

namespace zentavir {
namespace {

using loopback::Reply;
using support::BalancedPage;
using support::Finished;
using support::RefusalPage;

const std::string kHydrogenMarkup = "2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O";
// Our own service's refusal, as it writes it.
const std::string kRefusal =
    "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Зентавир: не "
    "уравнено</title>\n<style>.refused{border-left:5px solid #b3412f}</style>\n</head>\n<body>"
    "\n<main>\n<h1>Зентавир</h1>\n<form action=\"/balance.php\"><input name=\"reaction\" "
    "value=\"CO=CO2\"><button type=\"submit\">Уравнять</button></form>\n<section class=\"answer "
    "refused\"><p>Уравнять не удалось (error): no balance exists: only zero coefficients "
    "balance the atoms of this reaction (is a formula mistyped?).</p><p class=\"note\">The "
    "reaction was not balanced.</p></section>\n</main>\n</body>\n</html>\n";
const std::string kRefusalReason =
    "Уравнять не удалось (error): no balance exists: only zero coefficients balance the atoms "
    "of this reaction (is a formula mistyped?).";

class CliTest : public testing::Test {
  protected:
    Finished Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return support::RunToEnd(ZENTAVIR_CLI_PATH, arguments,
                                 {{"ZENTAVIR_BALANCE_HOST", server.Host()},
                                  {"ZENTAVIR_HOME_HOST", server.Host()},
                                  {"http_proxy", std::nullopt}},
                                 input);
    }
    // The request line of every balance request (each press visits the home page first).
    std::vector<std::string> BalanceRequestLines() const {
        std::vector<std::string> lines;
        const auto requests = server.Requests();
        for (std::size_t i = 1; i < requests.size(); i += 2) {
            lines.push_back(requests[i].bytes.substr(0, requests[i].bytes.find("\r\n")));
        }
        return lines;
    }
    // Scripts one press: the home page, then `answer`.
    void ScriptPress(const Reply& answer) {
        server.Script(Reply::Ok("home"));
        server.Script(answer);
    }

    loopback::Server server;
};

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string request_line;
};

void PrintTo(const ArgumentsCase& row, std::ostream* out) { *out << row.name; }

class CliArgumentsTest : public CliTest, public testing::WithParamInterface<ArgumentsCase> {};

TEST_P(CliArgumentsTest, BalancesTheReactionTheArgumentsSpell) {
    ScriptPress(Reply::Ok(BalancedPage("Fe + S = FeS")));

    const Finished finished = Run(GetParam().arguments);

    EXPECT_EQ(finished.exit_code, 0);
    EXPECT_EQ(finished.out, "Fe+S=FeS\n");
    EXPECT_EQ(finished.err, "");
    EXPECT_EQ(BalanceRequestLines(), std::vector<std::string>{GetParam().request_line});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CliArgumentsTest,
    testing::Values(ArgumentsCase{"Quoted",
                                  {"Fe + S = FeS"},
                                  "GET /balance.php?reaction=Fe+%2B+S+%3D+FeS HTTP/1.1"},
                    // As people type it, without quotes: the words are one reaction.
                    ArgumentsCase{"Unquoted",
                                  {"Fe", "+", "S", "=", "FeS"},
                                  "GET /balance.php?reaction=Fe+%2B+S+%3D+FeS HTTP/1.1"},
                    // After "--" nothing is an option, so a reaction may begin with "-".
                    ArgumentsCase{"AfterTheEndOfOptions",
                                  {"--", "--help", "+", "-h"},
                                  "GET /balance.php?reaction=--help+%2B+-h HTTP/1.1"},
                    ArgumentsCase{"CyrillicAsWindows1251",
                                  {"Железо", "+", "S"},
                                  "GET /balance.php?reaction=%C6%E5%EB%E5%E7%EE+%2B+S HTTP/1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, PrintsFailAndTheServicesReasonAndExitsOne) {
    struct Case {
        std::string page;
        std::string reason;
    };
    const Case cases[] = {
        {kRefusal, kRefusalReason + "\n"},
        // Read as a person reads the page: markup, the head, scripts and references undone.
        {"<html><head><script>var error = 1;</script></head><body><p>Balance of Xx=Yy:</p>"
         "<p><b>Warning</b>: Xx&nbsp;is &lt;no&gt;\n   element</p></body></html>",
         "Warning: Xx is <no> element\n"},
        // A failure word that stands only in markup: no reason to tell.
        {"<html><body class=\"error\"><p>Sorry.</p></body></html>", ""},
        // The page's own text cannot drive the terminal.
        {"<p>error \x1B]0;title\x07\xC2\x9B"
         "2J</p>",
         "error ?]0;title??2J\n"},
    };
    for (const Case& c : cases) {
        ScriptPress(Reply::Ok(c.page));
        const Finished finished = Run({"Xx=Yy"});
        EXPECT_EQ(finished.exit_code, 1);
        EXPECT_EQ(finished.out, "Fail\n");
        EXPECT_EQ(finished.err, c.reason);
    }
    // The reason came from the page the press fetched: no request more.
    EXPECT_EQ(server.Requests().size(), 2 * std::size(cases));
}

TEST_F(CliTest, AnAnswerWithoutAnEquationIsAnError) {
    for (const std::string& page :
         {RefusalPage("Down for maintenance, back soon."), BalancedPage("2 H<sub>2</sub> \xFF")}) {
        ScriptPress(Reply::Ok(page));
        const Finished finished = Run({"H2+O2=H2O"});
        EXPECT_EQ(finished.exit_code, 2) << page;
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, "The answer holds no equation.\n");
    }
}

// The error as the error box shows it, after the host that the command asked: a teacher who
// set one variable sees which host failed.
TEST_F(CliTest, PrintsTheHostAskedAndTheErrorAsTheErrorBoxShowsItAndExitsTwo) {
    const std::string balance_failed =
        "The request to the balancing service at " + server.Host() + " failed: ";
    ScriptPress(Reply::Status("HTTP/1.1 404 Not Found"));
    Finished finished = Run({"H2+O2=H2O"});
    EXPECT_EQ(finished.exit_code, 2);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, balance_failed + "HTTP/1.1 404 Not Found.\n");

    // A server's own text reaches the terminal without its control characters.
    ScriptPress(Reply::Status("HTTP/1.1 404 \x1B]0;title\x07\x1B[2JGone\x98"));
    finished = Run({"H2+O2=H2O"});
    EXPECT_EQ(finished.exit_code, 2);
    EXPECT_EQ(finished.err, balance_failed + "HTTP/1.1 404 ?]0;title??[2JGone?.\n");

    // One variable names both hosts: the home visit goes to the closed port first.
    const std::string closed = "127.0.0.1:" + std::to_string(loopback::ClosedPort());
    for (const char* variable : {"ZENTAVIR_HOME_HOST", "ZENTAVIR_BALANCE_HOST"}) {
        const char* other = std::string_view(variable) == "ZENTAVIR_HOME_HOST"
                                ? "ZENTAVIR_BALANCE_HOST"
                                : "ZENTAVIR_HOME_HOST";
        finished = support::RunToEnd(
            ZENTAVIR_CLI_PATH, {"H2+O2=H2O"},
            {{variable, closed}, {other, std::nullopt}, {"http_proxy", std::nullopt}});
        EXPECT_EQ(finished.exit_code, 2);
        EXPECT_EQ(finished.err, "The request to the home site at " + closed +
                                    " failed: Socket Error # " +
                                    std::to_string(support::ConnectionRefusedNumber()) +
                                    "\nConnection refused.\n");
    }

    // The home site answers; the balancing service is the one that cannot be reached.
    server.Script(Reply::Ok("home"));
    finished = support::RunToEnd(ZENTAVIR_CLI_PATH, {"H2+O2=H2O"},
                                 {{"ZENTAVIR_HOME_HOST", server.Host()},
                                  {"ZENTAVIR_BALANCE_HOST", closed},
                                  {"http_proxy", std::nullopt}});
    EXPECT_EQ(finished.exit_code, 2);
    // The system's own number: 111 on Linux, 10061 on Windows (as the tool shows there).
    EXPECT_EQ(finished.err,
              "The request to the balancing service at " + closed + " failed: Socket Error # " +
                  std::to_string(support::ConnectionRefusedNumber()) + "\nConnection refused.\n");
}

struct WorksheetCase {
    const char* name;
    std::string input;
    std::vector<Reply> answers;  ///< one per line that is not blank
    std::string out;
    std::string err;
    int exit_code;
    std::size_t connections;  ///< the client closes a connection after an error status
};

void PrintTo(const WorksheetCase& row, std::ostream* out) { *out << row.name; }

class WorksheetTest : public CliTest, public testing::WithParamInterface<WorksheetCase> {};

TEST_P(WorksheetTest, OneLineOutForEachLineIn) {
    for (const Reply& answer : GetParam().answers) ScriptPress(answer);

    const Finished finished = Run({}, GetParam().input);

    EXPECT_EQ(finished.out, GetParam().out);
    // "HOST" stands for the loopback server's host and port, known only once it runs.
    std::string err = GetParam().err;
    for (std::size_t at = err.find("HOST"); at != std::string::npos; at = err.find("HOST")) {
        err.replace(at, 4, server.Host());
    }
    EXPECT_EQ(finished.err, err);
    EXPECT_EQ(finished.exit_code, GetParam().exit_code);
    // Every press, and the home visit before each, on one kept connection.
    EXPECT_EQ(server.Requests().size(), 2 * GetParam().answers.size());
    EXPECT_EQ(server.ConnectionCount(), GetParam().connections);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WorksheetTest,
    testing::Values(WorksheetCase{"AllBalanced",
                                  "H2+O2=H2O\r\n\n  \nFe + S = FeS",
                                  {Reply::Ok(BalancedPage(kHydrogenMarkup)),
                                   Reply::Ok(BalancedPage("Fe + S = FeS"))},
                                  "2H2+O2=2H2O\n\n\nFe+S=FeS\n",
                                  "",
                                  0,
                                  1},
                    WorksheetCase{"OneFails",
                                  "H2+O2=H2O\nCO=CO2\nFe+S=FeS\n",
                                  {Reply::Ok(BalancedPage(kHydrogenMarkup)), Reply::Ok(kRefusal),
                                   Reply::Ok(BalancedPage("Fe + S = FeS"))},
                                  "2H2+O2=2H2O\nFail\nFe+S=FeS\n",
                                  "line 2: " + kRefusalReason + "\n",
                                  1,
                                  1},
                    WorksheetCase{"OneFailsAndOneErrs",
                                  "H2+O2=H2O\nCO=CO2\n\nH2+O2=H2O\nFe+S=FeS\nH2+O2=H2O\n\xFF=H2\n",
                                  {Reply::Ok(BalancedPage(kHydrogenMarkup)), Reply::Ok(kRefusal),
                                   Reply::Status("HTTP/1.1 503 Service Unavailable"),
                                   Reply::Ok(RefusalPage("Down for maintenance.")),
                                   Reply::Ok(BalancedPage(kHydrogenMarkup))},
                                  "2H2+O2=2H2O\nFail\n\n\n\n2H2+O2=2H2O\n\n",
                                  "line 2: " + kRefusalReason +
                                      "\nline 4: The request to the balancing service at HOST "
                                      "failed: HTTP/1.1 503 Service Unavailable.\n"
                                      "line 5: The answer holds no equation.\n"
                                      "line 7: zentavir-cli: the reaction is not valid UTF-8.\n",
                                  2,
                                  2},
                    WorksheetCase{"Empty", "", {}, "", "", 0, 0},
                    // Windows editors start a UTF-8 file with a byte-order mark; joined files
                    // hold more than one.
                    WorksheetCase{"ByteOrderMarks",
                                  "\xEF\xBB\xBF"
                                  "H2+O2=H2O\r\n\xEF\xBB\xBF\n\xEF\xBB\xBF"
                                  "Fe + S = FeS\n",
                                  {Reply::Ok(BalancedPage(kHydrogenMarkup)),
                                   Reply::Ok(BalancedPage("Fe + S = FeS"))},
                                  "2H2+O2=2H2O\n\nFe+S=FeS\n",
                                  "",
                                  0,
                                  1},
                    // Longer than a service reads: not sent, and the worksheet goes on. Spaces,
                    // which the request leaves out, do not count.
                    WorksheetCase{"TooLongLine",
                                  "H2+O2=H2O\n" + std::string(10 << 20, 'H') + "=H2\n" +
                                      std::string(4096, 'H') + std::string(100, ' ') + "\n" +
                                      std::string(4097, 'H') + "\nFe + S = FeS\n",
                                  {Reply::Ok(BalancedPage(kHydrogenMarkup)), Reply::Ok(kRefusal),
                                   Reply::Ok(BalancedPage("Fe + S = FeS"))},
                                  "2H2+O2=2H2O\n\nFail\n\nFe+S=FeS\n",
                                  "line 2: longer than 4096 bytes\nline 3: " + kRefusalReason +
                                      "\nline 4: longer than 4096 bytes\n",
                                  2,
                                  1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, WorksheetLinesAreSentAsTheWindowSendsThem) {
    ScriptPress(Reply::Ok(BalancedPage(kHydrogenMarkup)));
    ScriptPress(Reply::Ok(BalancedPage(kHydrogenMarkup)));

    const Finished finished = Run({}, "Водород: H2+O2=H2O\r\nH2 + O2 = H2O\n");

    EXPECT_EQ(finished.out, "2H2+O2=2H2O\n2H2+O2=2H2O\n");
    EXPECT_EQ(BalanceRequestLines(),
              (std::vector<std::string>{
                  "GET /balance.php?reaction=%C2%EE%E4%EE%F0%EE%E4%3AH2+%2B+O2+%3D+H2O HTTP/1.1",
                  "GET /balance.php?reaction=H2+%2B+O2+%3D+H2O HTTP/1.1"}));
}

// With neither variable set, nothing outside the command is asked: the balancing service runs
// inside it, and its requests leave no log lines on standard error (only a refusal's reason).
TEST_F(CliTest, WithNeitherVariableBalancesWithTheServiceInside) {
    struct Case {
        const char* typed;
        const char* out;
        int exit_code;
        const char* err;
    };
    for (const Case& c :
         {Case{"KNO3+S+C=K2S+N2+CO2", "2KNO3+S+3C=K2S+N2+3CO2\n", 0, ""},
          Case{"K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO",
               "K4Fe(CN)6+6H2SO4+6H2O=2K2SO4+FeSO4+3(NH4)2SO4+6CO\n", 0, ""},
          // The reason names the charge as typed; the hint is the reading that balances.
          Case{"Fe3+ + e = Fe2+", "Fail\n", 1,
               "error: Уравнять не удалось: заряд у «Fe3+» записан неясно: цифры перед знаком "
               "читаются и как индекс, и как заряд; пишите заряд в фигурных скобках, как Fe{3+} "
               "или SO4{2-}, или после ^, как Fe^3+.\nМожет быть, вы имели в виду Fe{3+}, "
               "Fe{2+}?\n"}}) {
        const Finished outcome = support::RunToEnd(
            ZENTAVIR_CLI_PATH, {c.typed},
            {{"ZENTAVIR_BALANCE_HOST", std::nullopt}, {"ZENTAVIR_HOME_HOST", std::nullopt}});
        EXPECT_EQ(outcome.out, c.out) << c.typed << outcome.err;
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.typed;
        EXPECT_EQ(outcome.err, c.err) << c.typed;
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

// A person who runs the command with no reaction from a terminal gets how to use it, not a
// command that waits in silence for a worksheet; script(1) gives it a terminal, as a shell does.
TEST_F(CliTest, OnATerminalWithoutAReactionSaysHowToUseIt) {
#ifdef _WIN32
    GTEST_SKIP() << "no console window can be given to the program here: script(1), which gives "
                    "it a terminal, is POSIX's";
#else
    char directory[] = "/tmp/zentavir-cli-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string err_path = std::string(directory) + "/err";
    const Finished finished = support::RunToEnd(
        "/usr/bin/script",
        {"-qec", "timeout 20 '" ZENTAVIR_CLI_PATH "' 2>'" + err_path + "'; echo \"exit $?\"",
         "/dev/null"},
        {{"ZENTAVIR_BALANCE_HOST", server.Host()}, {"ZENTAVIR_HOME_HOST", server.Host()}});
    std::ifstream err_file(err_path);
    const std::string err((std::istreambuf_iterator<char>(err_file)),
                          std::istreambuf_iterator<char>());
    std::remove(err_path.c_str());
    rmdir(directory);

    EXPECT_NE(finished.out.find("exit 2"), std::string::npos) << finished.out;
    EXPECT_TRUE(err.starts_with("Usage: zentavir-cli [--explain] [REACTION...]")) << err;
    EXPECT_EQ(server.ConnectionCount(), 0u);
#endif
}

TEST_F(CliTest, RefusesAHostVariableThatIsNoHost) {
    const Finished finished =
        support::RunToEnd(ZENTAVIR_CLI_PATH, {"H2+O2=H2O"},
                          {{"ZENTAVIR_BALANCE_HOST", server.Host() + "/x?reaction=y"}});
    EXPECT_EQ(finished.exit_code, 2);
    EXPECT_NE(finished.err.find("ZENTAVIR_BALANCE_HOST"), std::string::npos) << finished.err;
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST_F(CliTest, HelpAndUsageMistakes) {
    Finished finished = Run({"--help"});
    EXPECT_EQ(finished.exit_code, 0);
    EXPECT_NE(finished.out.find("ZENTAVIR_BALANCE_HOST"), std::string::npos);
    EXPECT_NE(finished.out.find("ZENTAVIR_HOME_HOST"), std::string::npos);
    EXPECT_NE(finished.out.find("zentavir-cli --check < WORKSHEET"), std::string::npos);

    struct Case {
        std::vector<std::string> arguments;
        std::string err;
        bool bytes = false;  ///< arguments that are bytes, not text
    };
    for (const Case& c : {
             // Quoted back as typed: UTF-8 stays UTF-8.
             Case{{"--vérbose"},
                  "zentavir-cli: unknown option \"--vérbose\" (see zentavir-cli "
                  "--help)\n"},
             Case{{"H2", "-x", "O2"},
                  "zentavir-cli: unknown option \"-x\" (see zentavir-cli --help)\n"},
             // ... but never as characters that drive the terminal ...
             Case{{"-\x1B[2J\xC2\x9B"},
                  "zentavir-cli: unknown option \"-?[2J?\" (see zentavir-cli --help)\n"},
             // ... nor as bytes.
             Case{{"-\x1B[2J\xFF\xC2\x9B"},
                  "zentavir-cli: unknown option \"-?[2J??\" (see zentavir-cli --help)\n",
                  true},
             Case{{"\xFF"}, "zentavir-cli: the reaction is not valid UTF-8.\n", true},
             Case{{"--check", "--explain", "2H2+O2=2H2O"},
                  "zentavir-cli: --check and --explain do not go together.\n"},
         }) {
#ifdef _WIN32
        // Windows' arguments are UTF-16 text: no program can be given bytes that are not text.
        if (c.bytes) continue;
#endif
        finished = Run(c.arguments);
        EXPECT_EQ(finished.exit_code, 2) << c.arguments[0];
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, c.err);
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

}  // namespace
}  // namespace zentavir
