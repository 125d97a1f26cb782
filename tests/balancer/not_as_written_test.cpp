// What a reaction becomes when it does not balance as written: reduced to what changes,
// completed by its medium, or offered a hint only where the hinted reaction balances.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/plain_equation.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/reduce_reaction.h"
#include "balancer/typed_balance.h"

namespace zentavir::balancer {
namespace {

// Atoms by element, and the charge under key 0, of one side minus the other, by the equation's
// own coefficients: all zero when the equation holds.
std::map<int, long long> Differences(const std::string& equation) {
    const OrRefusal<Reaction> read = ReadReaction(equation);
    EXPECT_TRUE(std::holds_alternative<Reaction>(read)) << equation;
    std::map<int, long long> totals;
    if (!std::holds_alternative<Reaction>(read)) return totals;
    struct Counter {
        std::map<int, long long>& totals;
        void Add(const std::vector<Part>& parts, long long times) {
            for (const Part& part : parts) {
                for (const Unit& unit : part.units) {
                    const long long n = times * part.count * unit.count;
                    if (unit.element == 0) {
                        Add(unit.group, n);
                    } else {
                        totals[unit.element] += n;
                    }
                }
            }
        }
    } counter{totals};
    for (const Species& species : std::get<Reaction>(read).species) {
        const long long sign = species.side == Side::kLeft ? 1 : -1;
        const long long coefficient =
            species.coefficient.empty() ? 1 : std::stoll(species.coefficient);
        counter.Add(species.formula, sign * coefficient);
        totals[0] += sign * coefficient * species.charge;
    }
    std::erase_if(totals, [](const auto& total) { return total.second == 0; });
    return totals;
}

struct HintCase {
    const char* name;
    std::string typed;
    std::string code;
    std::string hint;  // "" when no hint is due
};

class HintsThatBalance : public testing::TestWithParam<HintCase> {};

TEST_P(HintsThatBalance, OfferAHintOnlyWhereItsReactionBalances) {
    const HintCase& c = GetParam();
    const auto answer = BalanceTyped(c.typed);
    ASSERT_TRUE(std::holds_alternative<Refusal>(answer)) << c.typed;
    const Refusal& refusal = std::get<Refusal>(answer);
    EXPECT_EQ(RefusalCode(refusal.kind), c.code) << refusal.reason;
    EXPECT_EQ(refusal.hint, c.hint) << refusal.reason;
    if (refusal.hint.empty()) {
        EXPECT_EQ(refusal.corrected, "");
    } else {
        const auto corrected = BalanceTyped(refusal.corrected);
        EXPECT_TRUE(std::holds_alternative<TypedBalance>(corrected)) << refusal.corrected;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HintsThatBalance,
    testing::Values(
        // A word of heat or of a condition in a species' place is none of the formulas its
        // capitals would make ("HeAt", "T°").
        HintCase{"HeatAsASpecies", "CaCO3+heat=CaO+CO2", "unreadable", ""},
        HintCase{"HeatAfterTheRightSide", "H2+O2=H2O+heat", "unreadable", ""},
        HintCase{"HeatingAsASpecies", "CaCO3=CaO+CO2+t°", "unclear-charge", ""},
        HintCase{"LightAsASpecies", "H2+Cl2+hν=HCl", "unclear-charge", ""},
        // The 0 of a number is no O: "Fe1000(CN)200O" balances, but nobody meant it.
        HintCase{"ZerosOfANumber", "Fe1000(CN)2000+H2O2=Fe2O3+HCN+H2O", "must-change-sides", ""},
        // "HO+O2=H2O" does not balance.
        HintCase{"ZeroForACountThatDoesNotBalance", "H0+O2=H2O", "zero-count", ""},
        // The same slip further on is fixed too before the hinted reaction is balanced.
        HintCase{"SmallLettersEverywhere", "h2o=h2+o2", "small-letter", "H2O"},
        HintCase{"CapitalForSmall", "NaCL=Na+Cl2", "unknown-symbol", "NaCl"},
        // "NaCl=NaCl" is an identity: nothing to balance, so no hint.
        HintCase{"HintToAnIdentity", "nacl=NaCl", "small-letter", ""},
        HintCase{"ZeroForO", "H2+O2=H20", "cannot-take-part", "H2O"}),
    [](const testing::TestParamInfo<HintCase>& info) { return info.param.name; });

TEST(HintsThatBalance, WordsOfAConditionAreNamedAsConditions) {
    const auto answer = BalanceTyped("CaCO3+heat=CaO+CO2");
    ASSERT_TRUE(std::holds_alternative<Refusal>(answer));
    const Refusal& refusal = std::get<Refusal>(answer);
    EXPECT_NE(refusal.reason.find("«heat» — условие или теплота"), std::string::npos)
        << refusal.reason;
    EXPECT_EQ(refusal.position, 7u);
}

struct ReducedCase {
    const char* name;
    std::string typed;
    std::string equation;  // "" when refused: nothing changes
    std::vector<std::string> removed;
    std::vector<std::string> merged;
};

class Reducing : public testing::TestWithParam<ReducedCase> {};

TEST_P(Reducing, BalancesWhatChangesAndSaysWhatWasTakenOut) {
    const ReducedCase& c = GetParam();
    const auto answer = BalanceTyped(c.typed, OtherWays::kFind);
    if (c.equation.empty()) {
        ASSERT_TRUE(std::holds_alternative<Refusal>(answer)) << c.typed;
        const Refusal& refusal = std::get<Refusal>(answer);
        EXPECT_EQ(refusal.kind, RefusalKind::kNothingChanges) << refusal.reason;
        for (const std::string& name : c.removed) {
            EXPECT_NE(refusal.reason.find(name), std::string::npos) << refusal.reason;
        }
        EXPECT_TRUE(refusal.hint.empty());
        return;
    }
    ASSERT_TRUE(std::holds_alternative<TypedBalance>(answer))
        << c.typed << ": " << std::get<Refusal>(answer).reason;
    const TypedBalance& balance = std::get<TypedBalance>(answer);
    EXPECT_EQ(PlainEquation(balance.reaction, balance.balanced), c.equation);
    EXPECT_EQ(balance.reduced.removed, c.removed);
    EXPECT_EQ(balance.reduced.merged, c.merged);
    // Never an identity: no species is left on both sides.
    std::vector<std::string> left;
    for (const Species& species : balance.reaction.species) {
        std::string name;
        AppendPlainSpecies(name, species);
        if (species.side == Side::kLeft) {
            left.push_back(name);
        } else {
            EXPECT_EQ(std::count(left.begin(), left.end(), name), 0) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reducing,
    testing::Values(
        ReducedCase{"TwiceOnOneSide", "H2+H2+O2=H2O", "2H2+O2=2H2O", {}, {"H2"}},
        ReducedCase{"ThreeTimesOnTheRight", "H2O2=H2O+O2+H2O+H2O", "2H2O2=2H2O+O2", {}, {"H2O"}},
        ReducedCase{"OnBothSides", "CO+O2+C=CO2+C", "2CO+O2=2CO2", {"C"}, {}},
        ReducedCase{
            "TypedCoefficientsDoNotMakeItAnother", "2H2+O2+3N2=2H2O+N2", "2H2+O2=2H2O", {"N2"}, {}},
        ReducedCase{"AnIonTwice", "Fe{3+}+e+Fe{3+}=Fe{2+}", "Fe{3+}+e=Fe{2+}", {}, {"Fe{3+}"}},
        ReducedCase{"BothAtOnce", "H2+H2+O2+Ar=H2O+Ar", "2H2+O2=2H2O", {"Ar"}, {"H2"}},
        // The same formula with another charge is another species.
        ReducedCase{"ChargeMakesAnother", "Fe{3+}+Fe+e=Fe{2+}+Fe", "Fe{3+}+e=Fe{2+}", {"Fe"}, {}},
        ReducedCase{"Everything", "C+CO+CO2=C+CO+CO2", "", {"C", "CO", "CO2"}, {}},
        ReducedCase{"ASideLeftEmpty", "H4P2O7+HPO3+H2O=H4P2O7+HPO3", "", {"H4P2O7", "HPO3"}, {}},
        ReducedCase{"MergedThenOnBoth", "H2O+H2O=H2O", "", {"H2O"}, {}}),
    [](const testing::TestParamInfo<ReducedCase>& info) { return info.param.name; });

// Each species with its typed coefficient, as "2|H2 O2 =H2O": the side's first species after
// "=", the coefficient before "|" where one is kept.
std::string Listing(const Reaction& reaction) {
    std::string out;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& species = reaction.species[j];
        if (j > 0) out += ' ';
        if (species.side == Side::kRight &&
            (j == 0 || reaction.species[j - 1].side != Side::kRight)) {
            out += '=';
        }
        if (!species.coefficient.empty()) out += species.coefficient + "|";
        out += PlainSpecies(species);
    }
    return out;
}

struct ReduceCase {
    const char* name;
    std::string typed;
    std::string kept;  // Listing of the reaction reduced; the typed one where nothing is
    std::vector<std::string> removed;
    std::vector<std::string> merged;
};

class ReducingInPlace : public testing::TestWithParam<ReduceCase> {};

// The copies of a species add their typed coefficients on the first, wherever the copies stand;
// the reaction as typed is kept aside exactly where something was reduced.
TEST_P(ReducingInPlace, KeepsTheFirstCopyWithTheSumAndTheTypedReactionAside) {
    const ReduceCase& c = GetParam();
    const OrRefusal<Reaction> read = ReadReaction(c.typed);
    ASSERT_TRUE(std::holds_alternative<Reaction>(read)) << c.typed;
    Reaction reaction = std::get<Reaction>(read);
    const std::string typed_listing = Listing(reaction);
    std::optional<Reaction> as_typed;
    const Reduced reduced = ReduceReaction(reaction, &as_typed);
    EXPECT_EQ(Listing(reaction), c.kept);
    EXPECT_EQ(reduced.removed, c.removed);
    EXPECT_EQ(reduced.merged, c.merged);
    if (reduced.Any()) {
        ASSERT_TRUE(as_typed.has_value());
        EXPECT_EQ(Listing(*as_typed), typed_listing);
    } else {
        EXPECT_FALSE(as_typed.has_value());
    }
    // Without a place for the typed reaction the reduction is the same.
    Reaction again = std::get<Reaction>(read);
    const Reduced reduced_again = ReduceReaction(again);
    EXPECT_EQ(Listing(again), c.kept);
    EXPECT_EQ(reduced_again.removed, c.removed);
    EXPECT_EQ(reduced_again.merged, c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReducingInPlace,
    testing::Values(
        ReduceCase{"NothingToReduce", "2H2+O2=2H2O", "2|H2 O2 =2|H2O", {}, {}},
        // The same atoms written otherwise are other species.
        ReduceCase{"Isomers", "C2H5OH=CH3OCH3", "C2H5OH =CH3OCH3", {}, {}},
        ReduceCase{"CopiesApart", "H2+O2+2H2=H2O", "3|H2 O2 =H2O", {}, {"H2"}},
        ReduceCase{"InterleavedCopies",
                   "1/2Cl2+H2+Cl2+1,5H2+O2+H2=HCl+H2O+HCl",
                   "3/2|Cl2 7/2|H2 O2 =2|HCl H2O",
                   {},
                   {"Cl2", "H2", "HCl"}},
        // The same plain string is the same species, however it was written.
        ReduceCase{"WrittenAnotherWay",
                   "CuSO4*5H2O+CuSO4(H2O)5=CuSO4+H2O",
                   "2|CuSO4(H2O)5 =CuSO4 H2O",
                   {},
                   {"CuSO4(H2O)5"}},
        ReduceCase{
            "MergedOnBothSidesThenRemoved", "Ar+N2+H2+Ar=NH3+Ar+Ar", "N2 H2 =NH3", {"Ar"}, {"Ar"}},
        ReduceCase{"SeveralRemovedInLeftOrder", "K+Na+Cl2=Na+KCl+K", "Cl2 =KCl", {"K", "Na"}, {}}),
    [](const testing::TestParamInfo<ReduceCase>& info) { return info.param.name; });

struct CompletionCase {
    const char* name;
    std::string typed;
    std::vector<std::pair<MissingMedium, std::string>> completions;
};

class CompletingTheMedium : public testing::TestWithParam<CompletionCase> {};

TEST_P(CompletingTheMedium, OffersEachMediumThatBalances) {
    const CompletionCase& c = GetParam();
    const auto answer = BalanceTyped(c.typed);
    ASSERT_TRUE(std::holds_alternative<Refusal>(answer)) << c.typed;
    const Refusal& refusal = std::get<Refusal>(answer);
    std::vector<std::pair<MissingMedium, std::string>> found;
    for (const Completion& completion : refusal.completions) {
        found.emplace_back(completion.medium, completion.equation);
    }
    EXPECT_EQ(found, c.completions) << refusal.reason;
    for (const Completion& completion : refusal.completions) {
        // It conserves atoms and charge by its own coefficients, and they are the smallest: the
        // balance of the completed reaction is the completion itself.
        EXPECT_EQ(Differences(completion.equation), (std::map<int, long long>{}))
            << completion.equation;
        const auto balanced = BalanceTyped(completion.equation);
        ASSERT_TRUE(std::holds_alternative<TypedBalance>(balanced)) << completion.equation;
        const TypedBalance& balance = std::get<TypedBalance>(balanced);
        EXPECT_EQ(PlainEquation(balance.reaction, balance.balanced), completion.equation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompletingTheMedium,
    testing::Values(
        // Molecular: water alone, on the side where it belongs.
        CompletionCase{"WaterOnTheRight",
                       "KMnO4+HCl=KCl+MnCl2+Cl2",
                       {{MissingMedium::kWater, "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O"}}},
        CompletionCase{"WaterOfDiluteNitricAcid",
                       "Cu+HNO3=Cu(NO3)2+NO",
                       {{MissingMedium::kWater, "3Cu+8HNO3=3Cu(NO3)2+2NO+4H2O"}}},
        CompletionCase{"WaterOnTheLeft",
                       "P+HNO3=H3PO4+NO",
                       {{MissingMedium::kWater, "3P+5HNO3+2H2O=3H3PO4+5NO"}}},
        // Ionic: acid and base each where they balance; water alone closes no charge here.
        CompletionCase{"PermanganateToManganate",
                       "MnO4{-}+SO3{2-}=MnO4{2-}+SO4{2-}",
                       {{MissingMedium::kAcid, "2MnO4{-}+SO3{2-}+H2O=2MnO4{2-}+SO4{2-}+2H{+}"},
                        {MissingMedium::kBase, "2MnO4{-}+SO3{2-}+2OH{-}=2MnO4{2-}+SO4{2-}+H2O"}}},
        CompletionCase{"Dichromate",
                       "Cr2O7{2-}+Fe{2+}=Cr{3+}+Fe{3+}",
                       {{MissingMedium::kAcid, "Cr2O7{2-}+6Fe{2+}+14H{+}=2Cr{3+}+6Fe{3+}+7H2O"},
                        {MissingMedium::kBase, "Cr2O7{2-}+6Fe{2+}+7H2O=2Cr{3+}+6Fe{3+}+14OH{-}"}}},
        // H⁺ already typed names the medium: only its water is missing.
        CompletionCase{"ProtonTyped",
                       "MnO4{-}+Fe{2+}+H{+}=Mn{2+}+Fe{3+}",
                       {{MissingMedium::kWater, "MnO4{-}+5Fe{2+}+8H{+}=Mn{2+}+5Fe{3+}+4H2O"}}},
        CompletionCase{"HydroxideTyped",
                       "MnO4{-}+SO3{2-}+OH{-}=MnO4{2-}+SO4{2-}",
                       {{MissingMedium::kWater, "2MnO4{-}+SO3{2-}+2OH{-}=2MnO4{2-}+SO4{2-}+H2O"}}},
        // Its base is KOH, a compound the student names: no medium adds it.
        CompletionCase{"MolecularBase", "KMnO4+K2SO3=K2MnO4+K2SO4", {}},
        // Water is there already and the reaction still does not balance.
        CompletionCase{"WaterTypedAlready", "Fe+O2=Fe2O3+H2O", {}},
        CompletionCase{"NoMediumHelps", "H2=O2", {}}),
    [](const testing::TestParamInfo<CompletionCase>& info) { return info.param.name; });

TEST(CompletingTheMedium, OnlyForAtomsOrChargeThatDoNotClose) {
    // Read refusals and searches past their bounds are not a medium left out.
    for (const std::string typed : {"KMnO4+HCl=KCl+MnCl2+", "H2+O2=H2O2=H2O"}) {
        const auto answer = BalanceTyped(typed);
        ASSERT_TRUE(std::holds_alternative<Refusal>(answer)) << typed;
        EXPECT_TRUE(std::get<Refusal>(answer).completions.empty()) << typed;
    }
}

}  // namespace
}  // namespace zentavir::balancer
