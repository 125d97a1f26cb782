#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "balancer/reaction/reaction.h"
#include "balancer/solver/balance.h"

namespace zentavir::balancer {

/// Appends the digits of `value`.
void AppendDigits(std::string& out, std::uint64_t value);

/// Appends a coefficient's digits, with no block of GMP's own where it fits a machine word.
void AppendCoefficient(std::string& out, const mpz_class& coefficient);

/// Appends one species as the plain equation writes it: counts as digits, groups and hydrate parts
/// in parentheses (CuSO4*5H2O as CuSO4(H2O)5), a charge in braces ("Fe{3+}"), the electron "e".
void AppendPlainSpecies(std::string& out, const Species& species);

/// The same as a string of its own: the name by which two species are the same.
std::string PlainSpecies(const Species& species);

/// The equation with one coefficient per species (1 left out): "2H2+O2=2H2O", "Fe{3+}+e=Fe{2+}".
std::string PlainEquation(const Reaction& reaction, const std::vector<mpz_class>& coefficients);

/// The same with the coefficients of a balance.
std::string PlainEquation(const Reaction& reaction, const Balanced& balanced);

}  // namespace zentavir::balancer
