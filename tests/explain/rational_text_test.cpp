#include "balancer/explain/rational_text.h"

#include <gtest/gtest.h>

namespace zentavir::balancer::explain {
namespace {

TEST(StateText, SignedWithZeroBareAndFractionsReduced) {
    EXPECT_EQ(StateText(mpq_class(7)), "+7");
    EXPECT_EQ(StateText(mpq_class(-2)), "-2");
    EXPECT_EQ(StateText(mpq_class(0)), "0");
    EXPECT_EQ(StateText(mpq_class(8, 3)), "+8/3");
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
    EXPECT_EQ(DecimalText(mpq_class(1234567, 10), 0), "123457");
}

TEST(ParseDecimal, ReadsWhatPeopleTypeExactly) {
    EXPECT_EQ(ParseDecimal("12"), mpq_class(12));
    EXPECT_EQ(ParseDecimal("12.5"), mpq_class(25, 2));
    EXPECT_EQ(ParseDecimal("12,5"), mpq_class(25, 2));
    EXPECT_EQ(ParseDecimal(".5"), mpq_class(1, 2));
    EXPECT_EQ(ParseDecimal("1.5e-3"), mpq_class(3, 2000));
    EXPECT_EQ(ParseDecimal("2E2"), mpq_class(200));
    EXPECT_EQ(ParseDecimal("0.1"), mpq_class(1, 10));  // exact, unlike a double
}

TEST(ParseDecimal, RefusesAnythingElse) {
    for (const char* text : {"", "-1", "1.2.3", "1,2,3", "abc", "1e", "1e+", "1 g", "e5", ".",
                             "1e31", "1e-31", "0x10"}) {
        EXPECT_FALSE(ParseDecimal(text).has_value()) << text;
    }
    EXPECT_FALSE(ParseDecimal(std::string(65, '1')).has_value());
}

}  // namespace
}  // namespace zentavir::balancer::explain
