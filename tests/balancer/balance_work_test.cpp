// Which reactions are quick work, answered at once, and which wait for the search pool.
#include "balancer/balance_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>

#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/balance.h"
#include "tests/reactions/reactions_table.h"

namespace zentavir::balancer {
namespace {

Reaction Read(const std::string& text) {
    Outcome<Reaction> reaction = ReadReaction(text);
    if (const auto* refusal = std::get_if<Refusal>(&reaction)) {
        ADD_FAILURE() << text << ": " << refusal->reason;
        return {};
    }
    return std::get<Reaction>(std::move(reaction));
}

// n species over n - 1 elements: "X1Y1 + X2Y2 + ... = ..." with one element shared in a chain,
// so the reaction balances in one way.
std::string Chain(int species) {
    static const char* const kSymbols[] = {"H", "He", "Li", "Be", "B",  "C",  "N",
                                           "O", "F",  "Ne", "Na", "Mg", "Al", "Si",
                                           "P", "S",  "Cl", "Ar", "K",  "Ca", "Sc"};
    std::string text;
    for (int i = 0; i + 1 < species; ++i) {
        text += std::string(i == 0 ? "" : "+") + kSymbols[i] + kSymbols[i + 1];
    }
    text += "=";
    for (int i = 0; i + 1 < species; ++i) text += kSymbols[i];
    return text;
}

TEST(BalanceWork, TellsQuickFromHeavy) {
    struct Case {
        std::string reaction;
        bool quick;
    };
    const Case cases[] = {
        {"H2+O2=H2O", true},
        {"K4Fe(CN)6+KMnO4+H2SO4=KHSO4+Fe2(SO4)3+MnSO4+HNO3+CO2+H2O", true},
        // Balances in no way, or only with a species at 0: no search either.
        {"H2=O2", true},
        {"NaCl+H2O=NaOH", true},
        // Many ways: the balancer searches for the smallest.
        {"H999999999+O900000400O9=HO99999999+O90000040O", false},
        {"H2+O2=H2O+H2O2", false},
        {"O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3", false},
        // Element rows that depend on each other leave more ways than species less elements.
        {"NaCl+KBr=NaBr+KCl+Na2Cl2", false},
        // One way, but past the bounds of quick work: species, or counts of 2^32 and more.
        {Chain(16), true},
        {Chain(17), false},
        {"H999999999O9=H999999999+O9", true},
        {"(H999999999)5=H2", false},
        {"H999999999H999999999H999999999H999999999H999999999=H2", false},
        {"((H65536)65536)=H2", false},
        {"((H65535)65537)=H2", true},
        // Charge is conserved like an element: a half reaction is one way.
        {"Fe{3+}+e=Fe{2+}", true},
        {"MnO4{-}+H{+}+e=Mn{2+}+H2O", true},
        {"Fe{3+}+Fe{2+}+e=Fe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsQuickToBalance(Read(c.reaction)), c.quick) << c.reaction;
    }
}

// What a request asks is quick to answer only if the hints a refusal looks for are quick too.
TEST(BalanceWork, TellsQuickAnswersFromHeavy) {
    struct Case {
        std::string typed;
        bool quick;
    };
    const Case cases[] = {
        {"H2+O2=H2O", true},
        {"H2+O2=H20", true},  // refused; its hint H2O is one way
        {"C10H22+O2=CO2+H2O", true},
        {"not a reaction", true},  // refused as it is read
        {"H2+O2=H2O+H2O2", false},
        // Refused as read (a count begins with 0), but "H2+O2=H2O+H2OO2" may search.
        {"H2+O2=H2O+H20O2", false},
        // One way as typed (the 0 is a count), but made O it balances in many.
        {"H20+O2=H2O+H2O2", false},
        // Refused for its unclear charges; every reading of them balances in one way.
        {"MnO4-+H++e=Mn2++H2O", true},
        // Refused as read (Fe3+ is unclear), but read as Fe{3+} it may search.
        {"C+O2=CO+CO2+Fe3+", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsQuickToAnswer(c.typed), c.quick) << c.typed;
}

// Quick work never searches: the balancer gives the same outcome without any search time.
TEST(BalanceWork, QuickReactionsBalanceWithoutSearchTime) {
    SearchLimits no_search_time;
    no_search_time.max_time = std::chrono::milliseconds(0);
    int quick = 0;
    for (const ReactionRow& row : ReactionRows()) {
        const Outcome<Reaction> reaction = ReadReaction(row.reaction);
        const auto* read = std::get_if<Reaction>(&reaction);
        if (read == nullptr || !IsQuickToBalance(*read)) continue;
        ++quick;
        const Outcome<Balanced> full = Balance(*read);
        const Outcome<Balanced> without = Balance(*read, no_search_time);
        ASSERT_EQ(full.index(), without.index()) << row.reaction;
        if (const auto* balanced = std::get_if<Balanced>(&full)) {
            EXPECT_EQ(balanced->coefficients, std::get<Balanced>(without).coefficients)
                << row.reaction;
        } else {
            EXPECT_EQ(std::get<Refusal>(full).reason, std::get<Refusal>(without).reason)
                << row.reaction;
        }
    }
    EXPECT_GT(quick, 0);
}

}  // namespace
}  // namespace zentavir::balancer
