// The JSON API's error codes are the refusal kinds' codes, and its OpenAPI description names
// exactly those: every code the API can send is in the description's enum, and every code there
// is one that some request really earns.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/reaction/refusal.h"
#include "balancer/solver/work_budget.h"
#include "pages/balance_json.h"
#include "pages/web_files.h"
#include "tests/solver/synthetic_reactions.h"

namespace zentavir::balancer {
namespace {

using nlohmann::json;

// The error codes in the OpenAPI description, as the service serves it.
std::vector<std::string> DescribedCodes() {
    const auto files = WebFiles();
    const auto file = std::find_if(files.begin(), files.end(), [](const WebFile& f) {
        return f.path == "/api/v1/openapi.json";
    });
    if (file == files.end()) return {};
    const json description = json::parse(file->body);
    return description.at("components")
        .at("schemas")
        .at("Failure")
        .at("properties")
        .at("error")
        .at("properties")
        .at("code")
        .at("enum")
        .get<std::vector<std::string>>();
}

std::vector<std::string> Sorted(std::vector<std::string> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// One request that earns each code the JSON API can send.
struct Earned {
    std::string code;
    unsigned status;
    std::optional<std::string> reaction;  // nothing: the request has no reaction
};

const std::vector<Earned>& EarnedCodes() {
    static const std::vector<Earned> cases = {
        {"bad-request", 400, std::nullopt},
        {"empty", 422, ""},
        {"too-long", 422, std::string(5000, 'H')},
        {"too-many-species", 422, Repeated("H2+", 250) + "H2=H2"},
        {"count-too-large", 422, "H10000000000+O2=H2O"},
        {"nesting-too-deep", 422, Repeated("(", 33) + "H" + Repeated(")", 33) + "=H"},
        {"unreadable", 422, "H2+O2=H2O!"},
        {"unknown-symbol", 422, "H2+O2=H2Q"},
        {"small-letter", 422, "h2o=h2+o2"},
        {"leading-zero", 422, "CH4+O2=C02+H2O"},
        {"zero-count", 422, "H0+O2=H2O"},
        {"unknown-phase", 422, "NaCl(x)=Na+Cl2"},
        {"unclear-charge", 422, "Fe3+ + e = Fe2+"},
        {"mismatched-bracket", 422, "Ca(OH]2=CaO+H2O"},
        {"unclosed-group", 422, "Ca(OH2=CaO+H2O"},
        {"no-arrow", 422, "H2+O2"},
        {"several-arrows", 422, "H2=O2=H2O"},
        {"empty-side", 422, "=H2O"},
        {"only-zero", 422, "H2=O2"},
        {"cannot-take-part", 422, "H2+O2+Ar=H2O"},
        {"must-change-sides", 422, "H2O+H2=O2"},
        {"charge-unbalanced", 422, "Fe{3+}=Fe{2+}"},
        {"nothing-changes", 422, "C+CO+CO2=C+CO+CO2"},
        // Balances in many ways with odd counts: the search runs to its bound on processor time.
        {"too-many-ways", 422, "H99999+O900009+O900000001O9=HOO"},
    };
    return cases;
}

TEST(RefusalCodes, OpenApiDescribesExactlyTheCodesTheJsonApiSends) {
    std::vector<std::string> sent;
    for (const RefusalKind kind : kRefusalKinds) {
        if (RefusalKindRowOf(kind).sent_as_json) sent.emplace_back(RefusalCode(kind));
    }
    const std::vector<std::string> described = DescribedCodes();
    ASSERT_FALSE(described.empty());
    EXPECT_EQ(Sorted(described), Sorted(sent));
    // No code twice in the description.
    std::vector<std::string> unique = Sorted(described);
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
}

TEST(RefusalCodes, EveryCodeTheJsonApiSendsIsEarnedByARequest) {
    std::vector<std::string> earned = {"busy", "method-not-allowed"};
    const json busy = json::parse(BusyJson());
    EXPECT_EQ(busy.at("error").at("code"), "busy");
    EXPECT_EQ(json::parse(NotAllowedJson()).at("error").at("code"), "method-not-allowed");
    for (const Earned& c : EarnedCodes()) {
        const JsonAnswer answer = BalanceJson(c.reaction);
        EXPECT_EQ(answer.status, c.status) << c.code << ": " << answer.body;
        const json body = json::parse(answer.body);
        EXPECT_EQ(body.at("error").at("code"), c.code) << answer.body;
        earned.push_back(c.code);
    }
    // A request whose budget is spent before any search: a large reaction with no time at all.
    BalanceRequest request(OneWayReaction(100, 1).text, OtherWays::kLeaveOut);
    WorkBudget nothing(std::chrono::milliseconds(0));
    const BudgetSlice slice(nothing);
    ASSERT_EQ(request.Work(nothing), BalanceRequest::Progress::kDone);
    const JsonAnswer spent = BalanceJson(request.outcome());
    EXPECT_EQ(spent.status, 422) << spent.body;
    EXPECT_EQ(json::parse(spent.body).at("error").at("code"), "out-of-time") << spent.body;
    earned.emplace_back("out-of-time");
    EXPECT_EQ(Sorted(earned), Sorted(DescribedCodes()));
}

}  // namespace
}  // namespace zentavir::balancer
