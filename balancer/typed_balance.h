#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balancer/explain/explain.h"
#include "balancer/reaction/reaction.h"
#include "balancer/reduce_reaction.h"
#include "balancer/solver/balance.h"
#include "balancer/typed_check.h"

namespace zentavir::balancer {

/// Reads and balances a reaction written in UTF-8.
OrRefusal<Balanced> BalanceText(std::string_view text, const SearchLimits& limits = {});

/// Whether a request wants the way to its balance explained (explain::Explain) beside it.
enum class Explaining { kLeaveOut, kWanted };

/// What became of the explanation of a balance.
enum class ExplanationState {
    kNotWanted,
    kExplained,  ///< TypedBalance::explanation holds it
    kOutOfTime,  ///< the request's budget ran out first: the balance stands without it
};

/// Whether a request wants the coefficients a student typed checked (CheckTyped) beside the
/// balance: a program asking for the check always, the web page when any was typed or a heat was
/// written for them.
enum class Checking { kLeaveOut, kWhenTyped, kAlways };

/// A reaction as read, with its balance, and its explanation when one was wanted.
struct TypedBalance {
    Reaction reaction;
    Balanced balanced;
    ExplanationState explanation_state = ExplanationState::kNotWanted;
    std::optional<explain::Explanation> explanation;  ///< when kExplained
    std::optional<TypedCheck> check;                  ///< when the check was wanted
    /// What was taken out or merged before the balance: `reaction` is the reaction reduced.
    Reduced reduced = {};
};

/// Reads and balances a reaction as a person typed it (UTF-8), finding other ways as asked, within
/// limits.max_time of processor time on the calling thread (a BalanceRequest done at once). A
/// refusal carries a hint when a likely slip is found: a digit 0 typed for the letter O where the
/// letter would make the reaction balance ("H2+O2=H20": H2O), or for a charge written unclearly
/// the reading of its digits that balances ("MnO4-" as MnO4{-}, not MnO{4-}:
/// ChargeReadingCandidates).
OrRefusal<TypedBalance> BalanceTyped(std::string_view typed,
                                     OtherWays other_ways = OtherWays::kLeaveOut,
                                     const SearchLimits& limits = {});

/// A refused reaction with one digit 0 made the letter O, where the 0 follows a letter or a digit
/// and no 0 stands beside it (a slip for O, as in "H20"; "2000" is a number); `at` is the byte
/// changed.
struct ZeroForO {
    std::string text;
    std::size_t at = 0;
};

/// The texts BalanceTyped tries, in order, when it looks for a hint to a refusal: at most eight,
/// each balanced within a short bound of processor time (BalanceRequest::kHintTextTime).
std::vector<ZeroForO> ZeroForOCandidates(std::string_view typed);

}  // namespace zentavir::balancer
