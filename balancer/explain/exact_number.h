#pragma once

#include <gmpxx.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace zentavir::balancer::explain {

/// A whole number of any size, held in a machine word while it fits one: the counts, atoms and
/// multipliers of an explanation are nearly always small, and a GMP number costs a heap block
/// each. Past a word it is GMP's, exactly; a result that fits again goes back to the word.
class Whole {
  public:
    Whole() = default;
    Whole(long long value) : small_(value) {  // NOLINT: a number converts implicitly
        if (value < kSmallest) Settle();
    }
    Whole(const mpz_class& value);  // NOLINT
    Whole(const Whole& other) : small_(other.small_) {
        if (other.big_) big_ = std::make_unique<mpz_class>(*other.big_);
    }
    Whole(Whole&&) noexcept = default;
    Whole& operator=(const Whole& other);
    Whole& operator=(Whole&&) noexcept = default;
    ~Whole() = default;

    mpz_class ToMpz() const;
    std::string get_str() const;  ///< in base 10, as GMP writes it
    /// Whether the value is held in a machine word, and that word.
    bool Small() const { return big_ == nullptr; }
    std::int64_t SmallValue() const { return small_; }

    // The word's paths are here, to be inlined; the rest is in the .cpp.
    friend Whole operator+(const Whole& a, const Whole& b) {
        std::int64_t sum = 0;
        if (a.Small() && b.Small() && !__builtin_add_overflow(a.small_, b.small_, &sum)) {
            return Whole(static_cast<long long>(sum));
        }
        return Add(a, b);
    }
    friend Whole operator-(const Whole& a, const Whole& b) {
        std::int64_t difference = 0;
        if (a.Small() && b.Small() && !__builtin_sub_overflow(a.small_, b.small_, &difference)) {
            return Whole(static_cast<long long>(difference));
        }
        return Subtract(a, b);
    }
    friend Whole operator*(const Whole& a, const Whole& b) {
        std::int64_t product = 0;
        if (a.Small() && b.Small() && !__builtin_mul_overflow(a.small_, b.small_, &product)) {
            return Whole(static_cast<long long>(product));
        }
        return Multiply(a, b);
    }
    /// Truncated towards zero, as GMP's `/` of mpz_class.
    friend Whole operator/(const Whole& a, const Whole& b);
    friend Whole operator%(const Whole& a, const Whole& b);
    Whole operator-() const;
    Whole& operator+=(const Whole& b) { return *this = *this + b; }
    Whole& operator-=(const Whole& b) { return *this = *this - b; }
    Whole& operator*=(const Whole& b) { return *this = *this * b; }
    Whole& operator/=(const Whole& b) { return *this = *this / b; }

    friend bool operator==(const Whole& a, const Whole& b) {
        // A value is in the word whenever it fits one, so a word never equals a GMP number.
        if (a.Small() != b.Small()) return false;
        return a.Small() ? a.small_ == b.small_ : Equal(a, b);
    }
    friend std::strong_ordering operator<=>(const Whole& a, const Whole& b) {
        if (a.Small() && b.Small()) return a.small_ <=> b.small_;
        return Compare(a, b);
    }
    friend int sgn(const Whole& a) {
        return a.Small() ? (a.small_ > 0) - (a.small_ < 0) : BigSign(a);
    }
    friend Whole abs(const Whole& a);
    friend Whole gcd(const Whole& a, const Whole& b);  ///< never negative
    friend Whole lcm(const Whole& a, const Whole& b);  ///< never negative
    friend std::ostream& operator<<(std::ostream& out, const Whole& a) {
        return out << a.get_str();
    }

  private:
    // The smallest machine value is kept out of the word, so that negating one never overflows.
    static constexpr std::int64_t kSmallest = INT64_MIN + 1;
    void Settle();  // into the word where the value fits one
    static Whole FromBig(mpz_class value);
    static Whole Add(const Whole& a, const Whole& b);
    static Whole Subtract(const Whole& a, const Whole& b);
    static Whole Multiply(const Whole& a, const Whole& b);
    static bool Equal(const Whole& a, const Whole& b);
    static std::strong_ordering Compare(const Whole& a, const Whole& b);
    static int BigSign(const Whole& a);

    std::int64_t small_ = 0;
    std::unique_ptr<mpz_class> big_;  // the value when it does not fit the word
};

/// An exact fraction in lowest terms, its denominator positive, held in two machine words while
/// they fit: the oxidation states, electrons and masses of an explanation. Past them it is GMP's
/// mpq_class, exactly, and it goes back to the words when a result fits them again.
class Fraction {
  public:
    Fraction() = default;
    Fraction(long long value) : num_(value) {  // NOLINT: a number converts implicitly
        if (value < kSmallest) Settle();
    }
    Fraction(const Whole& value);                                // NOLINT
    Fraction(const Whole& numerator, const Whole& denominator);  ///< throws on a zero denominator
    explicit Fraction(const mpq_class& value);
    Fraction(const Fraction& other) : num_(other.num_), den_(other.den_) {
        if (other.big_) big_ = std::make_unique<mpq_class>(*other.big_);
    }
    Fraction(Fraction&&) noexcept = default;
    Fraction& operator=(const Fraction& other);
    Fraction& operator=(Fraction&&) noexcept = default;
    ~Fraction() = default;

    mpq_class ToMpq() const;
    std::string get_str() const;  ///< "-8/3", "7": as GMP writes it
    Whole Numerator() const;
    Whole Denominator() const;
    bool IsWhole() const;
    /// Whether numerator and denominator are held in machine words, and those words.
    bool Small() const { return big_ == nullptr; }
    std::int64_t SmallNumerator() const { return num_; }
    std::int64_t SmallDenominator() const { return den_; }

    // Whole numbers in words are added and multiplied here, to be inlined; the rest in the .cpp.
    friend Fraction operator+(const Fraction& a, const Fraction& b) {
        std::int64_t sum = 0;
        if (a.WholeWord() && b.WholeWord() && !__builtin_add_overflow(a.num_, b.num_, &sum)) {
            return Fraction(static_cast<long long>(sum));
        }
        return Add(a, b);
    }
    friend Fraction operator-(const Fraction& a, const Fraction& b) {
        std::int64_t difference = 0;
        if (a.WholeWord() && b.WholeWord() &&
            !__builtin_sub_overflow(a.num_, b.num_, &difference)) {
            return Fraction(static_cast<long long>(difference));
        }
        return Subtract(a, b);
    }
    friend Fraction operator*(const Fraction& a, const Fraction& b) {
        std::int64_t product = 0;
        if (a.WholeWord() && b.WholeWord() && !__builtin_mul_overflow(a.num_, b.num_, &product)) {
            return Fraction(static_cast<long long>(product));
        }
        return Multiply(a, b);
    }
    /// Throws std::domain_error on a zero divisor.
    friend Fraction operator/(const Fraction& a, const Fraction& b) {
        // A whole number divided by one of its divisors, as most states are.
        if (a.WholeWord() && b.WholeWord() && b.num_ != 0 && a.num_ % b.num_ == 0) {
            return Fraction(static_cast<long long>(a.num_ / b.num_));
        }
        return Divide(a, b);
    }
    Fraction operator-() const;
    Fraction& operator+=(const Fraction& b) { return *this = *this + b; }
    Fraction& operator-=(const Fraction& b) { return *this = *this - b; }
    Fraction& operator*=(const Fraction& b) { return *this = *this * b; }
    Fraction& operator/=(const Fraction& b) { return *this = *this / b; }

    friend bool operator==(const Fraction& a, const Fraction& b) {
        if (a.Small() != b.Small()) return false;
        return a.Small() ? a.num_ == b.num_ && a.den_ == b.den_ : Equal(a, b);
    }
    friend std::strong_ordering operator<=>(const Fraction& a, const Fraction& b) {
        if (a.Small() && b.Small() && a.den_ == b.den_) return a.num_ <=> b.num_;
        return Compare(a, b);
    }
    friend int sgn(const Fraction& a) {
        return a.Small() ? (a.num_ > 0) - (a.num_ < 0) : BigSign(a);
    }
    friend Fraction abs(const Fraction& a);
    friend std::ostream& operator<<(std::ostream& out, const Fraction& a) {
        return out << a.get_str();
    }

  private:
    friend class FractionMaker;
    static constexpr std::int64_t kSmallest = INT64_MIN + 1;
    struct InLowestTerms {};
    Fraction(std::int64_t numerator, std::int64_t denominator, InLowestTerms)
        : num_(numerator), den_(denominator) {}
    bool WholeWord() const { return big_ == nullptr && den_ == 1; }
    void Settle();
    static Fraction FromBig(mpq_class value);
    static Fraction Add(const Fraction& a, const Fraction& b);
    static Fraction Subtract(const Fraction& a, const Fraction& b);
    static Fraction Multiply(const Fraction& a, const Fraction& b);
    static Fraction Divide(const Fraction& a, const Fraction& b);
    static bool Equal(const Fraction& a, const Fraction& b);
    static std::strong_ordering Compare(const Fraction& a, const Fraction& b);
    static int BigSign(const Fraction& a);

    std::int64_t num_ = 0;
    std::int64_t den_ = 1;
    std::unique_ptr<mpq_class> big_;
};

}  // namespace zentavir::balancer::explain
