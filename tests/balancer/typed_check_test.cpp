/*
 * Sends typed equations through BalanceRequest and compares what it says of the typed coefficients
 * with tables of expected verdicts, side differences and heats. The table suites share Checked(),
 * which runs one request to its end and hands back the balance with its check. The tests of the
 * spent budget and of the Checking modes build their own requests, since they need a refusal or a
 * missing check as the result. In each case the budget and its slice come first, then Work(), and
 * only then is the outcome read.
 */
#include "balancer/typed_check.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/typed_balance.h"

namespace zentavir::balancer {
namespace {

// A typed reaction balanced and checked through the one door, as the service does it.
TypedBalance Checked(const std::string& typed) {
    WorkBudget budget;
    const BudgetSlice slice(budget);
    BalanceRequest request(typed, OtherWays::kFind, {}, Explaining::kLeaveOut, Checking::kAlways);
    // EXPECT and not ASSERT: gtest's fatal assertions return void, so they cannot stand in a
    // function that returns a value.
    EXPECT_EQ(request.Work(budget), BalanceRequest::Progress::kDone);
    auto outcome = request.TakeOutcome();
    // A refusal fails the test with its reason and yields an empty TypedBalance. The callers
    // assert that check has a value before they dereference it, so they stop there.
    if (auto* refusal = std::get_if<Refusal>(&outcome)) {
        ADD_FAILURE() << typed << ": " << refusal->reason;
        return {};
    }
    return std::get<TypedBalance>(std::move(outcome));
}

// Rows that leave out divisor and multiplier still have both compared with "1". Both are compared
// as text, so a fraction has to be written reduced, as in "2/3".
struct VerdictCase {
    const char* name;
    std::string typed;
    CheckVerdict verdict;
    std::string divisor = "1";     // kReducible
    std::string multiplier = "1";  // kFractional
};

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, SaysWhatATeacherWould) {
    const VerdictCase& c = GetParam();
    const TypedBalance balance = Checked(c.typed);
    ASSERT_TRUE(balance.check.has_value());
    const TypedCheck& check = *balance.check;
    EXPECT_EQ(check.verdict, c.verdict) << c.typed;
    EXPECT_EQ(check.divisor.get_str(), c.divisor);
    EXPECT_EQ(check.multiplier.get_str(), c.multiplier);
    // Differences are listed exactly when the verdict is kUnbalanced; an equation balanced in
    // another way or in fractions must have none.
    EXPECT_EQ(check.differences.empty(), c.verdict != CheckVerdict::kUnbalanced);
    if (check.proportional) {
        // The typed coefficients times to_smallest are the smallest balance, exactly.
        for (std::size_t j = 0; j < check.typed.size(); ++j) {
            // For 6H2+3O2=6H2O the smallest balance is 2, 1, 2, so to_smallest has to be 1/3: 6 *
            // 1/3 = 2 and 3 * 1/3 = 1. The comparison is between rationals, so no rounding can
            // hide an error.
            EXPECT_EQ(check.typed[j] * check.to_smallest,
                      mpq_class(balance.balanced.coefficients[j]))
                << c.typed << " species " << j;
        }
    }
}

// Two rows worth tracing: 3H2+1.5O2 against the smallest 2H2+O2 gives 2/3 for both species, hence
// the multiplier "2/3". H2+3/4O2=1/2H2O2+1/2H2O has equal atoms on both sides, H 2 and O 3/2, and
// though it is typed in fractions its multiplier stays "1". The lambda turns each row's name into
// the test's name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Typed, Verdicts,
    testing::Values(
        VerdictCase{"Correct", "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O", CheckVerdict::kCorrect},
        VerdictCase{"CorrectWithOnesLeftOut", "CH4+2O2=CO2+2H2O", CheckVerdict::kCorrect},
        VerdictCase{"CorrectIons", "MnO4{-}+8H{+}+5e=Mn{2+}+4H2O", CheckVerdict::kCorrect},
        // A decimal that is whole is whole.
        VerdictCase{"WholeDecimal", "2H2+1.0O2=2H2O", CheckVerdict::kCorrect},
        VerdictCase{"Reducible", "4KMnO4+32HCl=4KCl+4MnCl2+10Cl2+16H2O", CheckVerdict::kReducible,
                    "2"},
        VerdictCase{"ReducibleByThree", "6H2+3O2=6H2O", CheckVerdict::kReducible, "3"},
        VerdictCase{"Fraction", "H2+1/2O2=H2O", CheckVerdict::kFractional, "1", "2"},
        VerdictCase{"Decimal", "H2+0.5O2=H2O", CheckVerdict::kFractional, "1", "2"},
        VerdictCase{"DecimalComma", "H2 + 0,5 O2 = H2O", CheckVerdict::kFractional, "1", "2"},
        // Balanced in fractions that are a multiple of the smallest by 2/3.
        VerdictCase{"FractionOverWhole", "3H2+1.5O2=3H2O", CheckVerdict::kFractional, "1", "2/3"},
        VerdictCase{"ReducibleByTwo", "4H2O2=4H2O+2O2", CheckVerdict::kReducible, "2"},
        // Two independent ways (2C+O2=2CO, C+O2=CO2): a balance, not the smallest.
        VerdictCase{"OtherBalanceOfTwoWays", "4C+3O2=2CO+2CO2", CheckVerdict::kOtherWay},
        // Reduced before its balance: copies of a species add up, and a spectator typed with
        // other coefficients on each side leaves its atoms unbalanced as typed.
        VerdictCase{"CopiesAddUp", "H2+H2+O2=2H2O", CheckVerdict::kCorrect},
        VerdictCase{"CopiesAddUpToADivisor", "2H2+2H2+2O2=4H2O", CheckVerdict::kReducible, "2"},
        VerdictCase{"SpectatorTypedUnevenly", "2H2+O2+3N2=2H2O+N2", CheckVerdict::kUnbalanced},
        VerdictCase{"SpectatorTypedEvenly", "2H2+O2+3N2=2H2O+3N2", CheckVerdict::kCorrect},
        VerdictCase{"OtherWayInFractions", "H2+3/4O2=1/2H2O2+1/2H2O", CheckVerdict::kOtherWay},
        VerdictCase{"Unbalanced", "KMnO4+HCl=KCl+MnCl2+Cl2+H2O", CheckVerdict::kUnbalanced},
        VerdictCase{"ChargeOnly", "Fe{3+}+e=Fe", CheckVerdict::kUnbalanced}),
    [](const auto& info) { return std::string(info.param.name); });

struct DifferenceCase {
    const char* name;
    std::string typed;
    std::vector<std::string> differences;  // "element left right"
};

class Differences : public testing::TestWithParam<DifferenceCase> {};

// Each difference is flattened to "element left right" and the whole lists are compared, so an
// extra entry, a missing one or a changed order fails as well as a wrong count.
TEST_P(Differences, NamesEachElementAndTheCharge) {
    const TypedBalance balance = Checked(GetParam().typed);
    ASSERT_TRUE(balance.check.has_value());
    std::vector<std::string> differences;
    for (const SideDifference& d : balance.check->differences) {
        differences.push_back(d.element + " " + d.left.get_str() + " " + d.right.get_str());
    }
    EXPECT_EQ(differences, GetParam().differences);
}

// Elements that agree are not listed. In (NH4)2SO4=NH3+H2SO4 hydrogen is 2*4 = 8 against 3+2 = 5,
// while S and O match and stay out. The charge is counted in the same way: Fe{3+}+e is 3-1 = 2
// against 0.
INSTANTIATE_TEST_SUITE_P(
    Typed, Differences,
    testing::Values(DifferenceCase{"Oxygen", "2H2+2O2=2H2O", {"O 4 2"}},
                    DifferenceCase{"InOrderOfAppearance",
                                   "KMnO4+HCl=KCl+MnCl2+Cl2+H2O",
                                   {"O 4 1", "H 1 2", "Cl 1 5"}},
                    DifferenceCase{"Fractions", "H2+1/3O2=H2O", {"O 2/3 1"}},
                    DifferenceCase{"Groups", "(NH4)2SO4=NH3+H2SO4", {"N 2 1", "H 8 5"}},
                    DifferenceCase{"Charge", "Fe{3+}+e=Fe", {"charge 2 0"}},
                    DifferenceCase{"ChargeAndAtoms", "Cu+Ag{+}=Cu{2+}+Ag", {"charge 1 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedCoefficients, ExactFractions) {
    EXPECT_EQ(TypedCoefficient(""), mpq_class(1));
    EXPECT_EQ(TypedCoefficient("16"), mpq_class(16));
    // GMP compares rationals correctly only in lowest terms, so this also needs the parsed 2/4 to
    // have been reduced.
    EXPECT_EQ(TypedCoefficient("2/4"), mpq_class(1, 2));
    EXPECT_EQ(TypedCoefficient("0.25"), mpq_class(1, 4));
    EXPECT_EQ(TypedCoefficient("1,5"), mpq_class(3, 2));
    // Too large for a 64-bit integer, so the expected value is built from text too.
    EXPECT_EQ(TypedCoefficient("100000000000000000000000"),
              mpq_class(mpz_class("100000000000000000000000")));
}

TEST(TypedCheck, ChargedToTheBudget) {
    // A budget already spent refuses the check as out of time, never answers without it.
    WorkBudget budget(std::chrono::nanoseconds(0));
    const BudgetSlice slice(budget);
    BalanceRequest request("2H2+O2=2H2O", OtherWays::kFind, {}, Explaining::kLeaveOut,
                           Checking::kAlways);
    // The returned progress is not looked at; the outcome alone shows the refusal.
    request.Work(budget);
    ASSERT_TRUE(std::holds_alternative<Refusal>(request.outcome()));
    EXPECT_TRUE(std::get<Refusal>(request.outcome()).out_of_time);
}

// kLeaveOut wins even over typed coefficients, and kAlways checks an equation that has none. Under
// kWhenTyped a coefficient is enough, and so is a written heat: H2+O2=H2O+Q is checked though it
// has no coefficients.
TEST(TypedCheck, LeftOutUnlessWanted) {
    for (const auto& [typed, checking, wanted] :
         std::vector<std::tuple<std::string, Checking, bool>>{
             {"2H2+O2=2H2O", Checking::kLeaveOut, false},
             {"H2+O2=H2O", Checking::kWhenTyped, false},
             {"2H2+O2=2H2O", Checking::kWhenTyped, true},
             {"H2+O2=H2O+Q", Checking::kWhenTyped, true},
             {"H2+O2=H2O", Checking::kAlways, true}}) {
        // A fresh budget for each row, so that the work of one row is not charged to the next.
        WorkBudget budget;
        const BudgetSlice slice(budget);
        BalanceRequest request(typed, OtherWays::kFind, {}, Explaining::kLeaveOut, checking);
        request.Work(budget);
        ASSERT_TRUE(std::holds_alternative<TypedBalance>(request.outcome())) << typed;
        EXPECT_EQ(std::get<TypedBalance>(request.outcome()).check.has_value(), wanted) << typed;
    }
}

// The value is the whole text shown, with sign and unit. for_answer tells whether it belongs to
// the balanced answer or to the equation as typed.
struct HeatCase {
    const char* name;
    std::string typed;
    std::string value;
    bool for_answer;
};

class Heat : public testing::TestWithParam<HeatCase> {};

TEST_P(Heat, ScaledWithTheCoefficientsOrShownWithTheTypedOnes) {
    const TypedBalance balance = Checked(GetParam().typed);
    ASSERT_TRUE(balance.check.has_value());
    const auto heat = HeatForAnswer(balance.reaction, *balance.check);
    ASSERT_TRUE(heat.has_value());
    EXPECT_EQ(heat->value, GetParam().value);
    EXPECT_EQ(heat->for_answer, GetParam().for_answer);
}

// The heat takes the same factor as the coefficients: 4H2 becomes 2H2, so 1143,2 is halved to
// 571,6, and 3H2 becomes 2H2, so Q turns into 2/3Q. The decimal mark stays as typed, comma or
// point, while the typographic minus of the enthalpy comes out as a plain hyphen.
INSTANTIATE_TEST_SUITE_P(
    Typed, Heat,
    testing::Values(HeatCase{"AsTyped", "2H2 + O2 = 2H2O + 572 кДж", "+572 кДж", true},
                    HeatCase{"Doubled", "H2 + 1/2O2 = H2O + 286 кДж", "+572 кДж", true},
                    HeatCase{"DecimalHalved", "4H2 + 2O2 = 4H2O + 1143,2 кДж", "+571,6 кДж", true},
                    HeatCase{"Enthalpy", "H2 + 0.5O2 = H2O, ΔH = −285.8 кДж", "ΔH = -571.6 кДж",
                             true},
                    HeatCase{"Symbol", "H2 + 1/2O2 = H2O + Q", "+2Q", true},
                    HeatCase{"SymbolThirds", "3H2+1.5O2=3H2O - Q", "-2/3Q", true},
                    // Not a multiple of the answer's: the heat stays with the equation as typed.
                    HeatCase{"Unbalanced", "H2 + O2 = H2O + 286 кДж", "+286 кДж", false},
                    HeatCase{"OtherWay", "4C+3O2=2CO+2CO2 + Q", "+Q", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The check is there, yet without a heat in the equation the result is empty, not a zero.
TEST(Heat, NoneWritten) {
    const TypedBalance balance = Checked("2H2+O2=2H2O");
    ASSERT_TRUE(balance.check.has_value());
    EXPECT_FALSE(HeatForAnswer(balance.reaction, *balance.check).has_value());
}

}  // namespace
}  // namespace zentavir::balancer
