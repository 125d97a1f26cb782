#pragma once

#include <optional>
#include <string>
#include <vector>

#include "balancer/explain/exact_number.h"
#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// An element's state in one kind of group of a species: N in NH4 of NH4NO3.
struct GroupState {
    std::string group;  ///< "NH4", "NO3", "FeO"
    Fraction charge;    ///< the group's charge: +1 for NH4, 0 for FeO
    Whole atoms;        ///< the element's atoms in all such groups of one formula unit
    Fraction state;
};

/// An element's oxidation state in a species.
struct ElementState {
    int element = 0;
    Whole atoms;  ///< in one formula unit
    /// The state, the average where atoms differ (Fe +8/3 in Fe3O4); none where the rules leave
    /// it open (C and N in C6H5NO2).
    std::optional<Fraction> state;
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
/// electronegative element, and in compounds of carbon and hydrogen; the last element from the
/// charge. Where more than one is left, the most electronegative takes its lowest state (8 −
/// group), until one is left: KSCN gives N −3, S −2, C +4. Open where that would have to choose
/// between metals (CuFeS2: Cu and Fe), or in a compound of carbon and hydrogen where another
/// element than carbon is left (C6H5NO2: N is −3 in amines, +3 in nitro groups); a compound whose
/// only open element is carbon gets carbon's average (C2H5OH: −2), as redox balances of organic
/// compounds use. Known ions and molecules (NH4, NO3, CN, NH3...) and hydrate parts are given
/// their states each (ReadPieces); where they contradict the rules, the species is read whole.
SpeciesStates OxidationStates(const Species& species);

/// The same with the species' atoms as CountAtoms gives them, counted once by a caller that needs
/// them for more than this.
SpeciesStates OxidationStates(const Species& species, const std::vector<AtomCount>& totals);

}  // namespace zentavir::balancer::explain
