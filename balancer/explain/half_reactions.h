#pragma once

#include <optional>
#include <string>
#include <vector>

#include "balancer/explain/electron_balance.h"
#include "balancer/explain/exact_number.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// The medium an ionic reaction runs in, from the ions it is written with.
enum class Medium {
    kAcid,  ///< H{+} among the species: half reactions balance with H{+} and H2O
    kBase,  ///< OH{-} among the species: with OH{-} and H2O
};

struct HalfTerm {
    std::string species;  ///< as written in the reaction, "MnO4{-}"; "H2O", "H{+}", "OH{-}"
    Whole coefficient;
};

/// One half reaction of the ion-electron method: MnO4{-} + 8H{+} + 5e = Mn{2+} + 4H2O.
struct HalfReaction {
    bool oxidation = false;
    std::vector<HalfTerm> left;  ///< the electrons apart
    std::vector<HalfTerm> right;
    /// Electrons on the left: taken (reduction, "+ 5e") when positive, given up (oxidation,
    /// written "− 1e") when negative.
    Whole electrons;
    Whole multiplier;  ///< how many of it the equation holds, in whole numbers
};

struct HalfReactions {
    Medium medium = Medium::kAcid;
    std::vector<HalfReaction> reactions;  ///< one per row of the electron balance
};

/// The half reactions of an ionic redox reaction written with H{+} (acid) or OH{-} (base): for
/// each row of `balance`, its reactant and the products its atoms reach, balanced with water
/// and the medium's ion. None for a reaction without charged species, with neither or both of
/// the two ions, or where a row's half reaction cannot be balanced in one way.
std::optional<HalfReactions> BalanceHalfReactions(const Reaction& reaction,
                                                  const ElectronBalance& balance);

}  // namespace zentavir::balancer::explain
