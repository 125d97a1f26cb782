#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <vector>

#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction.h"

namespace zentavir::balancer::explain {

/// An element's state in one kind of group of a species: N in NH4 of NH4NO3.
struct GroupState {
    std::string group;  ///< "NH4", "NO3", "FeO"
    mpq_class charge;   ///< the group's charge: +1 for NH4, 0 for FeO
    mpz_class atoms;    ///< the element's atoms in all such groups of one formula unit
    mpq_class state;
};

/// An element's oxidation state in a species.
struct ElementState {
    int element = 0;
    mpz_class atoms;  ///< in one formula unit
    /// The state, the average where atoms differ (Fe +8/3 in Fe3O4); none where the rules leave
    /// it open (C and N in C6H5NO2).
    std::optional<mpq_class> state;
    /// Where the formula shows groups holding the element in different states, each of them:
    /// NH4NO3 gives N −3 in NH4 and +5 in NO3. Empty otherwise.
    std::vector<GroupState> groups;
};

/// The oxidation states of a species' elements, in the order each element is first written.
/// Empty for the electron.
struct SpeciesStates {
    std::vector<ElementState> elements;
    /// Whether every element has its state.
    bool Determined() const;
};

/// The states by the textbook rules, in their order: a simple substance 0 (a lone element: the
/// charge shared out); F −1; alkali metals +1, alkaline-earth metals +2, Al +3; H +1, −1 with
/// metals (and boron) alone; O −2, or what the others leave it when the rules above fixed them
/// all (peroxides −1, superoxides −1/2, OF2 +2); Cl, Br, I −1 in a binary compound with a less
/// electronegative element, and in carbon compounds; the last element from the charge. Where
/// more than one is left, the most electronegative takes its lowest state (8 − group), until
/// one is left: KSCN gives N −3, S −2, C +4. Open where that would have to choose between
/// metals (CuFeS2: Cu and Fe), or in a compound of carbon and hydrogen where another element
/// than carbon is left (C6H5NO2: N is −3 in amines, +3 in nitro groups); a compound whose only
/// open element is carbon gets carbon's average (C2H5OH: −2), as redox balances of organic
/// compounds use.
SpeciesStates OxidationStates(const Species& species);

/// The verdict of the rules on one piece of a species.
enum class PieceVerdict {
    kDetermined,    ///< every element has its state, and they add up to the charge
    kOpen,          ///< the rules leave some open
    kContradicted,  ///< the rules give states that do not add up to the charge
};

struct PieceStates {
    PieceVerdict verdict = PieceVerdict::kDetermined;
    std::vector<std::optional<mpq_class>> states;  ///< one per atom count given
};

/// The states of `atoms` (one piece, with charge `charge`) by the rules above. In a piece of a
/// larger compound (`in_compound`), a lone element the rules fix must have its fixed state: K2
/// left of MnO4 in K2MnO4 cannot carry +1, which is how the manganate is told apart.
PieceStates StatesInPiece(const std::vector<AtomCount>& atoms, const mpq_class& charge,
                          bool in_compound = false);

}  // namespace zentavir::balancer::explain
