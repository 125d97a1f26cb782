#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "balancer/balance_outcome.h"

namespace zentavir::balancer {

/// A page made for one reaction: its status, its body, and what became of the reaction, for the
/// service's counts (nothing when none was balanced, as for a request without one).
struct PageAnswer {
    unsigned status = 200;
    std::string body;
    std::optional<BalanceOutcome> outcome;
};

/// What a request asks for besides its reaction, as its query gives it.
struct AnswerQuery {
    /// The "explain" value: "1" wants the explanation, "0" not (the JSON API refuses others).
    std::optional<std::string> explain;
    /// Every "given" value that is not empty, in order: "KMnO4:15.8g", "HCl:0.5mol".
    std::vector<std::string> given;
    bool ExplanationWanted() const { return explain && *explain == "1"; }
};

/// The most quantities a request may give for its amounts: one species, or two reactants.
inline constexpr std::size_t kMostGiven = 2;

}  // namespace zentavir::balancer
