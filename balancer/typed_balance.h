#pragma once

#include <string_view>

#include "balancer/balance.h"
#include "balancer/reaction.h"

namespace zentavir::balancer {

/// A reaction as read, with its balance.
struct TypedBalance {
    Reaction reaction;
    Balanced balanced;
};

/// Reads and balances a reaction as a person typed it (UTF-8), finding other ways as asked. A
/// refusal carries a hint when a likely slip is found: a digit 0 typed for the letter O where the
/// letter would make the reaction balance ("H2+O2=H20": H2O).
Outcome<TypedBalance> BalanceTyped(std::string_view typed,
                                   OtherWays other_ways = OtherWays::kLeaveOut,
                                   const SearchLimits& limits = {});

}  // namespace zentavir::balancer
