#include "balancer/one_way_balance.h"

#include <cstdint>
#include <cstdlib>

namespace zentavir::balancer {
namespace {

// The Mersenne prime 2^61 − 1: a product of two residues fits in 128 bits and reduces with a
// shift and an add, no division.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// GCC's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 Wide;

std::uint64_t Reduce(Wide v) {
    const std::uint64_t folded =
        static_cast<std::uint64_t>(v & kPrime) + static_cast<std::uint64_t>(v >> 61);
    const std::uint64_t once = (folded & kPrime) + (folded >> 61);
    return once >= kPrime ? once - kPrime : once;
}

std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
    return Reduce(static_cast<Wide>(a) * b);
}

std::uint64_t Subtract(std::uint64_t a, std::uint64_t b) { return a >= b ? a - b : a + kPrime - b; }

std::uint64_t Inverse(std::uint64_t a) {
    std::uint64_t result = 1;
    for (std::uint64_t exponent = kPrime - 2; exponent > 0; exponent >>= 1) {
        if (exponent & 1) result = Multiply(result, a);
        a = Multiply(a, a);
    }
    return result;
}

std::uint64_t Residue(CheckedInt a) {
    const std::int64_t r = a.value() % static_cast<std::int64_t>(kPrime);
    return static_cast<std::uint64_t>(r < 0 ? r + static_cast<std::int64_t>(kPrime) : r);
}

std::uint64_t Residue(const mpz_class& a) { return mpz_fdiv_ui(a.get_mpz_t(), kPrime); }

// The fraction n/d with |n|, d below 2^30 whose residue is `u`, if there is one (Wang's
// reconstruction: the extended Euclidean algorithm on the prime and u, stopped half-way).
struct Fraction {
    std::int64_t numerator;
    std::int64_t denominator;
};

constexpr std::int64_t kFractionBound = std::int64_t{1} << 30;

std::optional<Fraction> FractionOf(std::uint64_t u) {
    std::int64_t r0 = static_cast<std::int64_t>(kPrime), r1 = static_cast<std::int64_t>(u);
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

// Rows × columns residues; the working copy that the elimination reduces in place.
class ResidueMatrix {
  public:
    template <class Int>
    explicit ResidueMatrix(const Matrix<Int>& m) : rows_(m.rows()), columns_(m.columns()) {
        cells_.resize(rows_ * columns_);
        for (std::size_t r = 0; r < rows_; ++r) {
            for (std::size_t c = 0; c < columns_; ++c) cells_[r * columns_ + c] = Residue(m(r, c));
        }
    }

    // Gauss-Jordan elimination; the pivot column of each row, and every pivot becomes 1.
    std::vector<std::size_t> Reduce() {
        std::vector<std::size_t> pivots;
        for (std::size_t c = 0; c < columns_ && pivots.size() < rows_; ++c) {
            const std::size_t r = pivots.size();
            std::size_t found = r;
            while (found < rows_ && at(found, c) == 0) ++found;
            if (found == rows_) continue;
            if (found != r) {
                for (std::size_t k = c; k < columns_; ++k) std::swap(at(r, k), at(found, k));
            }
            const std::uint64_t inverse = Inverse(at(r, c));
            for (std::size_t k = c; k < columns_; ++k) at(r, k) = Multiply(at(r, k), inverse);
            for (std::size_t i = 0; i < rows_; ++i) {
                const std::uint64_t factor = at(i, c);
                if (i == r || factor == 0) continue;
                for (std::size_t k = c; k < columns_; ++k) {
                    if (at(r, k) != 0) at(i, k) = Subtract(at(i, k), Multiply(factor, at(r, k)));
                }
            }
            pivots.push_back(c);
        }
        return pivots;
    }

    std::uint64_t& at(std::size_t r, std::size_t c) { return cells_[r * columns_ + c]; }

  private:
    std::size_t rows_;
    std::size_t columns_;
    std::vector<std::uint64_t> cells_;
};

}  // namespace

template <class Int>
std::optional<std::vector<Int>> OneWayBalance(const Matrix<Int>& m) {
    const std::size_t n = m.columns();
    ResidueMatrix residues(m);
    const std::vector<std::size_t> pivots = residues.Reduce();
    if (pivots.size() + 1 != n) return std::nullopt;  // none, or several ways (or an unlucky prime)
    const std::vector<std::size_t> free = FreeColumns(pivots, n);

    // With the free species at 1, each pivot species is −(its row's free entry); as fractions
    // over a common denominator, those are the balance up to a common factor.
    std::vector<Fraction> ratios(n, Fraction{1, 1});
    std::int64_t denominator = 1;
    for (std::size_t r = 0; r < pivots.size(); ++r) {
        const auto fraction = FractionOf(Subtract(0, residues.at(r, free[0])));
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
        x[j] = Int(value);
    }
    for (Int& value : x) value = value / Int(content);
    // The residues proved the rank at least n − 1; a null vector over the integers proves it
    // exactly n − 1, so this is the only balance.
    for (std::size_t r = 0; r < m.rows(); ++r) {
        Int sum = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (Sign(m(r, j)) != 0) sum += m(r, j) * x[j];
        }
        if (Sign(sum) != 0) return std::nullopt;
    }
    return x;
}

template std::optional<std::vector<CheckedInt>> OneWayBalance(const Matrix<CheckedInt>&);
template std::optional<std::vector<mpz_class>> OneWayBalance(const Matrix<mpz_class>&);

}  // namespace zentavir::balancer
