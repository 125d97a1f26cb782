#pragma once

#include <optional>

namespace zentavir::balancer::explain {

/// What the rules for oxidation states need to know of an element (atomic number 1 to 118).
struct ElementTraits {
    /// Pauling electronegativity in hundredths (F 398), or 0 where none is known (He, Ne, Ar, and
    /// the heaviest elements).
    int electronegativity = 0;
    bool metal = false;
    bool alkali = false;          ///< Li to Fr: +1 in compounds
    bool alkaline_earth = false;  ///< Be to Ra: +2 in compounds
    bool halogen = false;         ///< F, Cl, Br, I, At
    /// The state a nonmetal takes when it is the most electronegative partner (8 − its group:
    /// N −3, S −2, Cl −1); none for metals and noble gases.
    std::optional<int> lowest_state;
};

/// The traits of the element with atomic number `number` (1 to 118).
const ElementTraits& TraitsOf(int number);

}  // namespace zentavir::balancer::explain
