/*
 * Checks molar masses as exact fractions and as printed text, then the two sides of an equation
 * weighed with them. MolarMassOf gives one mass per species, and MassBalanceOf multiplies these by
 * the coefficients and adds them up for each side. Expected values are sums done by hand, so a
 * changed atomic weight in the table means redoing the sums that use it.
 */
#include "balancer/explain/molar_mass.h"

#include <gtest/gtest.h>

#include "balancer/explain/balance_text.h"
#include "balancer/explain/rational_text.h"
#include "tests/explain/balanced_reaction.h"

namespace zentavir::balancer::explain {
namespace {

struct MassCase {
    const char* formula;
    // Must be in lowest terms, as GMP's equality expects canonical fractions: 18015/1000 is held
    // as 3603/200.
    mpq_class grams_per_mole;  // added by hand from the table's weights
    // Always three decimals: zeros are kept, as in 256.480, and further digits are rounded, so
    // 5.0106 shows as 5.011.
    const char* shown;
    // False as soon as one element is counted by its mass number instead of a standard weight; the
    // text then names each such element.
    bool standard;
    const char* text;
};

class MolarMassTest : public testing::TestWithParam<MassCase> {};

TEST_P(MolarMassTest, AddsTheStandardAtomicWeightsExactly) {
    const MolarMass mass = MolarMassOf(ReadSpecies(GetParam().formula));
    // The exact value is compared apart from the shown one, since rounding to three decimals could
    // hide a small error in the sum.
    EXPECT_EQ(mass.grams_per_mole.ToMpq(), GetParam().grams_per_mole) << GetParam().formula;
    EXPECT_EQ(DecimalText(mass.grams_per_mole), GetParam().shown);
    EXPECT_EQ(mass.Standard(), GetParam().standard);
    EXPECT_EQ(MolarMassText(mass), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Species, MolarMassTest,
    testing::Values(
        // 2 × 1.008 + 15.999
        MassCase{"H2O", LowestTerms(18015, 1000), "18.015", true, "18.015 г/моль"},
        // 39.098 + 54.938 + 4 × 15.999
        MassCase{"KMnO4", LowestTerms(158032, 1000), "158.032", true, "158.032 г/моль"},
        // 63.546 + 32.06 + 4 × 15.999 + 5 × (2 × 1.008 + 15.999)
        MassCase{"CuSO4*5H2O", LowestTerms(249677, 1000), "249.677", true, "249.677 г/моль"},
        // 2 × 14.007 + 8 × 1.008 + 2 × 51.996 + 7 × 15.999
        MassCase{"(NH4)2Cr2O7", LowestTerms(252063, 1000), "252.063", true, "252.063 г/моль"},
        // 4 × 39.098 + 55.845 + 6 × 12.011 + 6 × 14.007
        MassCase{"K4[Fe(CN)6]", LowestTerms(368345, 1000), "368.345", true, "368.345 г/моль"},
        // An ion weighs what its atoms do.
        MassCase{"Fe{3+}", LowestTerms(55845, 1000), "55.845", true, "55.845 г/моль"},
        // 32.06 × 8: S is given to two decimals only.
        MassCase{"S8", LowestTerms(25648, 100), "256.480", true, "256.480 г/моль"},
        // 4.0026 + 1.008: He is given to four decimals.
        MassCase{"HeH{+}", LowestTerms(50106, 10000), "5.011", true, "5.011 г/моль"},
        // 10^18 × 1.008: past what machine words hold in ten-thousandths, still exact.
        MassCase{"(H1000000000)1000000000", LowestTerms(1008000000000000000, 1),
                 "1008000000000000000.000", true, "1008000000000000000.000 г/моль"},
        // Tc has no standard atomic weight: [97] + 2 × 15.999.
        MassCase{"TcO2", LowestTerms(128998, 1000), "128.998", false,
                 "128.998 г/моль (у Tc нет стандартной атомной массы: взято массовое число самого "
                 "долгоживущего изотопа)"},
        // Radium pertechnetate: 226 + 2 × 97 + 8 × 15.999, both metals by their mass numbers.
        MassCase{"Ra(TcO4)2", LowestTerms(547992, 1000), "547.992", false,
                 "547.992 г/моль (у Ra, Tc нет стандартных атомных масс: взяты массовые числа "
                 "самого долгоживущего изотопа)"}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// The species is built by hand, without any atoms. Nothing is added, so the mass stays 0, and no
// mass number is used, so it still counts as standard.
TEST(MolarMass, TheElectronCountsForNothing) {
    const MolarMass mass = MolarMassOf(Species{{}, Side::kLeft, "e", -1, {}, {}});
    EXPECT_EQ(mass.grams_per_mole, 0);
    EXPECT_TRUE(mass.Standard());
}

TEST(MassBalance, EqualOnBothSidesOfTheEquationAsWritten) {
    const BalancedReaction balanced = ReadAndBalance("KMnO4+HCl=KCl+MnCl2+Cl2+H2O");
    std::vector<MolarMass> masses;
    // One mass per species in the reaction's own order, because masses and coefficients are
    // matched to species by position.
    for (const Species& species : balanced.reaction.species) masses.push_back(MolarMassOf(species));
    const MassBalance balance = MassBalanceOf(
        balanced.reaction,
        std::vector<Whole>(balanced.coefficients.begin(), balanced.coefficients.end()), masses);
    // 2 × 158.032 + 16 × (1.008 + 35.45)
    EXPECT_EQ(balance.left.ToMpq(), LowestTerms(899392, 1000));
    // 2 × 74.548 + 2 × 125.838 + 5 × 70.9 + 8 × 18.015
    EXPECT_EQ(balance.right.ToMpq(), LowestTerms(899392, 1000));
    // Holds without any tolerance, since both sides are exact fractions.
    EXPECT_TRUE(balance.Equal());
}

// MassBalanceOf takes coefficients that do not balance and reports the difference, whereas Explain
// throws for the same 1, 1, 1.
TEST(MassBalance, TellsUnequalSidesApart) {
    const BalancedReaction balanced = ReadAndBalance("H2+O2=H2O");
    std::vector<MolarMass> masses;
    // Only the species of the balanced reaction are used here; its coefficients are replaced by
    // ones below.
    for (const Species& species : balanced.reaction.species) masses.push_back(MolarMassOf(species));
    const MassBalance balance = MassBalanceOf(balanced.reaction, {1, 1, 1}, masses);
    // The left side is heavier by 34.014 − 18.015 = 15.999, exactly the one oxygen atom that the
    // right side lacks.
    EXPECT_EQ(balance.left.ToMpq(), LowestTerms(34014, 1000));  // 2.016 + 31.998
    EXPECT_EQ(balance.right.ToMpq(), LowestTerms(18015, 1000));
    EXPECT_FALSE(balance.Equal());
}

}  // namespace
}  // namespace zentavir::balancer::explain
