/*
 * Exact linear algebra modulo a fixed prime, so elimination runs on single machine words however
 * large the original numbers are. Whole numbers are first mapped into the range from 0 to the
 * prime minus 1, and each operation expects its inputs there and returns its result there. Row
 * reduction builds on these: it scales a pivot row by an inverse, then clears the pivot column
 * with multiply and subtract.
 */
#include "balancer/solver/residue_matrix.h"

#include <utility>

namespace zentavir::balancer {
namespace {

// GCC's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 Wide;

// A product of two residues (below 2^122) modulo the prime: 2^61 is 1 there, so the high bits
// fold onto the low ones.
std::uint64_t ResidueOfProduct(Wide v) {
    const std::uint64_t folded =
        static_cast<std::uint64_t>(v & kResiduePrime) + static_cast<std::uint64_t>(v >> 61);
    // The first sum is below 2^62, so its carry past bit 61 is at most 1 and a second fold leaves
    // at most the prime itself.
    const std::uint64_t once = (folded & kResiduePrime) + (folded >> 61);
    return once >= kResiduePrime ? once - kResiduePrime : once;
}

}  // namespace

std::uint64_t ResidueAdd(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;  // below 2^62: no overflow
    return sum >= kResiduePrime ? sum - kResiduePrime : sum;
}

std::uint64_t ResidueSubtract(std::uint64_t a, std::uint64_t b) {
    // The prime is added before b is taken away, so the unsigned value never wraps: 3 - 5 gives
    // the prime minus 2.
    return a >= b ? a - b : a + kResiduePrime - b;
}

std::uint64_t ResidueMultiply(std::uint64_t a, std::uint64_t b) {
    return ResidueOfProduct(static_cast<Wide>(a) * b);
}

// Fermat's little theorem: a^(p-2) is the inverse, found by repeated squaring. Zero has no inverse
// and gives 0.
std::uint64_t ResidueInverse(std::uint64_t a) {
    std::uint64_t result = 1;
    for (std::uint64_t exponent = kResiduePrime - 2; exponent > 0; exponent >>= 1) {
        if (exponent & 1) result = ResidueMultiply(result, a);
        a = ResidueMultiply(a, a);
    }
    return result;
}

std::uint64_t Residue(std::int64_t a) {
    // The remainder takes the sign of a, so -5 stays -5 here and needs the prime added.
    const std::int64_t r = a % static_cast<std::int64_t>(kResiduePrime);
    return static_cast<std::uint64_t>(r < 0 ? r + static_cast<std::int64_t>(kResiduePrime) : r);
}

std::uint64_t Residue(CheckedInt a) { return Residue(a.value()); }

std::uint64_t Residue(const mpz_class& a) {
    // Not mpz_fdiv_ui: its divisor is a long, which holds only 32 bits on Windows.
    static const mpz_class prime = MpzOf(static_cast<std::int64_t>(kResiduePrime));
    mpz_class residue;
    // Floor division leaves a remainder that is never negative, even for negative a.
    mpz_fdiv_r(residue.get_mpz_t(), a.get_mpz_t(), prime.get_mpz_t());
    return static_cast<std::uint64_t>(*Int64Of(residue));
}

ResidueMatrix::ResidueMatrix(std::size_t rows, std::size_t columns)
    : rows_(rows), columns_(columns), cells_(rows * columns) {}

std::vector<std::size_t> ResidueMatrix::RowReduce(WorkBudget& budget) {
    std::vector<std::size_t> pivots;
    for (std::size_t c = 0; c < columns_ && pivots.size() < rows_; ++c) {
        const std::size_t r = pivots.size();
        std::size_t found = r;
        while (found < rows_ && at(found, c) == 0) ++found;
        if (found == rows_) continue;
        if (found != r) {
            // Starting at c is enough: from row r down, the columns to its left are already zero.
            for (std::size_t k = c; k < columns_; ++k) std::swap(at(r, k), at(found, k));
        }
        const std::uint64_t inverse = ResidueInverse(at(r, c));
        for (std::size_t k = c; k < columns_; ++k) at(r, k) = ResidueMultiply(at(r, k), inverse);
        for (std::size_t i = 0; i < rows_; ++i) {
            // Copied, because the loop below zeroes this entry first and still needs the factor.
            // With rows (2, 4) and (3, 6), the pivot row becomes (1, 2), the factor is 3 and the
            // second row vanishes, leaving rank 1.
            const std::uint64_t factor = at(i, c);
            if (i == r || factor == 0) continue;
            budget.Spend(columns_ - c);
            for (std::size_t k = c; k < columns_; ++k) {
                if (at(r, k) != 0) {
                    at(i, k) = ResidueSubtract(at(i, k), ResidueMultiply(factor, at(r, k)));
                }
            }
        }
        pivots.push_back(c);
    }
    return pivots;
}

}  // namespace zentavir::balancer
