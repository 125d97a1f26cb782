/*
 * Writes chemical equations as text for tests. OneWayReaction works backwards: it draws the
 * coefficients first, then the atoms of the middle species, and lets the two end species make up
 * the difference for each element. RankModPrime then tells whether that balance is the only one;
 * if not, everything is drawn again from the same generator, so a seed still leads to one result.
 * The two functions at the end only put counts into fixed equations.
 */
#include "tests/solver/synthetic_reactions.h"

#include <numeric>
#include <random>
#include <stdexcept>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer {
namespace {

// Rank of `rows` modulo the prime 2^31 − 1. A rank of n − 1 here means at least n − 1 over the
// rationals, so a reaction with a known balance and this rank has no other.
std::size_t RankModPrime(std::vector<std::vector<std::int64_t>> rows) {
    // Residues stay below 2^31, so a product of two stays below 2^62 and fits a signed 64-bit
    // integer.
    constexpr std::int64_t kPrime = 2147483647;
    // Square and multiply: for exponent 5 (binary 101) the result takes in base^1 and base^4.
    const auto power = [](std::int64_t base, std::int64_t exponent) {
        std::int64_t result = 1;
        for (base %= kPrime; exponent > 0; exponent >>= 1, base = base * base % kPrime) {
            if (exponent & 1) result = result * base % kPrime;
        }
        return result;
    };
    for (auto& row : rows) {
        // In C++ the remainder keeps the sign of the dividend, so −3 must be lifted to 2147483644.
        for (auto& v : row) v = ((v % kPrime) + kPrime) % kPrime;
    }
    std::size_t rank = 0;
    const std::size_t columns = rows.empty() ? 0 : rows[0].size();
    for (std::size_t c = 0; c < columns && rank < rows.size(); ++c) {
        std::size_t p = rank;
        while (p < rows.size() && rows[p][c] == 0) ++p;
        // No pivot in this column: move to the next column but keep the same row, without raising
        // the rank.
        if (p == rows.size()) continue;
        std::swap(rows[p], rows[rank]);
        // By Fermat's little theorem a^(p−2) is the inverse of a modulo p; the pivot is not 0, so
        // it has one.
        const std::int64_t inverse = power(rows[rank][c], kPrime - 2);
        for (std::size_t i = rank + 1; i < rows.size(); ++i) {
            const std::int64_t f = rows[i][c] * inverse % kPrime;
            if (f == 0) continue;
            // Columns before c are already 0 in both rows, so elimination can start at c.
            for (std::size_t k = c; k < columns; ++k) {
                rows[i][k] = ((rows[i][k] - f * rows[rank][k]) % kPrime + kPrime) % kPrime;
            }
        }
        ++rank;
    }
    return rank;
}

// Index e stands for element number e + 1. A count of 1 is left implicit, and elements with count
// 0 are skipped.
std::string FormulaText(const std::vector<std::int64_t>& counts) {
    std::string text;
    for (std::size_t e = 0; e < counts.size(); ++e) {
        if (counts[e] == 0) continue;
        text += ElementSymbol(static_cast<int>(e) + 1);
        if (counts[e] > 1) text += std::to_string(counts[e]);
    }
    return text;
}

}  // namespace

SyntheticReaction OneWayReaction(int species, std::uint32_t seed) {
    if (species < 3 || species > kElementCount + 1) {
        throw std::invalid_argument("3 to 119 species: one element fewer than species");
    }
    const auto n = static_cast<std::size_t>(species);
    const std::size_t elements = n - 1;
    const std::size_t left = n / 2;
    std::mt19937 random(seed);
    // Both bounds are inclusive. The standard leaves the distribution's algorithm open, so another
    // standard library may draw another reaction from the same seed.
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (;;) {
        std::vector<std::uint64_t> c(n);
        for (auto& v : c) v = static_cast<std::uint64_t>(draw(1, 6));
        // With coefficient 1 at both ends, any surplus can be added there as whole atoms, and the
        // coefficients have no common factor to divide out.
        c.front() = c.back() = 1;
        // counts[j][e]: atoms of element e in species j.
        std::vector<std::vector<std::int64_t>> counts(n, std::vector<std::int64_t>(elements, 0));
        for (std::size_t j = 1; j + 1 < n; ++j) {
            counts[j][j - 1] += draw(1, 4);
            // An extra draw may hit an element already held and then only raises its count.
            for (int extra = draw(1, 4); extra > 0; --extra) {
                counts[j][static_cast<std::size_t>(draw(0, static_cast<int>(elements) - 1))] +=
                    draw(1, 4);
            }
        }
        // The first species (left) and the last (right) balance every element; both have the
        // coefficient 1, so one shared atom keeps each non-empty without unbalancing anything.
        const auto shared = static_cast<std::size_t>(draw(0, static_cast<int>(elements) - 1));
        counts.front()[shared] += 1;
        counts.back()[shared] += 1;
        for (std::size_t e = 0; e < elements; ++e) {
            std::int64_t surplus = 0;
            for (std::size_t j = 1; j + 1 < n; ++j) {
                const auto atoms = static_cast<std::int64_t>(c[j]) * counts[j][e];
                // For example, 2 × 3 atoms on the left and 4 × 1 on the right leave a surplus of
                // 2, which the last species takes; a negative surplus goes to the first.
                surplus += j < left ? atoms : -atoms;
            }
            (surplus > 0 ? counts.back()[e] : counts.front()[e]) += std::abs(surplus);
        }
        // Elements × species with the products negated: the balance is its null vector.
        std::vector<std::vector<std::int64_t>> matrix(elements, std::vector<std::int64_t>(n));
        for (std::size_t e = 0; e < elements; ++e) {
            for (std::size_t j = 0; j < n; ++j) {
                matrix[e][j] = j < left ? counts[j][e] : -counts[j][e];
            }
        }
        // Rank n − 1 over n species leaves a null space of one dimension, so each balance is a
        // multiple of c.
        if (RankModPrime(matrix) != elements) continue;  // another way to balance: draw again
        SyntheticReaction reaction;
        for (std::size_t j = 0; j < n; ++j) {
            if (j > 0) reaction.text += j == left ? "=" : "+";
            reaction.text += FormulaText(counts[j]);
        }
        reaction.coefficients = c;
        return reaction;
    }
}

std::string AlkaneBurning(std::uint64_t p) {
    return "C" + std::to_string(p) + "H" + std::to_string(2 * p + 1) + "+O2=CO+CO2+H2O";
}

std::string HydrogenOxides(std::uint64_t a, std::uint64_t b) {
    return "H" + std::to_string(a) + "+O" + std::to_string(b) + "=H2O+H2O2+O3";
}

}  // namespace zentavir::balancer
