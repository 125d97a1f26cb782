// Whole and Fraction against GMP itself: every operation over every pair of a set of values on
// both sides of a machine word's edge gives GMP's exact result, and a value is held in words
// exactly when it fits them.
#include <gtest/gtest.h>

#include <compare>
#include <stdexcept>
#include <string>
#include <vector>

#include "balancer/explain/exact_number.h"

namespace zentavir::balancer::explain {
namespace {

const mpz_class kWordMax("9223372036854775807");  // 2^63 − 1

// The range is symmetric: −2^63 counts as too big although a signed 64-bit word could hold it, so
// every value in range can be negated within it.
bool FitsWord(const mpz_class& z) { return abs(z) <= kWordMax; }

// Gives 31 values, the negative of each nonzero one included, so a test over all pairs covers 961.
// 3037000499 squared is still below 2^63, and 18446744073709551617 is 2^64 + 1, whose low word
// alone would read as 1.
std::vector<mpz_class> Wholes() {
    std::vector<mpz_class> values;
    for (const char* text : {"0", "1", "2", "3", "7", "10", "12", "100", "3037000499",
                             "3037000500",  // its square passes 2^63
                             "4294967296", "9223372036854775806", "9223372036854775807",
                             "9223372036854775808",  // 2^63: the smallest word, negated
                             "18446744073709551617", "1000000000000000000000000000000"}) {
        values.emplace_back(text);
        if (values.back() != 0) values.push_back(-mpz_class(text));
    }
    return values;
}

// Adds ten fractions to the 31 wholes, some with only one part past a word, as
// 1/18446744073709551617, where the numerator fits and the denominator does not.
std::vector<mpq_class> Fractions() {
    std::vector<mpq_class> values;
    for (const mpz_class& n : Wholes()) values.emplace_back(n);
    for (const char* text : {"1/2", "-8/3", "5/2", "-1/2", "7/12", "1/9223372036854775807",
                             "9223372036854775807/9223372036854775806",
                             "4611686018427387904/3",  // 2^62 / 3: sums of two pass a word
                             "1/18446744073709551617", "-3/9223372036854775808"}) {
        values.emplace_back(text);
        // GMP does not reduce a fraction read from text, and its arithmetic and equality expect
        // lowest terms.
        values.back().canonicalize();
    }
    return values;
}

// Value and text can be right while the storage is wrong, so Small is checked too: 2^63 − 1
// computed from the large 2^63 has to come back to a word.
void ExpectSameWhole(const Whole& got, const mpz_class& want, const std::string& what) {
    EXPECT_EQ(got.ToMpz(), want) << what;
    EXPECT_EQ(got.get_str(), want.get_str()) << what;
    EXPECT_EQ(got.Small(), FitsWord(want)) << what;
}

void ExpectSameFraction(const Fraction& got, const mpq_class& want, const std::string& what) {
    EXPECT_EQ(got.ToMpq(), want) << what;
    EXPECT_EQ(got.get_str(), want.get_str()) << what;
    EXPECT_EQ(got.Small(), FitsWord(want.get_num()) && FitsWord(want.get_den())) << what;
    EXPECT_EQ(got.IsWhole(), want.get_den() == 1) << what;
}

// Brings an ordering to −1, 0 or 1, the form to which the tests also reduce GMP's cmp, since cmp
// promises only the sign of its result.
int Sign(std::strong_ordering order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

TEST(Whole, EveryOperationAsGmpOnBothSidesOfAWord) {
    for (const mpz_class& x : Wholes()) {
        const Whole a(x);
        ExpectSameWhole(a, x, x.get_str());
        ExpectSameWhole(-a, -x, "-" + x.get_str());
        ExpectSameWhole(abs(a), abs(x), "abs " + x.get_str());
        EXPECT_EQ(sgn(a), sgn(x));
        for (const mpz_class& y : Wholes()) {
            const Whole b(y);
            const std::string pair = x.get_str() + ", " + y.get_str();
            ExpectSameWhole(a + b, x + y, pair + ": +");
            ExpectSameWhole(a - b, x - y, pair + ": -");
            ExpectSameWhole(a * b, x * y, pair + ": *");
            mpz_class g;
            // GMP's results settle the edge cases: gcd is never negative, gcd(0, 0) is 0, and lcm
            // is 0 when either value is 0.
            mpz_gcd(g.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
            ExpectSameWhole(gcd(a, b), g, pair + ": gcd");
            mpz_class l;
            mpz_lcm(l.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
            ExpectSameWhole(lcm(a, b), l, pair + ": lcm");
            EXPECT_EQ(a == b, x == y) << pair;
            EXPECT_EQ(Sign(a <=> b), cmp(x, y) < 0 ? -1 : (cmp(x, y) > 0 ? 1 : 0)) << pair;
            // GMP itself stops the program on a zero divisor, so the loop has to move on before x
            // / y is evaluated.
            if (y == 0) {
                EXPECT_THROW(a / b, std::domain_error);
                EXPECT_THROW(a % b, std::domain_error);
                continue;
            }
            ExpectSameWhole(a / b, x / y, pair + ": /");  // truncated, as GMP's
            // The remainder takes the dividend's sign: −7 / 3 is −2 and −7 % 3 is −1.
            ExpectSameWhole(a % b, x % y, pair + ": %");
        }
    }
}

TEST(Fraction, EveryOperationAsGmpOnBothSidesOfAWord) {
    for (const mpq_class& x : Fractions()) {
        const Fraction a(x);
        ExpectSameFraction(a, x, x.get_str());
        ExpectSameFraction(-a, -x, "-" + x.get_str());
        ExpectSameFraction(abs(a), abs(x), "abs " + x.get_str());
        EXPECT_EQ(sgn(a), sgn(x));
        EXPECT_EQ(a.Numerator().ToMpz(), x.get_num());
        EXPECT_EQ(a.Denominator().ToMpz(), x.get_den());
        for (const mpq_class& y : Fractions()) {
            const Fraction b(y);
            const std::string pair = x.get_str() + ", " + y.get_str();
            ExpectSameFraction(a + b, x + y, pair + ": +");
            ExpectSameFraction(a - b, x - y, pair + ": -");
            ExpectSameFraction(a * b, x * y, pair + ": *");
            EXPECT_EQ(a == b, x == y) << pair;
            EXPECT_EQ(Sign(a <=> b), cmp(x, y) < 0 ? -1 : (cmp(x, y) > 0 ? 1 : 0)) << pair;
            if (y == 0) {
                EXPECT_THROW(a / b, std::domain_error);
                continue;
            }
            // A negative divisor must not leave its sign in the denominator: 1/2 divided by −8/3
            // is −3/16.
            ExpectSameFraction(a / b, x / y, pair + ": /");
        }
    }
}

TEST(Fraction, MadeFromWholesInLowestTerms) {
    struct Case {
        Whole numerator;
        Whole denominator;
        const char* text;
    };
    // Operands outside a word can reduce to a result inside it, as 2^64 / 4 = 2^62; in the last
    // row the common factor 3 leaves 2^63 as the denominator, still past the edge.
    const Case cases[] = {
        {4, 6, "2/3"},
        {-4, 6, "-2/3"},
        {4, -6, "-2/3"},  // the sign moves to the numerator
        {0, -5, "0"},
        {Whole(mpz_class("18446744073709551616")), 4, "4611686018427387904"},  // 2^64 / 4
        {3, Whole(mpz_class("-27670116110564327424")), "-1/9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fraction(c.numerator, c.denominator).get_str(), c.text);
    }
    EXPECT_THROW(Fraction(1, 0), std::domain_error);
}

TEST(Whole, CopiesAndMovesKeepTheirValues) {
    // Thirty digits do not fit a word, so the copies and the move run on the large form.
    const Whole big(mpz_class("123456789012345678901234567890"));
    Whole copy = big;
    Whole moved = std::move(copy);
    copy = moved;  // a moved-from value is assigned anew
    EXPECT_EQ(moved, big);
    EXPECT_EQ(copy, big);
    Fraction half(1, 2);
    Fraction other = half;
    // Adding to the copy must leave half alone; the sum 1/2 + 1/2 also has to reduce to the whole
    // 1.
    other += Fraction(1, 2);
    EXPECT_EQ(half.get_str(), "1/2");
    EXPECT_EQ(other, Fraction(1));
}

}  // namespace
}  // namespace zentavir::balancer::explain
