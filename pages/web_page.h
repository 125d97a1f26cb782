#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/balance_outcome.h"
#include "balancer/typed_balance.h"
#include "pages/page_answer.h"

namespace zentavir::balancer {

/// The web page for people: the form, and for a typed reaction (UTF-8) its balance, with charges
/// and a note when it balances in several independent ways, or the reason it was refused beside
/// the form, with a hint; examples to click and a short guide to the notation. What became of a
/// typed reaction goes to `outcome` when it is given.
std::string WebPage(std::optional<std::string_view> typed, BalanceOutcome* outcome = nullptr);

/// The web page for the reaction typed as `typed`, balanced (other ways found) as `answer`.
PageAnswer WebPage(std::string_view typed, const OrRefusal<TypedBalance>& answer);

}  // namespace zentavir::balancer
