// GET /api/v1/check and the web page's verdict, through zentavir-service on a free port.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/harness/service_process.h"

namespace zentavir::balancer {
namespace {

using nlohmann::json;

// The tests here send nothing but GET requests and each builds its own expectations, so one
// process serves the whole suite instead of one being started for each test.
class ServiceCheckTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { service_ = std::make_unique<ServiceProcess>(); }
    static void TearDownTestSuite() { service_.reset(); }
    static unsigned port() { return service_->port(); }
    static std::unique_ptr<ServiceProcess> service_;
};

// Empty until SetUpTestSuite has run, so port() may be called from a running test but not from a
// static initializer or a parameter list.
std::unique_ptr<ServiceProcess> ServiceCheckTest::service_;

// One row of the verdict table. The query goes into the address exactly as written, so it must
// already be encoded where encoding is wanted.
struct CheckCase {
    std::string query;  // the "equation" value, encoded as a program sends it
    std::string verdict;
    std::string equation;  // the smallest balance
    json detail;           // what the verdict carries besides
};

// Differences are counted from the coefficients as typed: with 4H2O on the right, O is 8 against 4
// and H is 16 against 8. Charge is compared like an element, so Fe{3+}+e gives 3 - 1 = 2 against
// 0. A whole count is a JSON number, while a fraction such as the 2/3 from 1/3O2 is a string.
TEST_F(ServiceCheckTest, AnswersEachVerdictWithTheSmallestBalance) {
    for (const CheckCase& c : {
             CheckCase{"2KMnO4%2B16HCl%3D2KCl%2B2MnCl2%2B5Cl2%2B8H2O", "correct",
                       "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O", json::object()},
             // "+" and "=" left unencoded, as a person types the address.
             CheckCase{"2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O", "correct",
                       "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O", json::object()},
             CheckCase{"4H2%2B2O2%3D4H2O", "reducible", "2H2+O2=2H2O", {{"divisor", 2}}},
             CheckCase{"H2%2B1%2F2O2%3DH2O", "fractional", "2H2+O2=2H2O", {{"multiplier", 2}}},
             // Two independent ways; the smallest has every coefficient at least 1 and the least
             // sum.
             CheckCase{"4C%2B3O2%3D2CO%2B2CO2", "other_way", "3C+2O2=2CO+CO2", json::object()},
             CheckCase{"2KMnO4%2B16HCl%3D2KCl%2B2MnCl2%2B5Cl2%2B4H2O",
                       "unbalanced",
                       "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O",
                       {{"differences",
                         {{{"element", "O"}, {"left", 8}, {"right", 4}},
                          {{"element", "H"}, {"left", 16}, {"right", 8}}}}}},
             CheckCase{"Fe%7B3%2B%7D%2Be%3DFe",
                       "unbalanced",
                       "Fe{3+}+3e=Fe",
                       {{"differences", {{{"element", "charge"}, {"left", 2}, {"right", 0}}}}}},
             CheckCase{"H2%2B1%2F3O2%3DH2O",
                       "unbalanced",
                       "2H2+O2=2H2O",
                       {{"differences", {{{"element", "O"}, {"left", "2/3"}, {"right", 1}}}}}},
         }) {
        const HttpAnswer answer = Get(port(), "/api/v1/check?equation=" + c.query);
        ASSERT_EQ(answer.status, 200) << c.query << ": " << answer.body;
        EXPECT_EQ(HeaderValue(answer.head, "Content-Type"), "application/json");
        EXPECT_EQ(HeaderValue(answer.head, "Access-Control-Allow-Origin"), "*");
        const json body = json::parse(answer.body);
        EXPECT_EQ(body["verdict"], c.verdict) << c.query;
        EXPECT_EQ(body["equation"], c.equation) << c.query;
        // Just the members named in the row are compared, so the reply may carry more; a row with
        // an empty object checks nothing here.
        for (const auto& [name, value] : c.detail.items()) {
            EXPECT_EQ(body[name], value) << c.query << ": " << name;
        }
        // The wording is left free; the message just has to be there.
        EXPECT_FALSE(body["message"].get<std::string>().empty());
    }
}

// A query that arrives whole but holds an equation that cannot be read or balanced gets 422: in
// H2+O2=NaCl no element stands on both sides, so only zeros would do. A request wrong in itself
// gets 400: the parameter is absent or has another name, or its bytes are not UTF-8, where C0 can
// never occur.
TEST_F(ServiceCheckTest, RefusesAsTheBalanceApiDoes) {
    struct Case {
        std::string target;
        int status;
        std::string code;
    };
    for (const Case& c : {
             Case{"/api/v1/check?equation=H2%2BO2", 422, "no-arrow"},
             Case{"/api/v1/check?equation=Hx%2BO2%3DH2O", 422, "unknown-symbol"},
             Case{"/api/v1/check?equation=H2%2BO2%3DNaCl", 422, "only-zero"},
             Case{"/api/v1/check", 400, "bad-request"},
             // The balance API's parameter is not the check's.
             Case{"/api/v1/check?reaction=H2%2BO2%3DH2O", 400, "bad-request"},
             Case{"/api/v1/check?equation=H2%2BO2%3DH2%C0", 400, "bad-request"},
         }) {
        const HttpAnswer answer = Get(port(), c.target);
        EXPECT_EQ(answer.status, c.status) << c.target << ": " << answer.body;
        const json body = json::parse(answer.body);
        // Three rows share status 422 and three share 400, so the code is what tells the refusals
        // apart.
        EXPECT_EQ(body["error"]["code"], c.code) << c.target << ": " << answer.body;
    }
}

TEST_F(ServiceCheckTest, CarriesTheHeatWithItsEquationAndTheConditions) {
    // Half a mole of O2, a condition written inside the arrow and a heat after the products, all
    // in one value.
    const HttpAnswer answer =
        Get(port(),
            "/api/v1/check?equation=H2%2B1%2F2O2%20%3Dt%C2%B0%3D%20H2O%20%2B%20286%20"
            "%D0%BA%D0%94%D0%B6");
    ASSERT_EQ(answer.status, 200) << answer.body;
    const json body = json::parse(answer.body);
    EXPECT_EQ(body["conditions"], json::array({"t°"}));
    // Clearing the 1/2 multiplies the equation by 2, and the heat goes with it: 286 * 2 = 572.
    // "answer" marks it as belonging to the smallest balance, not to what was typed.
    EXPECT_EQ(body["heat"]["value"], "+572 кДж");
    EXPECT_EQ(body["heat"]["equation"], "2H2+O2=2H2O");
    EXPECT_EQ(body["heat"]["for"], "answer");

    // The balance API says the same of a heat beside its balance.
    const HttpAnswer balance =
        Get(port(), "/api/v1/balance?reaction=H2%2BO2%3DH2O%20%2B%20286%20%D0%BA%D0%94%D0%B6");
    ASSERT_EQ(balance.status, 200) << balance.body;
    const json balanced = json::parse(balance.body);
    // The typed H2+O2=H2O has O 2 against 1, so no single factor turns it into 2H2+O2=2H2O. The
    // heat therefore keeps its typed value and equation, marked "typed".
    EXPECT_EQ(balanced["heat"]["value"], "+286 кДж");
    EXPECT_EQ(balanced["heat"]["equation"], "H2+O2=H2O");
    EXPECT_EQ(balanced["heat"]["for"], "typed");
}

// The web page says above the answer whether the typed coefficients are right, and under it the
// conditions and the heat; a reaction typed without coefficients gets no verdict.
TEST_F(ServiceCheckTest, TheWebPageSaysWhetherTheTypedCoefficientsAreRight) {
    // Texts are matched against the raw HTML, tags included, so a change of markup in the page can
    // fail a row. The absent texts catch a page that shows a second, contradicting verdict.
    struct Case {
        std::string query;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    // Rows with no typed coefficients list the bare attribute name as absent, which rules out
    // every verdict value at once. The fractional row expects both heats, 572 for the answer and
    // 286 as written, and a heat given as Q keeps its sign and letter.
    for (const Case& c : {
             Case{"2KMnO4%2B16HCl%3D2KCl%2B2MnCl2%2B5Cl2%2B8H2O",
                  {"data-verdict=\"correct\"", "Коэффициенты верны"},
                  {"Не уравнено"}},
             Case{"4H2%2B2O2%3D4H2O", {"data-verdict=\"reducible\"", "Можно сократить на 2"}, {}},
             Case{"2KMnO4%2B16HCl%3D2KCl%2B2MnCl2%2B5Cl2%2B4H2O",
                  {"Не уравнено: O — 8 слева, 4 справа; H — 16 слева, 8 справа"},
                  {"Коэффициенты верны"}},
             Case{"4C%2B3O2%3D2CO%2B2CO2",
                  {"Уравнено иначе; наименьшие коэффициенты: 3C+2O2=2CO+CO2"},
                  {}},
             Case{"H2%2B1%2F2O2%3DH2O%2B286%D0%BA%D0%94%D0%B6",
                  {"data-verdict=\"fractional\"", "умножьте на 2",
                   "Тепловой эффект: <strong>+572 кДж</strong>",
                   "(написано +286 кДж для H2+1/2O2=H2O)"},
                  {}},
             Case{"CaCO3%3Dt%C2%B0%3DCaO%2BCO2",
                  {"Условия: <span class=\"condition\">t°</span>"},
                  {"data-verdict"}},
             Case{"H2%2BO2%3DH2O%20-%20Q",
                  {"Тепловой эффект: <strong>-Q</strong> — для уравнения, как оно написано: "
                   "H2+O2=H2O"},
                  {"data-verdict"}},
         }) {
        // The page reads its input from "reaction", where the check API reads "equation".
        const HttpAnswer answer = Get(port(), "/?reaction=" + c.query);
        ASSERT_EQ(answer.status, 200) << c.query;
        for (const std::string& text : c.shown) {
            EXPECT_NE(answer.body.find(text), std::string::npos) << c.query << ": " << text;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(answer.body.find(text), std::string::npos) << c.query << ": " << text;
        }
    }
}

}  // namespace
}  // namespace zentavir::balancer
