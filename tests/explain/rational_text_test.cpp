/*
 * Fixes the exact text of rational numbers, as signed states and as rounded decimals, and the
 * parsing of typed decimals back into fractions. Values are chosen at the edges: ties in rounding,
 * signs before zero, and numerators, denominators and scales around the 64-bit limits.
 */
#include "balancer/explain/rational_text.h"

#include <gtest/gtest.h>

namespace zentavir::balancer::explain {
namespace {

TEST(StateText, SignedWithZeroBareAndFractionsReduced) {
    EXPECT_EQ(StateText(mpq_class(7)), "+7");
    EXPECT_EQ(StateText(mpq_class(-2)), "-2");
    EXPECT_EQ(StateText(mpq_class(0)), "0");
    EXPECT_EQ(StateText(mpq_class(8, 3)), "+8/3");
    // GMP's two-argument constructor keeps -2/4 as given, so it is reduced by hand before its text
    // is asked for.
    mpq_class half(-2, 4);
    half.canonicalize();
    EXPECT_EQ(StateText(half), "-1/2");
}

TEST(DecimalText, RoundsHalfAwayFromZeroToThreeDecimals) {
    EXPECT_EQ(DecimalText(mpq_class(18015, 1000)), "18.015");
    EXPECT_EQ(DecimalText(mpq_class(5, 2)), "2.500");
    EXPECT_EQ(DecimalText(mpq_class(2, 3)), "0.667");
    EXPECT_EQ(DecimalText(mpq_class(1, 2000)), "0.001");  // 0.0005 rounds up
    EXPECT_EQ(DecimalText(mpq_class(-1, 2000)), "-0.001");
    EXPECT_EQ(DecimalText(mpq_class(-1, 3000)), "0.000");  // no "-" before a zero
    EXPECT_EQ(DecimalText(mpq_class(7)), "7.000");
    // With no decimals asked for, the point goes too: 123456.7 becomes 123457.
    EXPECT_EQ(DecimalText(mpq_class(1234567, 10), 0), "123457");
}

// Both texts are written on machine words where the fraction fits them and with GMP past them:
// the two ways must agree on either side of 64 bits and of the largest scale.
TEST(RationalText, TheSameTextOnEitherSideOf64Bits) {
    const mpz_class two_to_64 = mpz_class(1) << 64;
    const mpq_class largest_word(mpz_class("9223372036854775807"));  // 2^63 - 1
    EXPECT_EQ(StateText(largest_word), "+9223372036854775807");
    // This is -2^63, whose magnitude no longer fits a signed 64-bit word although the number
    // itself does.
    EXPECT_EQ(StateText(-largest_word - 1), "-9223372036854775808");
    EXPECT_EQ(StateText(mpq_class(two_to_64)), "+18446744073709551616");
    // Only the denominator is past 64 bits here; in the next check both parts still fit.
    EXPECT_EQ(StateText(mpq_class(mpz_class(-1), two_to_64)), "-1/18446744073709551616");
    EXPECT_EQ(StateText(mpq_class(-5, 9223372036854775807L)), "-5/9223372036854775807");

    EXPECT_EQ(DecimalText(largest_word), "9223372036854775807.000");
    EXPECT_EQ(DecimalText(largest_word, 18), "9223372036854775807.000000000000000000");
    // One decimal more than above: 10^18 fits a signed 64-bit word, 10^19 does not.
    EXPECT_EQ(DecimalText(-largest_word - 1, 19), "-9223372036854775808.0000000000000000000");
    // The excess over 1 is 2^-64, about 5.4e-20, far below half of the last decimal shown.
    EXPECT_EQ(DecimalText(mpq_class(two_to_64 + 1, two_to_64), 18), "1.000000000000000000");
    EXPECT_EQ(DecimalText(mpq_class(1, two_to_64 - 1), 18), "0.000000000000000000");
    EXPECT_EQ(DecimalText(mpq_class(1, 2) * mpq_class(1, 1000000000000000000L), 18),
              "0.000000000000000001");  // 5e-19 rounds up
    EXPECT_EQ(DecimalText(mpq_class(-2, 3), 18), "-0.666666666666666667");
    EXPECT_EQ(DecimalText(mpq_class(mpz_class("123456789012345678901234567"), 1000)),
              "123456789012345678901234.567");
}

TEST(ParseDecimal, ReadsWhatPeopleTypeExactly) {
    EXPECT_EQ(ParseDecimal("12"), mpq_class(12));
    EXPECT_EQ(ParseDecimal("12.5"), mpq_class(25, 2));
    EXPECT_EQ(ParseDecimal("12,5"), mpq_class(25, 2));
    EXPECT_EQ(ParseDecimal(".5"), mpq_class(1, 2));
    // The exponent shifts the fraction without rounding: 15/10 × 1/1000 = 3/2000.
    EXPECT_EQ(ParseDecimal("1.5e-3"), mpq_class(3, 2000));
    EXPECT_EQ(ParseDecimal("2E2"), mpq_class(200));
    EXPECT_EQ(ParseDecimal("0.1"), mpq_class(1, 10));  // exact, unlike a double
}

TEST(ParseDecimal, RefusesAnythingElse) {
    // Signs are accepted in the exponent only, and its size is bounded: 31 either way is refused.
    for (const char* text : {"", "-1", "1.2.3", "1,2,3", "abc", "1e", "1e+", "1 g", "e5", ".",
                             "1e31", "1e-31", "0x10"}) {
        EXPECT_FALSE(ParseDecimal(text).has_value()) << text;
    }
    // Every character is a valid digit, so it is the length alone that gets this refused.
    EXPECT_FALSE(ParseDecimal(std::string(65, '1')).has_value());
}

}  // namespace
}  // namespace zentavir::balancer::explain
