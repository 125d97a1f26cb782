#include "balancer/typed_balance.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/reaction/read_reaction.h"
#include "text/ascii.h"

namespace zentavir::balancer {
namespace {

// Hint texts tried at most for one refusal.
constexpr std::size_t kMostTries = 8;

}  // namespace

OrRefusal<Balanced> BalanceText(std::string_view text, const SearchLimits& limits) {
    OrRefusal<Reaction> reaction = ReadReaction(text);
    if (auto* refusal = std::get_if<Refusal>(&reaction)) return std::move(*refusal);
    return Balance(std::get<Reaction>(reaction), limits);
}

std::vector<ZeroForO> ZeroForOCandidates(std::string_view typed) {
    std::vector<ZeroForO> candidates;
    for (std::size_t i = 1; i < typed.size() && candidates.size() < kMostTries; ++i) {
        // A 0 beside a 0 belongs to a number (100, 2000): "Fe1000(CN)2000" is no slip for
        // "Fe1000(CN)200O" nor "Fe1000(CN)2O00", however those balance.
        if (typed[i] != '0' || typed[i - 1] == '0' ||
            (i + 1 < typed.size() && typed[i + 1] == '0') ||
            !(IsAsciiLetter(typed[i - 1]) || IsAsciiDigit(typed[i - 1]))) {
            continue;
        }
        std::string text(typed);
        text[i] = 'O';
        candidates.push_back({std::move(text), i});
    }
    return candidates;
}

OrRefusal<TypedBalance> BalanceTyped(std::string_view typed, OtherWays other_ways,
                                     const SearchLimits& limits) {
    WorkBudget budget(limits.max_time);
    const BudgetSlice on_this_thread(budget);
    BalanceRequest request{std::string(typed), other_ways, limits};
    request.Work(budget);  // one slice as long as the budget: done
    return request.TakeOutcome();
}

}  // namespace zentavir::balancer
