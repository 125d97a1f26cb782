#include "command/balance_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/cut_equation.h"
#include "command/memory_box.h"
#include "tests/loopback/loopback_server.h"

namespace zentavir {
namespace {

using loopback::Reply;

// A box that remembers every text it was given.
class RecordingBox : public MemoryBox {
  public:
    using MemoryBox::MemoryBox;
    void SetText(const Text& text) override {
        MemoryBox::SetText(text);
        history.push_back(text);
    }
    std::vector<Text> history;
};

const std::string kSample = "sample line";
const std::string kWait = "Wait...";

// An answer page with the equation between the markers, as a balancing service writes it.
std::string AnswerPage(const std::string& markup) {
    return "<html><body><p>Result of the balancing</p>\n<p>Balanced equation:<br>" + markup +
           "<br><span class=\"balanced big\"></span></p>\n</body></html>\n";
}

class BalanceCommandTest : public testing::Test {
  protected:
    void Press() {
        RunBalanceCommand(PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1,
                          ServiceHosts{.balance = balance.Host(), .home = home.Host()});
    }

    loopback::Server home;
    loopback::Server balance;
    RecordingBox Edit1{"H2 + O2 = H2O"};
    RecordingBox Memo1{kSample};
    RecordingBox Memo2{kWait};
    HttpClient IdHTTP1;
};

TEST_F(BalanceCommandTest, VisitsHomeThenShowsTheEquation) {
    home.Script(Reply::Ok("Домашняя страница"));
    const std::string page = AnswerPage("2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O");
    balance.Script(Reply::Ok(page));

    Press();

    ASSERT_EQ(home.Requests().size(), 1u);
    EXPECT_EQ(home.Requests()[0].bytes.substr(0, 16), "GET / HTTP/1.1\r\n");
    ASSERT_EQ(balance.Requests().size(), 1u);
    EXPECT_EQ(balance.Requests()[0].bytes.substr(0, 58),
              "GET /balance.php?reaction=H2+%2B+O2+%3D+H2O HTTP/1.1\r\nHost");
    // The status box: the home page's text (in Windows-1251) added as a line, cleared, the
    // answer added as a line, then the first cut.
    EXPECT_EQ(Memo2.history,
              (std::vector<Text>{kWait + "\r\n\xC4\xEE\xEC\xE0\xF8\xED\xFF\xFF \xF1\xF2\xF0\xE0"
                                         "\xED\xE8\xF6\xE0",
                                 "", page + "\r\n", FirstCut(page + "\r\n")}));
    EXPECT_EQ(Memo1.history, std::vector<Text>{"2H2+O2=2H2O"});
    EXPECT_TRUE(Edit1.history.empty());
}

TEST_F(BalanceCommandTest, RefusedReactionShowsFailAndKeepsTheResult) {
    home.Script(Reply::Ok("home"));
    balance.Script(Reply::Ok("<p>Balanced equation: error, no balance</p> balanced big"));

    Press();

    EXPECT_EQ(Memo2.GetText(), "Fail");
    EXPECT_EQ(Memo1.GetText(), kSample);
}

TEST_F(BalanceCommandTest, AnswerThatIsNotUtf8EmptiesBothBoxes) {
    home.Script(Reply::Ok("home"));
    balance.Script(Reply::Ok(AnswerPage("2 H<sub>2</sub> \xFF + O<sub>2</sub>")));

    Press();

    EXPECT_EQ(Memo2.GetText(), "");
    EXPECT_EQ(Memo1.history, std::vector<Text>{""});
}

TEST_F(BalanceCommandTest, UnreachableHomeSiteEndsThePressBeforeTheBalanceRequest) {
    try {
        RunBalanceCommand(
            PressBoxes{Edit1, Memo1, Memo2}, IdHTTP1,
            ServiceHosts{.balance = balance.Host(),
                         .home = "127.0.0.1:" + std::to_string(loopback::ClosedPort())});
        ADD_FAILURE() << "no error";
    } catch (const FetchError& error) {
        EXPECT_EQ(std::string(error.what()), "Socket Error # 111\r\nConnection refused");
    }
    EXPECT_EQ(balance.ConnectionCount(), 0u);
    EXPECT_EQ(Memo2.GetText(), kWait);
    EXPECT_EQ(Memo1.GetText(), kSample);
}

TEST_F(BalanceCommandTest, FailedBalanceRequestLeavesTheStatusBoxEmpty) {
    home.Script(Reply::Ok("home"));
    balance.Script(Reply::Status("HTTP/1.1 404 Not Found"));

    EXPECT_THROW(
        {
            try {
                Press();
            } catch (const FetchError& error) {
                EXPECT_EQ(std::string(error.what()), "HTTP/1.1 404 Not Found");
                throw;
            }
        },
        FetchError);
    EXPECT_EQ(Memo2.GetText(), "");
    EXPECT_EQ(Memo1.GetText(), kSample);
}

}  // namespace
}  // namespace zentavir
