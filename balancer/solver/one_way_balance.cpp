#include "balancer/solver/one_way_balance.h"

#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "balancer/solver/residue_matrix.h"

namespace zentavir::balancer {
namespace {

// The fraction n/d with |n|, d below 2^30 whose residue is `u`, if there is one (Wang's
// reconstruction: the extended Euclidean algorithm on the prime and u, stopped half-way).
struct Fraction {
    std::int64_t numerator;
    std::int64_t denominator;
};

constexpr std::int64_t kFractionBound = std::int64_t{1} << 30;

std::optional<Fraction> FractionOf(std::uint64_t u) {
    std::int64_t r0 = static_cast<std::int64_t>(kResiduePrime), r1 = static_cast<std::int64_t>(u);
    std::int64_t t0 = 0, t1 = 1;
    while (r1 >= kFractionBound) {
        const std::int64_t q = r0 / r1;
        const std::int64_t r2 = r0 - q * r1;
        r0 = r1;
        r1 = r2;
        const std::int64_t t2 = t0 - q * t1;
        t0 = t1;
        t1 = t2;
    }
    if (t1 == 0 || std::llabs(t1) >= kFractionBound || std::gcd(r1, t1) != 1) return std::nullopt;
    return t1 > 0 ? Fraction{r1, t1} : Fraction{-r1, -t1};
}

}  // namespace

template <class Int>
std::optional<std::vector<Int>> OneWayBalance(const Matrix<Int>& m, WorkBudget& budget) {
    const std::size_t n = m.columns();
    ResidueMatrix residues(m);
    const std::vector<std::size_t> pivots = residues.RowReduce(budget);
    if (pivots.size() + 1 != n) return std::nullopt;  // none, or several ways (or an unlucky prime)
    const std::vector<std::size_t> free = FreeColumns(pivots, n);

    // With the free species at 1, each pivot species is −(its row's free entry); as fractions
    // over a common denominator, those are the balance up to a common factor.
    std::vector<Fraction> ratios(n, Fraction{1, 1});
    std::int64_t denominator = 1;
    for (std::size_t r = 0; r < pivots.size(); ++r) {
        const auto fraction = FractionOf(ResidueSubtract(0, residues.at(r, free[0])));
        if (!fraction) return std::nullopt;
        ratios[pivots[r]] = *fraction;
        const std::int64_t g = std::gcd(denominator, fraction->denominator);
        if (__builtin_mul_overflow(denominator / g, fraction->denominator, &denominator)) {
            return std::nullopt;
        }
    }
    std::vector<Int> x(n);
    std::int64_t content = 0;
    for (std::size_t j = 0; j < n; ++j) {
        std::int64_t value;
        if (__builtin_mul_overflow(ratios[j].numerator, denominator / ratios[j].denominator,
                                   &value)) {
            return std::nullopt;
        }
        // A balance keeps every species where it stands only if all its signs agree with the
        // free species' one, which is positive here.
        if (value <= 0) return std::nullopt;
        content = std::gcd(content, value);
        x[j] = IntOf<Int>(value);
    }
    for (Int& value : x) value = value / IntOf<Int>(content);
    // The residues proved the rank at least n − 1; a null vector over the integers proves it
    // exactly n − 1, so this is the only balance.
    for (std::size_t r = 0; r < m.rows(); ++r) {
        Int sum = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (Sign(m(r, j)) != 0) sum += m(r, j) * x[j];
        }
        budget.Spend(n * WorkSteps(sum));
        if (Sign(sum) != 0) return std::nullopt;
    }
    return x;
}

template std::optional<std::vector<CheckedInt>> OneWayBalance(const Matrix<CheckedInt>&,
                                                              WorkBudget&);
template std::optional<std::vector<mpz_class>> OneWayBalance(const Matrix<mpz_class>&, WorkBudget&);

}  // namespace zentavir::balancer
