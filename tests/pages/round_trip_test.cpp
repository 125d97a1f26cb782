// The answer page is written for the tool's own reader: whatever the service balances, the
// tool's check, cuts and converter must give back exactly the balanced equation.
#include <gtest/gtest.h>

#include <random>
#include <variant>

#include "balancer/reaction/elements.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/reaction_from_query.h"
#include "balancer/reduce_reaction.h"
#include "pages/answer_page.h"
#include "tests/harness/through_the_tool.h"
#include "tests/reactions/reactions_table.h"
#include "tests/support/query_encoding.h"

namespace zentavir::balancer {
namespace {

using support::AsTheServiceReadsIt;

class TableRoundTripTest : public testing::TestWithParam<ReactionRow> {};

TEST_P(TableRoundTripTest, ToolShowsTheCheckedBalance) {
    const ReactionRow& row = GetParam();
    EXPECT_EQ(ThroughTheTool(AnswerPage(row.reaction)), row.expected) << row.reaction;
    EXPECT_EQ(ThroughTheTool(AnswerPage(ReactionFromQuery(AsTheServiceReadsIt(row.reaction)))),
              row.expected)
        << AsTheServiceReadsIt(row.reaction);
}

INSTANTIATE_TEST_SUITE_P(Rows, TableRoundTripTest, testing::ValuesIn(ReactionRows()),
                         [](const auto& info) { return RowName(info.param); });

TEST(BalancedPage, HoldsNoFailureWordAnywhere) {
    // Neither word may hide in the style sheet, the title, attributes or the footer.
    const std::string page = AnswerPage("K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO");
    EXPECT_EQ(page.find("Warning"), std::string::npos);
    EXPECT_EQ(page.find("error"), std::string::npos);
    EXPECT_NE(page.find("Balanced equation:</span><br>K<sub>4</sub>Fe(CN)<sub>6</sub><wbr> + 6 "),
              std::string::npos);
}

TEST(RefusalPage, SaysWhyBesideTheFailureWord) {
    const std::string page = AnswerPage("H2+O2+Ar=H2O");
    EXPECT_NE(page.find("error: </span>Уравнять не удалось: Ar не может участвовать"),
              std::string::npos)
        << page;
    EXPECT_EQ(ThroughTheTool(page), "Fail");
}

TEST(RefusalPage, GivesTheHintOfASlip) {
    // A zero typed for the letter O: refused with the fix, which the tool never shows.
    for (const char* typed : {"CH4+O2=C02+H2O", "H2 + O2 = H20"}) {
        const std::string page = AnswerPage(typed);
        EXPECT_EQ(ThroughTheTool(page), "Fail") << typed;
        EXPECT_NE(page.find("Может быть, вы имели в виду <a href=\"/?reaction="), std::string::npos)
            << page;
    }
    EXPECT_NE(AnswerPage("CH4+O2=C02+H2O").find(">CO2</a>?"), std::string::npos);
    EXPECT_NE(AnswerPage("H2 + O2 = H20").find(">H2O</a>?"), std::string::npos);
}

TEST(RefusalPage, SendsChargesToTheWebPage) {
    // The tool can show no charge: the reason says where they are shown.
    for (const char* typed :
         {"Fe{3+} + e = Fe{2+}", "Cu = Cu^2+ + 2e-", "Fe\u00b3\u207a + 3e = Fe"}) {
        const std::string page = AnswerPage(typed);
        EXPECT_EQ(ThroughTheTool(page), "Fail") << typed;
        EXPECT_NE(page.find("показывает веб-страница сервиса"), std::string::npos) << typed;
    }
}

TEST(ToolPage, ReadsLookAlikeLettersOfTheToolsOwnQuery) {
    // "Н2 + О2 = Н2О" typed with Cyrillic Н and О, as the tool sends it in Windows-1251.
    EXPECT_EQ(ThroughTheTool(AnswerPage(ReactionFromQuery("\xCD"
                                                          "2 + \xCE"
                                                          "2 = \xCD"
                                                          "2\xCE"))),
              "2H2+O2=2H2O");
}

TEST(RefusalPage, EscapesWhatWasTyped) {
    const std::string page = AnswerPage("<script>alert(1)</script>=H2O");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;=H2O"), std::string::npos);
}

// A random formula, as typed and as the tool must show it.
struct RandomFormula {
    std::string typed;
    std::string shown;
};

// How wild the random formulas are.
struct Wildness {
    int max_count;
    int max_depth;
};

class FormulaMaker {
  public:
    FormulaMaker(std::mt19937& random, Wildness wildness) : random_(random), wildness_(wildness) {}

    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // A few elements per reaction, so that many reactions balance; one-letter symbols often.
    void NewPool() {
        pool_.clear();
        for (int e = Between(2, 4); e > 0; --e) {
            static constexpr int kCommon[] = {1, 6, 7, 8, 9, 15, 16, 53};
            pool_.emplace_back(
                ElementSymbol(Chance(0.5) ? kCommon[Between(0, 7)] : Between(1, kElementCount)));
        }
    }

    // A lone one-letter element sometimes: it hides its signs from a careless page.
    RandomFormula Species() {
        if (Chance(0.2)) return {pool_[0], pool_[0]};
        return Formula(0);
    }

    // A reaction as typed (random arrows, typed coefficients and phases) and each species as
    // the tool must show it; `left` species stand before the arrow.
    std::string Reaction(std::vector<std::string>& shown, int& left) {
        NewPool();
        const int species = Between(2, 6);
        left = Between(1, species - 1);
        std::string typed;
        shown.clear();
        for (int j = 0; j < species; ++j) {
            static constexpr const char* kArrows[] = {" = ", " -> ", "=", " <=> "};
            if (j > 0) typed += j == left ? kArrows[Between(0, 3)] : (Chance(0.5) ? " + " : "+");
            if (Chance(0.2)) typed += std::to_string(Between(1, 9));
            const RandomFormula f = Species();
            typed += f.typed;
            if (Chance(0.1)) typed += "(aq)";
            shown.push_back(f.shown);
        }
        return typed;
    }

  private:
    RandomFormula Formula(int depth) {
        RandomFormula f;
        const int parts = Chance(0.2) ? Between(2, 3) : 1;
        for (int i = 0; i < parts; ++i) {
            const RandomFormula units = Units(depth);
            if (i == 0) {
                f.typed += units.typed;
                f.shown += units.shown;
                continue;
            }
            static constexpr const char* kSeparators[] = {"*", ".", "\u00b7"};
            const int count = Count();
            f.typed +=
                kSeparators[Between(0, 2)] + (count > 1 ? std::to_string(count) : "") + units.typed;
            f.shown += "(" + units.shown + ")" + (count > 1 ? std::to_string(count) : "");
        }
        return f;
    }

    RandomFormula Units(int depth) {
        RandomFormula f;
        for (int u = Between(1, 3); u > 0; --u) {
            const int count = Count();
            const std::string typed_count =
                count > 1 ? std::to_string(count) : (Chance(0.1) ? "1" : "");
            const std::string shown_count = count > 1 ? std::to_string(count) : "";
            if (depth < wildness_.max_depth && Chance(0.25)) {
                static constexpr const char* kBrackets[] = {"()", "[]", "{}"};
                const char* brackets = kBrackets[Between(0, 2)];
                const RandomFormula inner = Formula(depth + 1);
                f.typed += brackets[0] + inner.typed + brackets[1] + typed_count;
                f.shown += "(" + inner.shown + ")" + shown_count;
            } else {
                const std::string& symbol = pool_[Between(0, static_cast<int>(pool_.size()) - 1)];
                f.typed += symbol + typed_count;
                f.shown += symbol + shown_count;
            }
        }
        return f;
    }

    int Count() { return Chance(0.5) ? Between(2, wildness_.max_count) : 1; }

    std::mt19937& random_;
    Wildness wildness_;
    std::vector<std::string> pool_;
};

std::string ExpectedEquation(const std::vector<std::string>& shown, int left,
                             const std::vector<mpz_class>& coefficients) {
    std::string expected;
    for (std::size_t j = 0; j < shown.size(); ++j) {
        if (j > 0) expected += static_cast<int>(j) == left ? "=" : "+";
        if (coefficients[j] != 1) expected += coefficients[j].get_str();
        expected += shown[j];
    }
    return expected;
}

TEST(RandomRoundTrip, PageCarriesAnyEquationToTheTool) {
    // Any formulas with any coefficients, small or far past 64 bits: the page must carry
    // them whole through the tool's reader.
    std::mt19937 random(11);
    FormulaMaker maker(random, Wildness{999, 3});
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::string> shown;
        int left = 0;
        const std::string typed = maker.Reaction(shown, left);
        const OrRefusal<Reaction> reaction = ReadReaction(typed);
        ASSERT_TRUE(std::holds_alternative<Reaction>(reaction))
            << typed << ": " << std::get<Refusal>(reaction).reason;
        Balanced balanced;
        for (std::size_t j = 0; j < shown.size(); ++j) {
            mpz_class c = maker.Between(1, maker.Chance(0.3) ? 1 : 99);
            if (maker.Chance(0.05)) c = mpz_class("123456789012345678901234567890") * c;
            balanced.coefficients.push_back(c);
        }
        ASSERT_EQ(ThroughTheTool(BalancedPage(std::get<Reaction>(reaction), balanced, typed)),
                  ExpectedEquation(shown, left, balanced.coefficients))
            << typed;
    }
}

TEST(RandomRoundTrip, ToolShowsWhatTheServiceBalanced) {
    // The whole way, balancing included, for formulas of the size chemistry writes.
    std::mt19937 random(5);
    FormulaMaker maker(random, Wildness{6, 1});
    int balanced_count = 0;
    for (int attempt = 0; attempt < 5000 && balanced_count < 200; ++attempt) {
        std::vector<std::string> shown;
        int left = 0;
        const std::string typed = maker.Reaction(shown, left);
        const OrRefusal<Reaction> reaction = ReadReaction(typed);
        ASSERT_TRUE(std::holds_alternative<Reaction>(reaction)) << typed;
        // A species drawn twice is balanced once reduced (ReducedReactionsThroughTheTool).
        Reaction reduced = std::get<Reaction>(reaction);
        if (ReduceReaction(reduced).Any()) continue;
        const auto balanced = Balance(std::get<Reaction>(reaction));
        if (!std::holds_alternative<Balanced>(balanced)) {
            EXPECT_EQ(ThroughTheTool(AnswerPage(typed)), "Fail") << typed;
            continue;
        }
        ++balanced_count;
        ASSERT_EQ(ThroughTheTool(AnswerPage(typed)),
                  ExpectedEquation(shown, left, std::get<Balanced>(balanced).coefficients))
            << typed;
    }
    EXPECT_EQ(balanced_count, 200);
}

}  // namespace
}  // namespace zentavir::balancer
