#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balancer/explain/exact_number.h"
#include "balancer/explain/oxidation_states.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

enum class RedoxKind {
    kIntermolecular,      ///< oxidant and reductant are different species
    kIntramolecular,      ///< both are one species: KClO3 = KCl + O2
    kDisproportionation,  ///< atoms of one element in one state both rise and fall: Cl2 + KOH
    kComproportionation,  ///< atoms of one element in two states meet in one: H2S + SO2 = S
    kHalfReaction,        ///< written with electrons, only given up or only taken: Fe{3+} + e
};

/// "intermolecular", "intramolecular", "disproportionation", "comproportionation",
/// "half-reaction".
std::string_view KindName(RedoxKind kind);

/// Atoms of one element that go from one state to another in the balanced equation.
struct StateChange {
    int element = 0;
    Fraction from;
    Fraction to;
    std::size_t from_species = 0;         ///< the reactant they leave
    std::string from_group;               ///< its group where it shows them ("NH4"), or empty
    std::vector<std::size_t> to_species;  ///< the products they reach, in the reaction's order
    Whole atoms;                          ///< how many, in the equation as written
};

/// One element of a row of the electron balance: 2Cl(-1) → Cl2(0).
struct BalanceTerm {
    int element = 0;
    Whole atoms;  ///< in one unit of the row
    Fraction from;
    Fraction to;
};

/// One row of the electron balance as a school notebook writes it: the atoms one reactant gives
/// up or takes, their electrons, and the multiplier behind the vertical bar.
struct BalanceRow {
    bool oxidation = false;  ///< окисление (electrons given up), or восстановление
    std::size_t species = 0;         ///< the reactant: the reducing agent or the oxidising agent
    std::vector<BalanceTerm> terms;  ///< one element, or all that change in it (FeS2, As2S3)
    std::string simple_from;  ///< the simple substance that stands for the atoms ("Cl2"), or ""
    std::string simple_to;
    Fraction electrons;  ///< given up or taken per unit, never negative
    Whole multiplier;
    std::vector<std::size_t> products;
};

/// The electron balance of a redox reaction.
struct ElectronBalance {
    RedoxKind kind = RedoxKind::kIntermolecular;
    /// Electrons the balanced equation transfers as written: the rises of oxidation state over
    /// every atom oxidised, equal to the falls over every atom reduced. A half reaction written
    /// with electrons only gives or only takes: the larger of the two.
    Fraction electrons;
    /// The rows' common multiple of electrons: every row's multiplier × its electrons, added
    /// over the oxidation rows (the least common multiple of two rows' electrons); over the
    /// reduction rows where they hold more.
    Fraction common_multiple;
    std::vector<BalanceRow> rows;  ///< by reactant as written, reduction before oxidation
    std::vector<StateChange> oxidized;
    std::vector<StateChange> reduced;
    std::vector<std::size_t> oxidizing_agents;  ///< reactants whose atoms are reduced
    std::vector<std::size_t> reducing_agents;   ///< reactants whose atoms are oxidised
};

/// The electron balance of `reaction` with its balanced `coefficients`, from the states of every
/// species (all determined); none when no element changes its state. An element's atoms in
/// several species are matched so that the total change is smallest. Throws
/// std::invalid_argument when the coefficients do not balance the reaction's atoms.
std::optional<ElectronBalance> BalanceElectrons(const Reaction& reaction,
                                                const std::vector<Whole>& coefficients,
                                                const std::vector<SpeciesStates>& states);

/// The smallest whole numbers in the proportion of `ratios` (all positive): 5/2, 1/2 give 5, 1.
std::vector<Whole> SmallestWholeMultipliers(const std::vector<Fraction>& ratios);

}  // namespace zentavir::balancer::explain
