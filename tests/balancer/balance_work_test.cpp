// Which reactions are quick work, answered at once, and which wait for the search pool.
#include "balancer/server/balance_work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>

#include "balancer/balance.h"
#include "balancer/read_reaction.h"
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsQuickToBalance(Read(c.reaction)), c.quick) << c.reaction;
    }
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
