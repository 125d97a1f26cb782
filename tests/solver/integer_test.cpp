// The conversions between 64-bit integers and GMP's, exact where a long holds only 32 bits
// (Windows) as where it holds 64.

#include "balancer/solver/integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "balancer/solver/residue_matrix.h"

namespace zentavir::balancer {
namespace {

// The ends of the range matter most: kMin has no positive counterpart in 64 bits, so a conversion
// that negated it first would overflow.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Each value goes both ways with its decimal text as the reference, so two conversions wrong in
// the same manner cannot confirm each other.
TEST(MpzOf, KeepsEverySixtyFourBitValueWhole) {
    struct Case {
        std::int64_t value;
        const char* decimal;
    };
    for (const Case& c : {Case{0, "0"}, Case{-1, "-1"}, Case{2147483647, "2147483647"},
                          Case{2147483648, "2147483648"},  // one past a 32-bit long
                          Case{-2147483649, "-2147483649"}, Case{4294967296, "4294967296"},
                          Case{(std::int64_t{1} << 61) - 1, "2305843009213693951"},
                          Case{kMax, "9223372036854775807"}, Case{kMin, "-9223372036854775808"}}) {
        EXPECT_EQ(MpzOf(c.value).get_str(), c.decimal);
        EXPECT_EQ(ToMpz(CheckedInt(c.value)).get_str(), c.decimal);
        // Int64Of gives an optional, so an empty result fails here just as a wrong number does.
        EXPECT_EQ(Int64Of(mpz_class(c.decimal)), c.value) << c.decimal;
        EXPECT_EQ(FromMpz<CheckedInt>(mpz_class(c.decimal)), CheckedInt(c.value)) << c.decimal;
        EXPECT_EQ(IntOf<mpz_class>(c.value), mpz_class(c.decimal));
    }
}

TEST(Int64Of, RefusesWhatDoesNotFit) {
    // In order: 2^63, −2^63 − 1, 2^64 and −2^128. The first two lie one past either end of the
    // range; the last two have 64 zero low bits, so reading only those would give 0 instead of a
    // refusal.
    for (const char* decimal : {"9223372036854775808", "-9223372036854775809",
                                "18446744073709551616", "-340282366920938463463374607431768211456"}) {
        EXPECT_EQ(Int64Of(mpz_class(decimal)), std::nullopt) << decimal;
        EXPECT_THROW(FromMpz<CheckedInt>(mpz_class(decimal)), Overflow) << decimal;
    }
}

TEST(Residue, OfAGmpIntegerIsTheSameAsOfItsSixtyFourBitValue) {
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{4294967295},
                                     std::int64_t{1} << 40, -(std::int64_t{1} << 40),
                                     static_cast<std::int64_t>(kResiduePrime), kMax, kMin}) {
        // Both sides go through Residue, so this shows only that the two argument types agree; the
        // check after the loop pins an actual value.
        EXPECT_EQ(Residue(MpzOf(value)), Residue(value)) << value;
    }
    // Beyond 64 bits: 2^64 = 2^3 · 2^61 ≡ 8 (mod 2^61 − 1).
    EXPECT_EQ(Residue(mpz_class("18446744073709551616")), 8u);
}

}  // namespace
}  // namespace zentavir::balancer
