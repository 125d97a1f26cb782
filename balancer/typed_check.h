#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <vector>

#include "balancer/reaction/reaction.h"
#include "balancer/solver/balance.h"
#include "balancer/solver/work_budget.h"

namespace zentavir::balancer {

/// What a teacher says of the coefficients a student typed.
enum class CheckVerdict {
    kCorrect,     ///< they balance the reaction and are its smallest whole balance
    kReducible,   ///< they balance it, whole, but share a divisor (TypedCheck::divisor)
    kFractional,  ///< they balance it in fractions: times TypedCheck::multiplier, the smallest
    kOtherWay,  ///< they balance it, but not as the smallest balance of a reaction of several ways
    kUnbalanced,  ///< atoms or charge differ (TypedCheck::differences)
};

/// How much of one element (or, with `element` "charge", of the charge) each side holds under
/// the typed coefficients, where the two differ.
struct SideDifference {
    std::string element;
    mpq_class left;
    mpq_class right;
};

/// The check of typed coefficients against the reaction's smallest balance.
struct TypedCheck {
    CheckVerdict verdict = CheckVerdict::kCorrect;
    /// The typed coefficients as exact fractions, a missing one 1, in the reaction's order.
    std::vector<mpq_class> typed;
    mpz_class divisor = 1;                    ///< kReducible: what they share
    mpq_class multiplier = 1;                 ///< kFractional: what makes them the smallest balance
    std::vector<SideDifference> differences;  ///< kUnbalanced, elements in order of appearance
    /// Whether the typed coefficients are a multiple of the smallest balance (kCorrect,
    /// kReducible, kFractional): the smallest is `typed` times `to_smallest`.
    bool proportional = false;
    mpq_class to_smallest = 1;
};

/// Whether a species' coefficient was typed at all (the check of a reaction without any is
/// asked for only by a program).
bool HasTypedCoefficients(const Reaction& reaction);

/// The coefficient a student typed ("2", "1/2", "0.5", "0,5"; empty for 1) as an exact fraction.
mpq_class TypedCoefficient(const std::string& typed);

/// Checks the coefficients typed in `reaction` against `smallest`, its smallest whole balance
/// (Balance's), exactly, charging the atoms it counts to `budget` (throws BudgetPassed).
TypedCheck CheckTyped(const Reaction& reaction, const Balanced& smallest, WorkBudget& budget);

/// The same for a reaction reduced before its balance (ReduceReaction): atoms and charge are
/// counted over `as_typed`, every species as the student wrote it, so that a spectator typed with
/// other coefficients on each side is not a balance; the rest compares `reduced`'s coefficients
/// (those of a merged species summed) with its smallest balance.
TypedCheck CheckTyped(const Reaction& reduced, const Reaction& as_typed, const Balanced& smallest,
                      WorkBudget& budget);

/// The heat a student wrote, shown with the equation it belongs to.
struct AnswerHeat {
    std::string typed;     ///< as read ("+572кДж", "-Q", ",ΔH=-286кДж")
    std::string as_typed;  ///< the same for people: "+572 кДж", "ΔH = -286 кДж", "-Q"
    std::string value;     ///< the heat shown: "+1144 кДж", "ΔH = -286 кДж", "+2Q"
    /// Whether `value` belongs to the answer's coefficients (the typed heat scaled with them);
    /// otherwise it belongs to the equation as typed.
    bool for_answer = false;
};

/// The reaction's heat for the answer: scaled exactly from the typed coefficients to the
/// smallest balance where they are a multiple of it, else as typed, for the typed equation.
/// Nothing when no heat was written.
std::optional<AnswerHeat> HeatForAnswer(const Reaction& reaction, const TypedCheck& check);

}  // namespace zentavir::balancer
