#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "balancer/solver/integer.h"
#include "balancer/solver/row_reduce.h"
#include "balancer/solver/work_budget.h"

namespace zentavir::balancer {

/// Arithmetic modulo the Mersenne prime 2^61 − 1: a product of two residues fits in 128 bits
/// and reduces with a shift and an add, no division. Residues are in [0, kResiduePrime).
inline constexpr std::uint64_t kResiduePrime = (std::uint64_t{1} << 61) - 1;

std::uint64_t ResidueAdd(std::uint64_t a, std::uint64_t b);
std::uint64_t ResidueSubtract(std::uint64_t a, std::uint64_t b);
std::uint64_t ResidueMultiply(std::uint64_t a, std::uint64_t b);
/// The inverse of a non-zero residue.
std::uint64_t ResidueInverse(std::uint64_t a);
/// The residue of a whole number, negative ones included.
std::uint64_t Residue(std::int64_t a);
std::uint64_t Residue(CheckedInt a);
std::uint64_t Residue(const mpz_class& a);

/// A matrix of residues, rows × columns, reduced in place. Its rank is never larger than the rank
/// of the whole-number matrix it was taken from, and equal to it but for an unlucky prime.
class ResidueMatrix {
  public:
    ResidueMatrix(std::size_t rows, std::size_t columns);

    /// The residues of `m`.
    template <class Int>
    explicit ResidueMatrix(const Matrix<Int>& m) : ResidueMatrix(m.rows(), m.columns()) {
        for (std::size_t r = 0; r < rows_; ++r) {
            for (std::size_t c = 0; c < columns_; ++c) at(r, c) = Residue(m(r, c));
        }
    }

    /// Gauss-Jordan elimination, columns from left to right: every pivot becomes 1 and the only
    /// non-zero entry of its column. Returns the pivot column of each non-zero row, in row order
    /// (as many as the rank). Each row operation is charged to `budget`; throws BudgetPassed.
    std::vector<std::size_t> RowReduce(WorkBudget& budget);

    std::uint64_t& at(std::size_t r, std::size_t c) { return cells_[r * columns_ + c]; }

  private:
    std::size_t rows_;
    std::size_t columns_;
    std::vector<std::uint64_t> cells_;
};

}  // namespace zentavir::balancer
