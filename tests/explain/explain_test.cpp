/*
 * Reads and balances reactions with ReadAndBalance, hands them to Explain and checks what comes
 * back against sums worked out independently with GMP. Refusals are pinned by the exact text of
 * std::invalid_argument, and running out of budget by the limit that BudgetPassed carries. The
 * tests share no state, since each one balances its own reaction. Within a test the verdict is
 * checked before the redox part is read, because that part is optional.
 */
#include "balancer/explain/explain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "balancer/explain/balance_text.h"
#include "tests/explain/balanced_reaction.h"
#include "tests/reactions/reactions_table.h"

namespace zentavir::balancer::explain {
namespace {

// Every reaction of the shared table that balances is explained: the masses balance, and a
// redox reaction's rows give up as many electrons as they take, as does the equation.
TEST(Explain, EveryBalancedReactionOfTheTable) {
    for (const ReactionRow& row : ReactionRows()) {
        // Such rows have no balance to explain, so they are skipped before ReadAndBalance sees
        // them.
        if (row.expected == "Fail") continue;
        const BalancedReaction balanced = ReadAndBalance(row.reaction);
        const Explanation explanation = Explain(balanced.reaction, balanced.coefficients);
        ASSERT_EQ(explanation.species.size(), balanced.reaction.species.size());
        EXPECT_TRUE(explanation.mass_balance.Equal()) << row.reaction;
        // Other verdicts end here with only the species count and the masses checked; the
        // dereference below relies on this.
        if (explanation.verdict != RedoxVerdict::kRedox) continue;
        const ElectronBalance& balance = *explanation.redox;
        // Exact fractions, because oxidation states can be fractional, such as +8/3, and the sums
        // are compared for equality.
        mpq_class given = 0, taken = 0, up = 0, down = 0;
        // A row counts its electrons times its multiplier: 5 electrons taken twice and 2 given
        // five times both make 10.
        for (const BalanceRow& row_of_balance : balance.rows) {
            (row_of_balance.oxidation ? given : taken) +=
                row_of_balance.electrons.ToMpq() * row_of_balance.multiplier.ToMpz();
            // With all multipliers at zero, both sums would be 0 and still agree.
            EXPECT_GT(row_of_balance.multiplier, 0) << row.reaction;
        }
        // Oxidation raises the state and reduction lowers it, so the two differences are taken in
        // opposite order and both sums come out positive. Two atoms going from +7 to +2 add 5 × 2
        // = 10 to down.
        for (const StateChange& c : balance.oxidized)
            up += (c.to - c.from).ToMpq() * c.atoms.ToMpz();
        for (const StateChange& c : balance.reduced)
            down += (c.from - c.to).ToMpq() * c.atoms.ToMpz();
        EXPECT_EQ(given, taken) << row.reaction;
        EXPECT_EQ(up, down) << row.reaction;
        EXPECT_EQ(balance.electrons.ToMpq(), up) << row.reaction;
        EXPECT_FALSE(ElectronBalanceText(balanced.reaction, explanation).empty());
    }
}

TEST(Explain, AHalfReactionWrittenWithElectrons) {
    // Fe{3+} + e = Fe{2+}: only taken, one electron.
    const BalancedReaction balanced = ReadAndBalance("Fe{3+}+e=Fe{2+}");
    const Explanation explanation = Explain(balanced.reaction, balanced.coefficients);
    ASSERT_EQ(explanation.verdict, RedoxVerdict::kRedox);
    EXPECT_EQ(explanation.redox->electrons, 1);
    EXPECT_EQ(explanation.redox->kind, RedoxKind::kHalfReaction);
    ASSERT_EQ(explanation.redox->rows.size(), 1u);
    EXPECT_EQ(BalanceRowText(explanation.redox->rows[0]), "Fe(+3) + 1e → Fe(+2)");
    // Index 1 is the electron, the second species as written: it has no elements and no mass, yet
    // keeps its place in the list.
    EXPECT_TRUE(explanation.species[1].states.elements.empty());
    EXPECT_EQ(explanation.species[1].molar_mass.grams_per_mole, 0);
}

TEST(Explain, RefusesCoefficientsThatDoNotBalance) {
    const BalancedReaction balanced = ReadAndBalance("H2+O2=H2O");
    // Returning normally counts as a failure too, and an exception of another type escapes the
    // lambda and fails the test.
    const auto refused = [&](const std::vector<mpz_class>& coefficients, const char* why) {
        try {
            Explain(balanced.reaction, coefficients);
            ADD_FAILURE() << "explained " << why;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), why);
        }
    };
    // H agrees, 2 on both sides, while O has 2 on the left and 1 on the right.
    refused({1, 1, 1}, "the coefficients do not balance O");
    refused({2, 1}, "one coefficient per species is needed");
    // Zeros, and the negated solution below, satisfy each element's balance, so only the check of
    // the sign can refuse them.
    refused({0, 0, 0}, "a coefficient is not positive");
    refused({-2, -1, -2}, "a coefficient is not positive");
    // With ones throughout, the left side carries +3 and the right +2 + 2 = +4.
    const BalancedReaction ions = ReadAndBalance("Fe{3+}+Cu=Fe{2+}+Cu{2+}");
    try {
        Explain(ions.reaction, {1, 1, 1, 1});  // atoms balance, the charge does not
        ADD_FAILURE() << "explained an unbalanced charge";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "the coefficients do not balance the charge");
    }
    // Coefficients past 64 bits are checked as exactly: 2·10^19 H2 + 10^19 O2 balance, two more
    // H2O do not.
    const mpz_class ten19("10000000000000000000");
    // H has 4·10^19 atoms on the left and 4 more on the right. O is out by 2 as well, but the
    // message names H.
    refused({2 * ten19, ten19, 2 * ten19 + 2}, "the coefficients do not balance H");
    const Explanation large = Explain(balanced.reaction, {2 * ten19, ten19, 2 * ten19});
    EXPECT_TRUE(large.mass_balance.Equal());
}

TEST(Explain, IsChargedToTheRequestsBudget) {
    const BalancedReaction balanced = ReadAndBalance("KMnO4+HCl=KCl+MnCl2+Cl2+H2O");
    {
        // Within a budget with room: explained, and the steps reported.
        WorkBudget budget(std::chrono::seconds(10));
        const BudgetSlice slice(budget);
        const Explanation explanation = Explain(balanced.reaction, balanced.coefficients, budget);
        EXPECT_EQ(explanation.verdict, RedoxVerdict::kRedox);
    }
    // Gives the limit that stopped Explain, or nothing if it ran to the end, so an explanation
    // that ignores its budget fails the comparisons below.
    const auto passed = [&](WorkBudget& budget) -> std::optional<BudgetPassed::Limit> {
        try {
            Explain(balanced.reaction, balanced.coefficients, budget);
        } catch (const BudgetPassed& passed) {
            return passed.limit;
        }
        return std::nullopt;
    };
    {
        // A budget the balance has spent already: nothing is explained.
        WorkBudget spent(std::chrono::nanoseconds(0));
        // This slice is given no length of its own, so the limit reported is that of the whole
        // budget.
        const BudgetSlice slice(spent);
        EXPECT_EQ(passed(spent), BudgetPassed::Limit::kWhole);
    }
    {
        // A slice that has ended: the explanation goes on elsewhere.
        WorkBudget budget(std::chrono::seconds(10));
        // The whole budget still has its ten seconds; only the slice, zero long, is over.
        const BudgetSlice slice(budget, std::chrono::nanoseconds(0));
        EXPECT_EQ(passed(budget), BudgetPassed::Limit::kSlice);
    }
    {
        WorkBudget called_off;
        // No time limit is set here and no slice is opened, so calling off is the one thing that
        // can stop the work.
        called_off.CallOff();
        EXPECT_EQ(passed(called_off), BudgetPassed::Limit::kCalledOff);
    }
}

}  // namespace
}  // namespace zentavir::balancer::explain
