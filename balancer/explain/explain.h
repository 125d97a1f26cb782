#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "balancer/explain/electron_balance.h"
#include "balancer/explain/half_reactions.h"
#include "balancer/explain/molar_mass.h"
#include "balancer/explain/oxidation_states.h"
#include "balancer/reaction/reaction.h"
#include "balancer/solver/work_budget.h"

namespace zentavir::balancer::explain {

/// The steps an explanation reports to its budget for each species, and for each element of it:
/// about what the budget's steps cost elsewhere (some 5 ns), so that a look at the clock comes
/// every few tens of microseconds of explaining as it does of balancing.
inline constexpr std::uint64_t kStepsPerSpecies = 512;
inline constexpr std::uint64_t kStepsPerElement = 256;

/// What the explanation says of one species, in the reaction's order.
struct SpeciesExplanation {
    SpeciesStates states;
    MolarMass molar_mass;
};

enum class RedoxVerdict {
    kNotRedox,      ///< no element changes its state
    kRedox,         ///< `redox` holds the electron balance
    kUndetermined,  ///< some species' states are left open, so no balance is drawn
};

/// The way to a balanced equation, as a textbook explains it.
struct Explanation {
    std::vector<SpeciesExplanation> species;
    RedoxVerdict verdict = RedoxVerdict::kNotRedox;
    std::optional<ElectronBalance> redox;
    /// For an ionic redox reaction in acid (H{+}) or base (OH{-}).
    std::optional<HalfReactions> half_reactions;
    MassBalance mass_balance;
};

/// Explains `reaction` balanced by `coefficients` (Balanced::coefficients: one per species, all
/// positive): oxidation states, the electron balance and half reactions, molar masses and the
/// mass balance. No search: a few passes over the species, each charged to `budget` (a request's
/// one budget, its slice running on this thread), which throws BudgetPassed past a limit.
/// Throws std::invalid_argument when the coefficients are not one positive number per species or
/// do not balance the atoms.
Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                    WorkBudget& budget);

/// The same without a limit, for callers that explain outside a request.
Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients);

}  // namespace zentavir::balancer::explain
