/*
 * Presses the balance command against two scripted servers, home and balance, and checks the
 * requests sent, the texts the boxes went through and the verdict returned. The home page is
 * fetched first and shown in Memo2, which is then cleared before the balance request. The answer
 * goes to Memo2, and the finished equation to Memo1. Where a press breaks off therefore shows in
 * what the boxes still hold.
 */
#include "command/balance_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/cut_equation.h"
#include "tests/loopback/loopback_server.h"
#include "tests/support/answer_pages.h"
#include "tests/support/press_fixture.h"
#include "tests/support/socket_errors.h"

namespace zentavir {
namespace {

using loopback::Reply;
using support::BalancedPage;
using testing::ThrowsMessage;

class BalanceCommandTest : public support::PressFixture {};

TEST_F(BalanceCommandTest, VisitsHomeThenShowsTheEquation) {
    home.Script(Reply::Ok("Домашняя страница"));
    const std::string page = BalancedPage("2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O");
    balance.Script(Reply::Ok(page));

    const CheckedAnswer checked = Press();

    ASSERT_EQ(home.Requests().size(), 1u);
    // The first 16 characters are the whole request line with its CRLF. The 58 compared for the
    // balance request reach just past "Host", leaving out the port, which may differ between runs.
    EXPECT_EQ(home.Requests()[0].bytes.substr(0, 16), "GET / HTTP/1.1\r\n");
    ASSERT_EQ(balance.Requests().size(), 1u);
    EXPECT_EQ(balance.Requests()[0].bytes.substr(0, 58),
              "GET /balance.php?reaction=H2+%2B+O2+%3D+H2O HTTP/1.1\r\nHost");
    // The status box: the home page's text (in Windows-1251) added as a line, cleared, the
    // answer added as a line, then the first cut.
    EXPECT_EQ(Memo2.history,
              (std::vector<Text>{std::string(kWait) +
                                     "\r\n\xC4\xEE\xEC\xE0\xF8\xED\xFF\xFF \xF1\xF2\xF0\xE0"
                                     "\xED\xE8\xF6\xE0",
                                 "", page + "\r\n", FirstCut(page + "\r\n")}));
    // The history holds every text set during the press, so this also shows that the result was
    // written once, with nothing in between.
    EXPECT_EQ(Memo1.history, std::vector<Text>{"2H2+O2=2H2O"});
    EXPECT_TRUE(Edit1.history.empty());
    EXPECT_EQ(checked.verdict, Verdict::kPass);
    EXPECT_EQ(checked.answer, page + "\r\n");
}

TEST_F(BalanceCommandTest, RefusedReactionShowsFailAndKeepsTheResult) {
    home.Script(Reply::Ok("home"));
    const std::string page = "<p>Balanced equation: error, no balance</p> balanced big";
    balance.Script(Reply::Ok(page));

    const CheckedAnswer checked = Press();

    // The caller still has the page that was refused, to tell why.
    EXPECT_EQ(checked.verdict, Verdict::kFail);
    EXPECT_EQ(checked.answer, page + "\r\n");
    EXPECT_EQ(Memo2.GetText(), "Fail");
    EXPECT_EQ(Memo1.GetText(), kSample);
}

// The byte FF cannot occur in UTF-8, so the whole answer decodes to an empty text. Unlike a
// refused reaction, this does write to Memo1, replacing the earlier result with nothing.
TEST_F(BalanceCommandTest, AnswerThatIsNotUtf8EmptiesBothBoxes) {
    home.Script(Reply::Ok("home"));
    balance.Script(Reply::Ok(BalancedPage("2 H<sub>2</sub> \xFF + O<sub>2</sub>")));

    Press();

    EXPECT_EQ(Memo2.GetText(), "");
    EXPECT_EQ(Memo1.history, std::vector<Text>{""});
}

TEST_F(BalanceCommandTest, UnreachableHomeSiteEndsThePressBeforeTheBalanceRequest) {
    // The home address is a closed port, so the command is called directly with these hosts. The
    // waiting text stays in Memo2 because the press ends before the step that clears it.
    const ServiceHosts hosts{.balance = balance.Host(),
                             .home = "127.0.0.1:" + std::to_string(loopback::ClosedPort())};
    EXPECT_THAT(
        [&] {
            RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1, hosts);
        },
        ThrowsMessage<FetchError>(support::ConnectionRefusedError()));
    EXPECT_EQ(balance.ConnectionCount(), 0u);
    EXPECT_EQ(Memo2.GetText(), kWait);
    EXPECT_EQ(Memo1.GetText(), kSample);
}

TEST_F(BalanceCommandTest, FailedBalanceRequestLeavesTheStatusBoxEmpty) {
    home.Script(Reply::Ok("home"));
    balance.Script(Reply::Status("HTTP/1.1 404 Not Found"));

    EXPECT_THAT([&] { Press(); }, ThrowsMessage<FetchError>("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(Memo2.GetText(), "");
    EXPECT_EQ(Memo1.GetText(), kSample);
}

}  // namespace
}  // namespace zentavir
