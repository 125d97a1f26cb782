#pragma once

#include <gmpxx.h>

#include <string_view>
#include <vector>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// A reaction read by the project's reader and balanced by its balancer; the test fails (and
/// the reaction is empty) when either refuses.
struct BalancedReaction {
    Reaction reaction;
    std::vector<mpz_class> coefficients;
};

BalancedReaction ReadAndBalance(std::string_view text);

/// The one species of `formula`, read as the left side of a reaction.
Species ReadSpecies(std::string_view formula);

/// numerator / denominator in lowest terms, as GMP compares fractions.
mpq_class LowestTerms(long numerator, long denominator);

}  // namespace zentavir::balancer::explain
