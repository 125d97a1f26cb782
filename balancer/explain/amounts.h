#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

#include "balancer/explain/molar_mass.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

enum class QuantityUnit { kGrams, kMoles };

/// What a student is given: the mass or the amount of one species.
struct GivenQuantity {
    std::size_t species = 0;  ///< in the reaction's order
    mpq_class value;
    QuantityUnit unit = QuantityUnit::kGrams;
};

/// How much of a species reacts or forms, and what is left of a reactant given in excess.
struct SpeciesAmount {
    mpq_class moles;
    mpq_class grams;
    bool given = false;
    mpq_class excess_moles;  ///< of a reactant given in excess, what does not react
    mpq_class excess_grams;
};

struct AmountsResult {
    mpq_class extent;  ///< moles of the reaction as written: each species' moles ÷ its coefficient
    std::vector<SpeciesAmount> species;
    /// Of two reactants given, the one used up; none when one species was given, or when both
    /// are in the ratio of their coefficients.
    std::optional<std::size_t> limiting;
};

/// A request for amounts that cannot be answered; the message (UTF-8, Russian) says why.
struct AmountsError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

/// The amounts and masses of every species from the mass or amount of one species, or of two
/// reactants (the one that runs out first decides). Exact; throws AmountsError for a request
/// that names no species or more than two, a species out of range, a value not above 0, two
/// that are not two different reactants, or a mass of the electron.
AmountsResult Amounts(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                      const std::vector<GivenQuantity>& given);

}  // namespace zentavir::balancer::explain
