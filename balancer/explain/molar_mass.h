#pragma once

#include <vector>

#include "balancer/explain/exact_number.h"
#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// A species' molar mass in g/mol, exact from the table of atomic weights.
struct MolarMass {
    Fraction grams_per_mole;
    /// The elements of the species that have no standard atomic weight, whose mass numbers
    /// stand in for it (Tc, Pm, Po and beyond U): the mass is then an estimate, and says so.
    std::vector<int> without_standard_weight;
    bool Standard() const { return without_standard_weight.empty(); }
};

/// The molar mass of `species`. The electron's is 0: its 0.00055 g/mol is left out, as it is for
/// the charges of ions.
MolarMass MolarMassOf(const Species& species);

/// The same from the species' atoms as CountAtoms gives them, counted once by a caller that needs
/// them for more than this.
MolarMass MolarMassOf(const std::vector<AtomCount>& atoms);

/// The mass balance of the equation as written: coefficient × molar mass added on each side.
struct MassBalance {
    Fraction left;
    Fraction right;
    bool Equal() const { return left == right; }
};

/// The mass balance of `reaction` with its balanced `coefficients`.
MassBalance MassBalanceOf(const Reaction& reaction, const std::vector<Whole>& coefficients,
                          const std::vector<MolarMass>& masses);

}  // namespace zentavir::balancer::explain
