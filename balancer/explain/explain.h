#pragma once

#include <gmpxx.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "balancer/explain/electron_balance.h"
#include "balancer/explain/half_reactions.h"
#include "balancer/explain/molar_mass.h"
#include "balancer/explain/oxidation_states.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// Asked between the steps of an explanation (once per species and per step): true when the
/// request's budget is spent, which stops the explanation with ExplainOutOfTime. Each step is
/// small, so a check that reads a clock costs more than the step; the caller may read it
/// seldom.
using OutOfTime = std::function<bool()>;

/// Thrown when the OutOfTime check says the budget is spent.
struct ExplainOutOfTime : std::runtime_error {
    ExplainOutOfTime() : std::runtime_error("the explanation ran out of its time") {}
};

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
/// mass balance. No search: a few passes over the species. Throws std::invalid_argument when the
/// coefficients are not one positive number per species or do not balance the atoms, and
/// ExplainOutOfTime when `out_of_time` says so.
Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                    const OutOfTime& out_of_time = {});

}  // namespace zentavir::balancer::explain
