/*
 * Checks how quantities given for one or two species become moles and grams across a balanced
 * reaction, and which requests are refused. The tests balance an equation through ReadAndBalance
 * and pass its reaction and coefficients to Amounts with the given quantities. Species are
 * addressed by position from zero, the left side first and then the right. Expected fractions are
 * exact, made by LowestTerms, while DecimalText covers the rounded form. The refusal table
 * compares the exception's message word for word.
 */
#include "balancer/explain/amounts.h"

#include <gtest/gtest.h>

#include <string>

#include "balancer/explain/rational_text.h"
#include "tests/explain/balanced_reaction.h"

namespace zentavir::balancer::explain {
namespace {

TEST(Amounts, FromTheAmountOfOneSpecies) {
    // CaCO3 = CaO + CO2, 0.5 mol of CaCO3.
    const BalancedReaction r = ReadAndBalance("CaCO3=CaO+CO2");
    const AmountsResult result =
        Amounts(r.reaction, r.coefficients, {{0, LowestTerms(1, 2), QuantityUnit::kMoles}});
    EXPECT_EQ(result.extent, LowestTerms(1, 2));
    EXPECT_FALSE(result.limiting.has_value());
    ASSERT_EQ(result.species.size(), 3u);
    EXPECT_TRUE(result.species[0].given);
    EXPECT_EQ(result.species[0].grams, LowestTerms(100086, 2000));  // 0.5 × 100.086
    EXPECT_EQ(result.species[1].moles, LowestTerms(1, 2));
    // Both decimal checks sit exactly on a tie at the third place: 28.0385 and 22.0045 go up,
    // where rounding halves to an even digit would give 28.038 and 22.004.
    EXPECT_EQ(DecimalText(result.species[1].grams), "28.039");  // 0.5 × 56.077 = 28.0385
    EXPECT_EQ(DecimalText(result.species[2].grams), "22.005");  // 0.5 × 44.009 = 22.0045
    EXPECT_EQ(result.species[2].excess_moles, 0);
}

TEST(Amounts, FromTheMassOfAProduct) {
    // 2H2 + O2 = 2H2O, 36.03 g of water: 2 mol, so 2 mol of H2 and 1 of O2.
    const BalancedReaction r = ReadAndBalance("H2+O2=H2O");
    // The mass goes through moles to the extent: 36.03 / 18.015 = 2 mol of water, and 2 / its
    // coefficient 2 = 1, which the other coefficients then multiply.
    const AmountsResult result =
        Amounts(r.reaction, r.coefficients, {{2, LowestTerms(3603, 100), QuantityUnit::kGrams}});
    EXPECT_EQ(result.species[2].moles, 2);
    EXPECT_EQ(result.species[0].moles, 2);
    EXPECT_EQ(result.species[0].grams, LowestTerms(4032, 1000));  // 2 × 2.016
    EXPECT_EQ(result.species[1].moles, 1);
    EXPECT_EQ(result.species[1].grams, LowestTerms(31998, 1000));
}

TEST(Amounts, TwoReactantsTheOneUsedUpDecides) {
    // 2H2 + O2 = 2H2O with 4 mol of H2 and 3 mol of O2: H2 allows 2 of the reaction, O2 3.
    const BalancedReaction r = ReadAndBalance("H2+O2=H2O");
    // Oxygen comes first in this list, so the limiting value 0 below is hydrogen's index in the
    // reaction, not its place in the request, which is 1.
    const AmountsResult result =
        Amounts(r.reaction, r.coefficients,
                {{1, mpq_class(3), QuantityUnit::kMoles}, {0, mpq_class(4), QuantityUnit::kMoles}});
    EXPECT_EQ(result.limiting, 0u);
    EXPECT_EQ(result.extent, 2);
    EXPECT_EQ(result.species[2].moles, 4);
    EXPECT_EQ(result.species[2].grams, LowestTerms(7206, 100));  // 4 × 18.015
    // For the reactant in surplus, moles is the part consumed, 2 × 1, and the excess is what
    // remains of the given 3.
    EXPECT_EQ(result.species[1].moles, 2);
    EXPECT_EQ(result.species[1].excess_moles, 1);
    EXPECT_EQ(result.species[1].excess_grams, LowestTerms(31998, 1000));
    EXPECT_EQ(result.species[0].excess_moles, 0);
}

TEST(Amounts, TwoMassesTheLimitingOneByItsMoles) {
    // Fe + S = FeS with 5.6 g Fe (0.10028 mol) and 3.2 g S (0.09981 mol): sulfur runs out.
    const BalancedReaction r = ReadAndBalance("Fe+S=FeS");
    const AmountsResult result = Amounts(r.reaction, r.coefficients,
                                         {{0, LowestTerms(56, 10), QuantityUnit::kGrams},
                                          {1, LowestTerms(32, 10), QuantityUnit::kGrams}});
    EXPECT_EQ(result.limiting, 1u);
    const mpq_class sulfur = LowestTerms(32, 10) / LowestTerms(3206, 100);
    EXPECT_EQ(result.species[2].moles, sulfur);
    EXPECT_EQ(result.species[2].grams, sulfur * LowestTerms(87905, 1000));  // 55.845 + 32.06
    EXPECT_EQ(DecimalText(result.species[2].grams), "8.774");
    EXPECT_EQ(DecimalText(result.species[0].excess_grams), "0.026");  // 5.6 − 5.574
}

// Hydrogen allows 2 / 2 = 1 and oxygen 1 / 1 = 1; on such a tie limiting stays empty although two
// quantities were given.
TEST(Amounts, TwoReactantsInTheRatioOfTheirCoefficientsHaveNoLimitingOne) {
    const BalancedReaction r = ReadAndBalance("H2+O2=H2O");
    const AmountsResult result =
        Amounts(r.reaction, r.coefficients,
                {{0, mpq_class(2), QuantityUnit::kMoles}, {1, mpq_class(1), QuantityUnit::kMoles}});
    EXPECT_FALSE(result.limiting.has_value());
    EXPECT_EQ(result.species[2].moles, 2);
}

// One refused request; name selects the equation in the test besides labelling the row, and why is
// the entire expected message.
struct RefusalCase {
    const char* name;
    std::vector<GivenQuantity> given;
    const char* why;
};

class AmountsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(AmountsRefusalTest, SaysWhy) {
    const BalancedReaction r = ReadAndBalance("Fe{3+}+e=Fe{2+}");
    const BalancedReaction water = ReadAndBalance("H2+O2=H2O");
    // Only the electron row uses the equation with a free electron, at index 1. Renaming that row
    // would switch it to water, where index 1 is O2 and the expected message could not come.
    const bool electron_case = std::string(GetParam().name) == "MassOfTheElectron";
    const BalancedReaction& used = electron_case ? r : water;
    try {
        Amounts(used.reaction, used.coefficients, GetParam().given);
        FAIL() << "no refusal";
    } catch (const AmountsError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().why);
    }
}

// Apart from the electron row, indices refer to H2, O2 and H2O. Messages count species from one,
// so index 3 is reported as number 4. A reactant given twice is refused even when the units
// differ.
INSTANTIATE_TEST_SUITE_P(
    Requests, AmountsRefusalTest,
    testing::Values(
        RefusalCase{"NothingGiven",
                    {},
                    "дайте массу или количество одного вещества или двух исходных веществ"},
        RefusalCase{"ThreeGiven",
                    {{0, 1, QuantityUnit::kMoles},
                     {1, 1, QuantityUnit::kMoles},
                     {2, 1, QuantityUnit::kMoles}},
                    "дайте массу или количество одного вещества или двух исходных веществ"},
        RefusalCase{
            "NoSuchSpecies", {{3, 1, QuantityUnit::kMoles}}, "в реакции нет вещества номер 4"},
        RefusalCase{"Zero",
                    {{0, 0, QuantityUnit::kGrams}},
                    "масса и количество вещества должны быть больше нуля"},
        RefusalCase{"Negative",
                    {{0, -1, QuantityUnit::kMoles}},
                    "масса и количество вещества должны быть больше нуля"},
        RefusalCase{"AProductAsSecond",
                    {{0, 1, QuantityUnit::kMoles}, {2, 1, QuantityUnit::kMoles}},
                    "два данных вещества должны быть разными исходными веществами"},
        RefusalCase{"OneSpeciesTwice",
                    {{0, 1, QuantityUnit::kMoles}, {0, 2, QuantityUnit::kGrams}},
                    "два данных вещества должны быть разными исходными веществами"},
        RefusalCase{"MassOfTheElectron",
                    {{1, 1, QuantityUnit::kGrams}},
                    "массу электрона в расчёте не учитывают: дайте количество вещества"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavir::balancer::explain
