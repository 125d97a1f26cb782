// Whole and Fraction worked beside GMP on the same values: the input is a program of steps, each
// a new value read from its bytes or an operation on two values already made, so that products
// and sums run past a machine word and back. Every result must be GMP's, and in words exactly
// when it fits them.
#include <gmpxx.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "balancer/explain/exact_number.h"
#include "fuzz/fuzz_check.h"

namespace {

using zentavir::balancer::explain::Fraction;
using zentavir::balancer::explain::Whole;

// The largest 64-bit signed value, 2^63 - 1, given as text so that it does not depend on the width
// of long.
const mpz_class kWordMax("9223372036854775807");

// The range is symmetric: -(2^63 - 1) fits, but -2^63 does not, although an int64_t can hold it.
bool FitsWord(const mpz_class& z) { return abs(z) <= kWordMax; }

// Reads the input as a program that may break off anywhere: past the end it yields zeros, so a
// last step cut short still has operands.
class Steps {
  public:
    Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int64_t Word() {
        std::uint64_t word = 0;
        // With 3 bytes left, n is 3 and the other bytes of the word stay zero; at the end n is 0
        // and at_ stays put.
        const std::size_t n = std::min<std::size_t>(8, size_ - std::min(at_, size_));
        std::memcpy(&word, data_ + at_, n);
        at_ += n;
        return static_cast<std::int64_t>(word);
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

mpz_class MpzOf(std::int64_t word) {
    mpz_class z;
    // Negating in unsigned arithmetic keeps -2^63 defined: its magnitude is 2^63, which int64_t
    // cannot hold.
    const std::uint64_t magnitude =
        word < 0 ? 0 - static_cast<std::uint64_t>(word) : static_cast<std::uint64_t>(word);
    mpz_import(z.get_mpz_t(), 1, -1, sizeof magnitude, 0, 0, &magnitude);
    return word < 0 ? mpz_class(-z) : z;
}

// Small() is checked both ways, so a result that shrinks back into range must return to words, not
// only leave them on overflow.
void CheckWhole(const Whole& got, const mpz_class& want) {
    FUZZ_CHECK(got.ToMpz() == want);
    FUZZ_CHECK(got.Small() == FitsWord(want));
    FUZZ_CHECK(got.get_str() == want.get_str());
}

// `want` must be canonical, because GMP compares and prints numerator and denominator as they
// stand.
void CheckFraction(const Fraction& got, const mpq_class& want) {
    FUZZ_CHECK(got.ToMpq() == want);
    FUZZ_CHECK(got.Small() == (FitsWord(want.get_num()) && FitsWord(want.get_den())));
    FUZZ_CHECK(got.get_str() == want.get_str());
}

// Brings both kinds of comparison to -1, 0 or 1; GMP's cmp promises only the sign of its result.
int Sign(std::strong_ordering order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }
int Sign(int c) { return (c > 0) - (c < 0); }

// Values past a few thousand bits only slow the run down.
bool Modest(const mpz_class& z) { return mpz_sizeinbase(z.get_mpz_t(), 2) < 4096; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Steps steps(data, size);
    // Starting with 0 and 1 keeps both lists non-empty, so the index remainders below never divide
    // by zero.
    std::vector<std::pair<Whole, mpz_class>> wholes{{Whole(0), 0}, {Whole(1), 1}};
    std::vector<std::pair<Fraction, mpq_class>> fractions{{Fraction(0), 0}, {Fraction(1), 1}};
    while (!steps.Done() && wholes.size() + fractions.size() < 256) {
        const std::uint8_t step = steps.Byte();
        // These references point into the vectors, so results are built in separate pairs and
        // appended only at the end of the step.
        const auto& [a, x] = wholes[steps.Byte() % wholes.size()];
        const auto& [b, y] = wholes[steps.Byte() % wholes.size()];
        const auto& [p, u] = fractions[steps.Byte() % fractions.size()];
        const auto& [q, v] = fractions[steps.Byte() % fractions.size()];
        std::pair<Whole, mpz_class> whole{a + b, x + y};
        std::pair<Fraction, mpq_class> fraction{p + q, u + v};
        // Remainders 8 to 11 all reach the default, so about a third of the step bytes compare
        // values instead of making new ones.
        switch (step % 12) {
            case 0: {  // new values from the input's words
                const std::int64_t n = steps.Word();
                const std::int64_t d = steps.Word();
                whole = {Whole(static_cast<long long>(n)), MpzOf(n)};
                mpq_class exact(MpzOf(n), d == 0 ? mpz_class(1) : MpzOf(d));
                // GMP's rational operations expect lowest terms and a positive denominator: 6/-4
                // becomes -3/2.
                exact.canonicalize();
                // The numerator is built from a machine word and the denominator from an
                // mpz_class, so both ways in are exercised.
                fraction = {Fraction(whole.first, d == 0 ? Whole(1) : Whole(MpzOf(d))), exact};
                break;
            }
            case 1:
                break;  // the sums made above
            case 2:
                whole = {a - b, x - y};
                fraction = {p - q, u - v};
                break;
            case 3:
                whole = {a * b, x * y};
                fraction = {p * q, u * v};
                break;
            case 4:
                // GMP itself must not be asked to divide by zero, so only the exception from Whole
                // is checked and the step ends there.
                if (sgn(y) == 0) {
                    bool threw = false;
                    try {
                        (void)(a / b);
                    } catch (const std::domain_error&) {
                        threw = true;
                    }
                    FUZZ_CHECK(threw);
                    continue;
                }
                // GMP's C++ division truncates towards zero: -7 / 2 must give -3, and the
                // remainder in the next case -1.
                whole = {a / b, x / y};
                fraction = {Fraction(a, b), mpq_class(x, y)};
                fraction.second.canonicalize();
                break;
            case 5:
                if (sgn(y) == 0) continue;
                whole = {a % b, x % y};
                if (sgn(v) == 0) continue;
                fraction = {p / q, u / v};
                break;
            case 6: {
                mpz_class g;
                // GMP's gcd is never negative, and gcd(0, 0) is 0; Whole must agree whatever the
                // operands' signs.
                mpz_gcd(g.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
                whole = {gcd(a, b), g};
                fraction = {-p, -u};
                break;
            }
            case 7: {
                mpz_class l;
                mpz_lcm(l.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
                whole = {lcm(a, b), l};
                fraction = {abs(p), abs(u)};
                break;
            }
            default:  // comparisons, and the parts of a fraction
                FUZZ_CHECK((a == b) == (x == y));
                FUZZ_CHECK(Sign(a <=> b) == Sign(cmp(x, y)));
                FUZZ_CHECK((p == q) == (u == v));
                FUZZ_CHECK(Sign(p <=> q) == Sign(cmp(u, v)));
                FUZZ_CHECK(sgn(a) == sgn(x) && sgn(p) == sgn(u));
                CheckWhole(p.Numerator(), u.get_num());
                CheckWhole(p.Denominator(), u.get_den());
                FUZZ_CHECK(p.IsWhole() == (u.get_den() == 1));
                continue;
        }
        CheckWhole(whole.first, whole.second);
        CheckFraction(fraction.first, fraction.second);
        // Checked first, then kept only if modest: repeated multiplication could otherwise double
        // the length at each step. Appending may move the elements, so a, b, p and q must not be
        // used after this.
        if (Modest(whole.second)) wholes.push_back(std::move(whole));
        if (Modest(fraction.second.get_num()) && Modest(fraction.second.get_den())) {
            fractions.push_back(std::move(fraction));
        }
    }
    return 0;
}
