#pragma once

#include <optional>
#include <string>
#include <vector>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// What a reaction lost before its balance: species that stood on both sides (they do not
/// change), and species written twice on one side (counted once), as "H2O" or "Fe{3+}".
struct Reduced {
    std::vector<std::string> removed;
    std::vector<std::string> merged;

    bool Any() const { return !removed.empty() || !merged.empty(); }
};

/// Reduces `reaction` to what changes, in place, before it is balanced: a species written twice
/// on one side is kept once, where it first stands ("H2+H2+O2=H2O" is "H2+O2=H2O"); a species on
/// both sides is taken out of both ("CO+O2+C=CO2+C" is "CO+O2=CO2"). Species are
/// the same when they are written the same, as the plain equation writes them. Balancing the
/// reaction as typed would answer such a species with coefficients that only cancel, or an
/// identity; the reduced reaction's balance is the one that means something.
///
/// Where `as_typed` is given and anything is reduced, the reaction as it was typed is copied
/// there first; where nothing is, it is left empty and no copy is made.
Reduced ReduceReaction(Reaction& reaction, std::optional<Reaction>* as_typed = nullptr);

/// The refusal of a reaction that nothing is left of once reduced (a side left empty), naming
/// what was taken out; nothing when both sides still hold a species.
std::optional<Refusal> NothingLeft(const Reaction& reaction, const Reduced& reduced);

}  // namespace zentavir::balancer
