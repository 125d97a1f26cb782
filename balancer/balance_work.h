#pragma once

#include <string_view>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// The most species a reaction may have and still be quick work.
inline constexpr std::size_t kQuickSpecies = 16;

/// Whether balancing `reaction` is quick work, with a small bound on its cost: it balances in
/// one way at most (so the balancer runs no search), has at most kQuickSpecies species, and no
/// atom count of 2^32 or more. Everything else may cost up to the balancer's whole search
/// budget and is heavy work. Never calls heavy work quick; a rare quick reaction may be called
/// heavy, which costs it only a wait.
bool IsQuickToBalance(const Reaction& reaction);

/// Whether answering the reaction typed as `typed` (UTF-8) is quick work: it does not read, or
/// it balances quickly, and so does every text a refusal would try for a hint.
bool IsQuickToAnswer(std::string_view typed);

}  // namespace zentavir::balancer
