// The names the JSON API's explanation sends (the kinds of redox reaction, the verdicts) are
// exactly those of its OpenAPI description, and each is earned by a real request: a budget spent
// before the explanation too, which still answers 200 with the balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/explain/electron_balance.h"
#include "balancer/solver/thread_time.h"
#include "pages/balance_json.h"
#include "pages/web_files.h"
#include "pages/web_page.h"

namespace zentavir::balancer {
namespace {

using nlohmann::json;

json Description() {
    for (const WebFile& file : WebFiles()) {
        if (file.path == "/api/v1/openapi.json") return json::parse(file.body);
    }
    return {};
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

json Explained(const std::string& reaction, WorkBudget::Nanoseconds budget) {
    BalanceRequest request(reaction, OtherWays::kFind, {}, Explaining::kWanted);
    WorkBudget work(budget);
    const BudgetSlice slice(work);
    // A budget too short for anything: spent before the balance, which never looks at the clock
    // for a reaction this small, so that only the explanation finds it spent.
    const auto start = ThreadProcessorTime();
    while (budget < std::chrono::microseconds(5) &&
           ThreadProcessorTime() - start < std::chrono::microseconds(5)) {
    }
    EXPECT_EQ(request.Work(work), BalanceRequest::Progress::kDone);
    const JsonAnswer answer = BalanceJson(request.outcome());
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return json::parse(answer.body);
}

TEST(ExplanationNames, OpenApiDescribesExactlyTheKindsAndVerdictsSent) {
    const json schemas = Description().at("components").at("schemas");
    const auto described_kinds = schemas.at("Redox").at("properties").at("kind").at("enum");
    const auto described_verdicts =
        schemas.at("Explanation").at("properties").at("verdict").at("enum");

    const std::chrono::seconds enough(10);
    std::vector<std::string> kinds, verdicts;
    for (const char* reaction : {"KMnO4+HCl=KCl+MnCl2+Cl2+H2O", "KClO3=KCl+O2",
                                 "Cl2+KOH=KCl+KClO3+H2O", "H2S+SO2=S+H2O", "Fe{3+}+e=Fe{2+}"}) {
        const json body = Explained(reaction, enough);
        kinds.push_back(body.at("redox").at("kind"));
        verdicts.push_back(body.at("explanation").at("verdict"));
    }
    for (const char* reaction : {"NaOH+HCl=NaCl+H2O", "C6H5NO2+H2=C6H5NH2+H2O"}) {
        const json body = Explained(reaction, enough);
        EXPECT_TRUE(body.at("redox").is_null()) << reaction;
        verdicts.push_back(body.at("explanation").at("verdict"));
    }
    const json spent = Explained("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", std::chrono::nanoseconds(1));
    EXPECT_EQ(spent.at("equation"), "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O");
    EXPECT_FALSE(spent.contains("redox"));
    EXPECT_FALSE(spent.at("species").at(0).contains("molar_mass"));
    EXPECT_FALSE(spent.at("explanation").at("note").get<std::string>().empty());
    verdicts.push_back(spent.at("explanation").at("verdict"));

    EXPECT_EQ(Sorted(kinds), Sorted(described_kinds.get<std::vector<std::string>>()));
    std::vector<std::string> unique_verdicts = Sorted(verdicts);
    unique_verdicts.erase(std::unique(unique_verdicts.begin(), unique_verdicts.end()),
                          unique_verdicts.end());
    EXPECT_EQ(unique_verdicts, Sorted(described_verdicts.get<std::vector<std::string>>()));
    // Every kind the chemistry has is among them.
    for (const auto kind :
         {explain::RedoxKind::kIntermolecular, explain::RedoxKind::kIntramolecular,
          explain::RedoxKind::kDisproportionation, explain::RedoxKind::kComproportionation,
          explain::RedoxKind::kHalfReaction}) {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), explain::KindName(kind)), kinds.end());
    }
}

// The web page of a balance whose budget ran out before its explanation: the balance, and a note
// where «Решение» would be; with the explanation, the notebook's multipliers and no note.
TEST(ExplanationNames, TheWebPageSaysWhenTheBudgetRanOut) {
    const auto page = [](WorkBudget::Nanoseconds budget) {
        BalanceRequest request("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", OtherWays::kFind, {},
                               Explaining::kWanted);
        WorkBudget work(budget);
        const BudgetSlice slice(work);
        const auto start = ThreadProcessorTime();
        while (budget < std::chrono::microseconds(5) &&
               ThreadProcessorTime() - start < std::chrono::microseconds(5)) {
        }
        EXPECT_EQ(request.Work(work), BalanceRequest::Progress::kDone);
        return WebPage("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", request.outcome()).body;
    };
    const std::string spent = page(std::chrono::nanoseconds(1));
    EXPECT_NE(spent.find("<span class=\"coefficient\">16</span>"), std::string::npos);
    EXPECT_NE(spent.find("На решение не хватило времени"), std::string::npos);
    EXPECT_EQ(spent.find("class=\"notebook\""), std::string::npos);
    const std::string explained = page(std::chrono::seconds(10));
    EXPECT_EQ(explained.find("На решение не хватило времени"), std::string::npos);
    EXPECT_NE(explained.find("class=\"notebook\""), std::string::npos);
}

}  // namespace
}  // namespace zentavir::balancer
