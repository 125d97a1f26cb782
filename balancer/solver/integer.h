#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

namespace zentavir::balancer {

/// Thrown by CheckedInt when a result does not fit in 64 bits; the caller starts again with GMP.
struct Overflow {};

/// A 64-bit integer whose arithmetic throws Overflow instead of wrapping. Most reactions never
/// leave 64 bits, and this keeps them off GMP's heap.
class CheckedInt {
  public:
    constexpr CheckedInt(std::int64_t value = 0) : value_(value) {}  // NOLINT: a number type

    std::int64_t value() const { return value_; }

    friend CheckedInt operator+(CheckedInt a, CheckedInt b) {
        std::int64_t r;
        if (__builtin_add_overflow(a.value_, b.value_, &r)) throw Overflow{};
        return r;
    }
    friend CheckedInt operator-(CheckedInt a, CheckedInt b) {
        std::int64_t r;
        if (__builtin_sub_overflow(a.value_, b.value_, &r)) throw Overflow{};
        return r;
    }
    friend CheckedInt operator*(CheckedInt a, CheckedInt b) {
        std::int64_t r;
        if (__builtin_mul_overflow(a.value_, b.value_, &r)) throw Overflow{};
        return r;
    }
    /// Division that truncates, as the built-in one.
    friend CheckedInt operator/(CheckedInt a, CheckedInt b) {
        if (a.value_ == std::numeric_limits<std::int64_t>::min() && b.value_ == -1)
            throw Overflow{};
        return a.value_ / b.value_;
    }
    friend CheckedInt operator%(CheckedInt a, CheckedInt b) {
        if (b.value_ == -1) return 0;
        return a.value_ % b.value_;
    }
    CheckedInt operator-() const { return CheckedInt(0) - *this; }
    CheckedInt& operator+=(CheckedInt b) { return *this = *this + b; }
    CheckedInt& operator-=(CheckedInt b) { return *this = *this - b; }
    CheckedInt& operator*=(CheckedInt b) { return *this = *this * b; }

    friend auto operator<=>(CheckedInt, CheckedInt) = default;
    friend bool operator==(CheckedInt, CheckedInt) = default;

  private:
    std::int64_t value_;
};

// The same few operations on both number types, so the solver is written once.

inline int Sign(CheckedInt a) { return (a.value() > 0) - (a.value() < 0); }
inline int Sign(const mpz_class& a) { return sgn(a); }

inline CheckedInt Abs(CheckedInt a) { return a.value() < 0 ? -a : a; }
inline mpz_class Abs(const mpz_class& a) { return abs(a); }

/// Greatest common divisor, never negative; gcd(0, 0) = 0.
inline CheckedInt Gcd(CheckedInt a, CheckedInt b) {
    if (a.value() == std::numeric_limits<std::int64_t>::min() ||
        b.value() == std::numeric_limits<std::int64_t>::min()) {
        throw Overflow{};
    }
    return std::gcd(a.value(), b.value());
}
inline mpz_class Gcd(const mpz_class& a, const mpz_class& b) { return gcd(a, b); }

/// Largest integer not above a / b (b ≠ 0).
inline CheckedInt FloorDiv(CheckedInt a, CheckedInt b) {
    const CheckedInt q = a / b;
    return (a % b != 0 && ((a.value() < 0) != (b.value() < 0))) ? q - 1 : q;
}
inline mpz_class FloorDiv(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

/// Smallest integer not below a / b (b ≠ 0).
inline CheckedInt CeilDiv(CheckedInt a, CheckedInt b) { return -FloorDiv(-a, b); }
inline mpz_class CeilDiv(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_cdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

inline bool Divides(CheckedInt d, CheckedInt a) { return a % d == 0; }
inline bool Divides(const mpz_class& d, const mpz_class& a) {
    return mpz_divisible_p(a.get_mpz_t(), d.get_mpz_t()) != 0;
}

/// `value` as a GMP integer. gmpxx takes a long, which holds only 32 bits on Windows: a value
/// beyond it goes in through mpz_import, whole.
inline mpz_class MpzOf(std::int64_t value) {
    if (value >= std::numeric_limits<long>::min() && value <= std::numeric_limits<long>::max()) {
        return mpz_class(static_cast<long>(value));
    }
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                  : static_cast<std::uint64_t>(value);
    mpz_class result;
    mpz_import(result.get_mpz_t(), 1, 1, sizeof magnitude, 0, 0, &magnitude);
    return value < 0 ? mpz_class(-result) : result;
}

/// `a` as a 64-bit integer, or nothing when it does not fit (a long, which GMP gives out, may
/// hold only 32 bits).
inline std::optional<std::int64_t> Int64Of(const mpz_class& a) {
    if (a.fits_slong_p()) return a.get_si();
    if (mpz_sizeinbase(a.get_mpz_t(), 2) > 64) return std::nullopt;
    std::uint64_t magnitude = 0;
    mpz_export(&magnitude, nullptr, 1, sizeof magnitude, 0, 0, a.get_mpz_t());
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (sgn(a) > 0) {
        if (magnitude > kMost) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMost + 1) return std::nullopt;
    return static_cast<std::int64_t>(std::uint64_t{0} - magnitude);
}

/// Steps of work (WorkBudget) that one operation on `a` counts for: one on 64 bits, one more per
/// 64-bit limb on GMP's numbers, whose operations grow with them.
inline std::uint64_t WorkSteps(CheckedInt) { return 1; }
inline std::uint64_t WorkSteps(const mpz_class& a) { return 1 + mpz_size(a.get_mpz_t()); }

inline mpz_class ToMpz(CheckedInt a) { return MpzOf(a.value()); }
inline const mpz_class& ToMpz(const mpz_class& a) { return a; }

/// `a` as an Int; throws Overflow when it does not fit.
template <class Int>
Int FromMpz(const mpz_class& a);
template <>
inline CheckedInt FromMpz(const mpz_class& a) {
    const std::optional<std::int64_t> value = Int64Of(a);
    if (!value) throw Overflow{};
    return CheckedInt(*value);
}
template <>
inline mpz_class FromMpz(const mpz_class& a) {
    return a;
}

/// `value` as an Int, whichever it is.
template <class Int>
Int IntOf(std::int64_t value);
template <>
inline CheckedInt IntOf(std::int64_t value) {
    return value;
}
template <>
inline mpz_class IntOf(std::int64_t value) {
    return MpzOf(value);
}

}  // namespace zentavir::balancer
