#pragma once

#include <optional>
#include <vector>

#include "balancer/solver/row_reduce.h"

namespace zentavir::balancer {

/// The balance of `m` (elements × species, products negated) when it balances in exactly one
/// way with every coefficient positive and each coefficient below about 2^30: the whole numbers
/// without common factor. Nothing otherwise, or when this cheap route cannot tell, and the caller
/// takes the exact route.
///
/// It eliminates modulo a prime of 61 bits, where numbers never grow, and reads the coefficients
/// back from their residues as fractions; the answer is then confirmed on `m` exactly, which
/// together with the rank found modulo the prime proves it the only balance. Its work is charged
/// to `budget`. Throws BudgetPassed, and Overflow (CheckedInt) only while confirming.
template <class Int>
std::optional<std::vector<Int>> OneWayBalance(const Matrix<Int>& m, WorkBudget& budget);

extern template std::optional<std::vector<CheckedInt>> OneWayBalance(const Matrix<CheckedInt>&,
                                                                     WorkBudget&);
extern template std::optional<std::vector<mpz_class>> OneWayBalance(const Matrix<mpz_class>&,
                                                                    WorkBudget&);

}  // namespace zentavir::balancer
