#include "balancer/balance_outcome.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zentavir::balancer {
namespace {

// The codes of reactions that read but have no balance; every other code but those below is
// the reader's.
constexpr std::array<std::string_view, 4> kUnbalanceableCodes = {
    "only-zero", "cannot-take-part", "must-change-sides", "charge-unbalanced"};

}  // namespace

BalanceOutcome OutcomeOf(const Refusal& refusal) {
    if (refusal.code == "too-many-ways") {
        return refusal.out_of_time ? BalanceOutcome::kSearchTime : BalanceOutcome::kSearchLimit;
    }
    if (refusal.code == "out-of-time") return BalanceOutcome::kSearchTime;
    if (refusal.code == "charges-on-web-page") return BalanceOutcome::kNotShown;
    if (std::find(kUnbalanceableCodes.begin(), kUnbalanceableCodes.end(), refusal.code) !=
        kUnbalanceableCodes.end()) {
        return BalanceOutcome::kUnbalanceable;
    }
    return BalanceOutcome::kUnreadable;
}

}  // namespace zentavir::balancer
