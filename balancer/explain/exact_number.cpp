/*
 * Carries out the arithmetic that the inline operators pass on: word operations that overflow,
 * fractions that are not whole numbers in words, and operands held by GMP. Word fractions are
 * computed in 128 bits and reduced by FractionMaker::Reduced, while other results go through GMP
 * and FromBig, whose Settle puts them back into words when they fit. A value therefore has a
 * single representation, with big_ set only when the words cannot hold it. Equality, sign tests
 * and the choice of fast path all rest on that rule, so a new way of building a value must keep
 * it.
 */
#include "balancer/explain/exact_number.h"

#include <charconv>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zentavir::balancer::explain {
namespace {

// Products and sums of two words are worked out in 128 bits, where they cannot overflow, and
// then put back into a word when they fit one.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr std::int64_t kWordMax = INT64_MAX;
// Must match kSmallest in both classes: Reduced builds word fractions by this bound without
// calling Settle.
constexpr std::int64_t kWordMin = INT64_MIN + 1;

bool FitsWord(Int128 value) { return value >= kWordMin && value <= kWordMax; }

UInt128 Magnitude(Int128 value) {
    // Subtracting in unsigned arithmetic gives the right magnitude even for the most negative
    // value, whose signed negation would overflow.
    return value < 0 ? UInt128(0) - static_cast<UInt128>(value) : static_cast<UInt128>(value);
}

// GMP's word is a long, which on Windows holds 32 bits: 128-bit values go through its import
// and export of 64-bit words, the same on every platform.
mpz_class MpzOf(Int128 value) {
    const UInt128 magnitude = Magnitude(value);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(magnitude),
                                    static_cast<std::uint64_t>(magnitude >> 64)};
    mpz_class result;
    // Order -1 means the least significant word comes first, as in the array above. The import
    // reads an unsigned number, so the sign is put back afterwards.
    mpz_import(result.get_mpz_t(), 2, -1, sizeof words[0], 0, 0, words);
    if (value < 0) result = -result;
    return result;
}

// The value of `z` when it fits a word (the smallest word excluded), else none.
std::optional<std::int64_t> WordOf(const mpz_class& z) {
    if (sgn(z) == 0) return 0;
    // 63 bits hold magnitudes up to INT64_MAX, so the cast and the negation below cannot overflow,
    // and the export fills exactly one word.
    if (mpz_sizeinbase(z.get_mpz_t(), 2) > 63) return std::nullopt;
    std::uint64_t magnitude = 0;
    mpz_export(&magnitude, nullptr, -1, sizeof magnitude, 0, 0, z.get_mpz_t());
    const auto word = static_cast<std::int64_t>(magnitude);
    return sgn(z) < 0 ? -word : word;
}

// Euclid's algorithm. If one argument is zero the result is the other, which Reduced relies on for
// a zero numerator.
UInt128 Gcd(UInt128 a, UInt128 b) {
    if ((a >> 64) == 0 && (b >> 64) == 0) {
        return std::gcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
    }
    while (b != 0) a = std::exchange(b, a % b);
    return a;
}

std::uint64_t WordMagnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::string WordText(std::int64_t value) {
    char text[24];
    // to_chars writes no terminating null, so the returned pointer marks the end. The longest
    // 64-bit value takes 20 characters, sign included.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

[[noreturn]] void ZeroDivisor() { throw std::domain_error("division by zero"); }

}  // namespace

// ---- Whole

Whole::Whole(const mpz_class& value) {
    if (const auto word = WordOf(value)) {
        small_ = *word;
    } else {
        big_ = std::make_unique<mpz_class>(value);
    }
}

Whole& Whole::operator=(const Whole& other) {
    if (this != &other) {
        small_ = other.small_;
        big_ = other.big_ ? std::make_unique<mpz_class>(*other.big_) : nullptr;
    }
    return *this;
}

// Run after a value is set from outside the word range checks. It moves the value in whichever
// direction is needed and leaves small_ at 0 when big_ takes over.
void Whole::Settle() {
    if (big_) {
        if (const auto word = WordOf(*big_)) {
            small_ = *word;
            big_.reset();
        }
    } else if (small_ < kSmallest) {
        big_ = std::make_unique<mpz_class>(MpzOf(small_));
        small_ = 0;
    }
}

Whole Whole::FromBig(mpz_class value) {
    Whole result;
    result.big_ = std::make_unique<mpz_class>(std::move(value));
    result.Settle();
    return result;
}

mpz_class Whole::ToMpz() const { return big_ ? *big_ : MpzOf(small_); }

std::string Whole::get_str() const { return big_ ? big_->get_str() : WordText(small_); }

// Reached when the word sum overflows or an operand is big. The result may fit a word again: 2^63
// + (-1) gives INT64_MAX, which FromBig stores in small_.
Whole Whole::Add(const Whole& a, const Whole& b) { return FromBig(a.ToMpz() + b.ToMpz()); }

Whole Whole::Subtract(const Whole& a, const Whole& b) { return FromBig(a.ToMpz() - b.ToMpz()); }

Whole Whole::Multiply(const Whole& a, const Whole& b) { return FromBig(a.ToMpz() * b.ToMpz()); }

Whole operator/(const Whole& a, const Whole& b) {
    if (sgn(b) == 0) ZeroDivisor();
    // No overflow is possible, since INT64_MIN, the one dividend that fails with -1, is never held
    // in a word. Truncation gives -7 / 2 = -3 and -7 % 2 = -1.
    if (a.Small() && b.Small()) return Whole(static_cast<long long>(a.small_ / b.small_));
    return Whole::FromBig(a.ToMpz() / b.ToMpz());
}

Whole operator%(const Whole& a, const Whole& b) {
    if (sgn(b) == 0) ZeroDivisor();
    if (a.Small() && b.Small()) return Whole(static_cast<long long>(a.small_ % b.small_));
    return Whole::FromBig(a.ToMpz() % b.ToMpz());
}

Whole Whole::operator-() const {
    if (Small()) return Whole(static_cast<long long>(-small_));
    return FromBig(-*big_);
}

// Dereferences both big_ pointers, so it may be called only when neither value is small, as
// operator== ensures.
bool Whole::Equal(const Whole& a, const Whole& b) { return *a.big_ == *b.big_; }

std::strong_ordering Whole::Compare(const Whole& a, const Whole& b) {
    return cmp(a.ToMpz(), b.ToMpz()) <=> 0;
}

int Whole::BigSign(const Whole& a) { return sgn(*a.big_); }

Whole abs(const Whole& a) { return sgn(a) < 0 ? -a : a; }

Whole gcd(const Whole& a, const Whole& b) {
    if (a.Small() && b.Small()) {
        return Whole(
            static_cast<long long>(std::gcd(WordMagnitude(a.small_), WordMagnitude(b.small_))));
    }
    return Whole::FromBig(gcd(a.ToMpz(), b.ToMpz()));
}

Whole lcm(const Whole& a, const Whole& b) {
    // Also keeps lcm(0, 0) from dividing by a gcd of zero.
    if (sgn(a) == 0 || sgn(b) == 0) return Whole();
    // Dividing before multiplying is exact and keeps the intermediate small: for 4 and -6, 4 / 2 *
    // -6 = -12, and abs gives 12.
    return abs(a / gcd(a, b) * b);
}

// ---- Fraction

// Makes fractions from 128-bit numerators and denominators.
class FractionMaker {
  public:
    // n/d in lowest terms (d positive), in words where they fit.
    static Fraction Reduced(Int128 n, Int128 d);
};

Fraction::Fraction(const Whole& value) {
    if (value.Small()) {
        num_ = value.SmallValue();
    } else {
        // No Settle is needed: a Whole that is big does not fit a word, so neither does this
        // numerator.
        big_ = std::make_unique<mpq_class>(value.ToMpz());
    }
}

Fraction::Fraction(const Whole& numerator, const Whole& denominator) {
    if (sgn(denominator) == 0) ZeroDivisor();
    if (numerator.Small() && denominator.Small()) {
        *this = FractionMaker::Reduced(numerator.SmallValue(), denominator.SmallValue());
        return;
    }
    mpq_class value(numerator.ToMpz(), denominator.ToMpz());
    // The two-argument mpq_class constructor neither reduces nor fixes the sign, and GMP's
    // arithmetic and comparison expect canonical operands.
    value.canonicalize();
    *this = FromBig(std::move(value));
}

Fraction::Fraction(const mpq_class& value) : big_(std::make_unique<mpq_class>(value)) {
    big_->canonicalize();
    Settle();
}

Fraction& Fraction::operator=(const Fraction& other) {
    if (this != &other) {
        num_ = other.num_;
        den_ = other.den_;
        big_ = other.big_ ? std::make_unique<mpq_class>(*other.big_) : nullptr;
    }
    return *this;
}

void Fraction::Settle() {
    if (big_) {
        const auto n = WordOf(big_->get_num());
        const auto d = n ? WordOf(big_->get_den()) : std::nullopt;
        // Both parts must fit. If just one outgrows its word, the whole fraction stays in big_.
        if (n && d) {
            num_ = *n;
            den_ = *d;
            big_.reset();
        }
    } else if (num_ < kSmallest) {
        // Only the long long constructor gets here, so den_ is 1 and the new mpq_class is already
        // canonical.
        big_ = std::make_unique<mpq_class>(MpzOf(num_), MpzOf(den_));
        num_ = 0;
        den_ = 1;
    }
}

// Expects a canonical value, because Settle copies numerator and denominator as they are.
Fraction Fraction::FromBig(mpq_class value) {
    Fraction result;
    result.big_ = std::make_unique<mpq_class>(std::move(value));
    result.Settle();
    return result;
}

// Takes any nonzero d. For 6/-4 the sign moves up to give -6/4, then g = 2 gives -3/2.
Fraction FractionMaker::Reduced(Int128 n, Int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (d != 1) {
        // For n = 0 the gcd is d itself, so 0/6 becomes 0/1, the one form of zero that equality
        // recognises.
        const auto g = static_cast<Int128>(Gcd(Magnitude(n), static_cast<UInt128>(d)));
        if (g > 1) {
            n /= g;
            d /= g;
        }
    }
    // Tested after reduction, so a large intermediate such as 2^70/2^69 still ends in words, as
    // 2/1.
    if (FitsWord(n) && FitsWord(d)) {
        return Fraction(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d),
                        Fraction::InLowestTerms{});
    }
    return Fraction::FromBig(mpq_class(MpzOf(n), MpzOf(d)));
}

mpq_class Fraction::ToMpq() const {
    if (big_) return *big_;
    return mpq_class(MpzOf(num_), MpzOf(den_));
}

std::string Fraction::get_str() const {
    if (big_) return big_->get_str();
    std::string text = WordText(num_);
    if (den_ != 1) text += "/" + WordText(den_);
    return text;
}

Whole Fraction::Numerator() const {
    return big_ ? Whole(big_->get_num()) : Whole(static_cast<long long>(num_));
}

Whole Fraction::Denominator() const {
    return big_ ? Whole(big_->get_den()) : Whole(static_cast<long long>(den_));
}

bool Fraction::IsWhole() const { return big_ ? big_->get_den() == 1 : den_ == 1; }

Fraction Fraction::Add(const Fraction& a, const Fraction& b) {
    if (a.Small() && b.Small()) {
        if (a.den_ == b.den_) return FractionMaker::Reduced(Int128(a.num_) + b.num_, a.den_);
        // Each product stays below 2^126 in magnitude, so their sum fits in 128 bits. 1/6 + 1/3
        // gives 9/18, which Reduced turns into 1/2.
        return FractionMaker::Reduced(Int128(a.num_) * b.den_ + Int128(b.num_) * a.den_,
                                      Int128(a.den_) * b.den_);
    }
    return Fraction::FromBig(a.ToMpq() + b.ToMpq());
}

Fraction Fraction::Subtract(const Fraction& a, const Fraction& b) {
    if (a.Small() && b.Small()) {
        if (a.den_ == b.den_) return FractionMaker::Reduced(Int128(a.num_) - b.num_, a.den_);
        return FractionMaker::Reduced(Int128(a.num_) * b.den_ - Int128(b.num_) * a.den_,
                                      Int128(a.den_) * b.den_);
    }
    return Fraction::FromBig(a.ToMpq() - b.ToMpq());
}

Fraction Fraction::Multiply(const Fraction& a, const Fraction& b) {
    if (a.Small() && b.Small()) {
        // Each numerator against the other's denominator first: the product is then in lowest
        // terms.
        const auto g1 =
            static_cast<std::int64_t>(std::gcd(WordMagnitude(a.num_), WordMagnitude(b.den_)));
        // For 4/9 * 3/8, g1 = 4 and g2 = 3, leaving (1 * 1) / (3 * 2) = 1/6. Neither gcd can be
        // zero, as denominators are positive.
        const auto g2 =
            static_cast<std::int64_t>(std::gcd(WordMagnitude(b.num_), WordMagnitude(a.den_)));
        return FractionMaker::Reduced(Int128(a.num_ / g1) * (b.num_ / g2),
                                      Int128(a.den_ / g2) * (b.den_ / g1));
    }
    return Fraction::FromBig(a.ToMpq() * b.ToMpq());
}

Fraction Fraction::Divide(const Fraction& a, const Fraction& b) {
    if (sgn(b) == 0) ZeroDivisor();
    if (a.Small() && b.Small()) {
        // The divisor's sign moves to the new numerator, keeping the denominator positive:
        // dividing by -2/5 multiplies by -5/2.
        const Fraction reciprocal(b.num_ < 0 ? -b.den_ : b.den_, b.num_ < 0 ? -b.num_ : b.num_,
                                  Fraction::InLowestTerms{});
        return a * reciprocal;
    }
    return Fraction::FromBig(a.ToMpq() / b.ToMpq());
}

Fraction Fraction::operator-() const {
    if (Small()) return Fraction(-num_, den_, InLowestTerms{});
    return FromBig(-*big_);
}

bool Fraction::Equal(const Fraction& a, const Fraction& b) { return *a.big_ == *b.big_; }

std::strong_ordering Fraction::Compare(const Fraction& a, const Fraction& b) {
    // Cross-multiplying keeps the order because both denominators are positive: 1/3 against 2/5
    // compares 5 with 6. The products cannot overflow 128 bits.
    if (a.Small() && b.Small()) return Int128(a.num_) * b.den_ <=> Int128(b.num_) * a.den_;
    return cmp(a.ToMpq(), b.ToMpq()) <=> 0;
}

int Fraction::BigSign(const Fraction& a) { return sgn(*a.big_); }

Fraction abs(const Fraction& a) { return sgn(a) < 0 ? -a : a; }

}  // namespace zentavir::balancer::explain
