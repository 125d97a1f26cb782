/*
 * Checks PositionOf and Piece, which both count bytes from 1, against tables in which each row is
 * one run of a parameterized test. Separate tests cover NUL and high bytes and the empty text. A
 * search that finds nothing gives 0, and a piece that starts past the end is empty.
 */
#include "text/text.h"

#include <gtest/gtest.h>

namespace zentavir {
namespace {

// The needle comes first and the text second, in the order PositionOf takes them.
struct PositionCase {
    const char* x;
    const char* t;
    std::size_t expected;
};

class PositionOfTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionOfTest, FindsFirstOccurrenceOneBased) {
    const auto& c = GetParam();
    EXPECT_EQ(PositionOf(c.x, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionOfTest,
                         testing::Values(PositionCase{"a", "abc", 1},  //
                                         PositionCase{"c", "abc", 3},
                                         PositionCase{"b", "abcb", 2},    // the first one counts
                                         PositionCase{"B", "abc", 0},     // case-sensitive
                                         PositionCase{"abcd", "abc", 0},  // longer than the text
                                         PositionCase{"", "abc", 0},      // empty needle
                                         PositionCase{"a", "", 0},        // empty text
                                         PositionCase{"", "", 0}));

TEST(PositionOf, ComparesBytesIncludingNulAndHighBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the full length; as a plain C string the needle would end at its NUL and
    // count as empty.
    EXPECT_EQ(PositionOf("\0b"s, "a\0b"s), 2u);
    EXPECT_EQ(PositionOf("\xC0", "x\xC0"), 2u);
}

struct PieceCase {
    // Signed, so that rows can ask for starts and lengths below zero.
    long long start;
    long long length;
    const char* expected;
};

class PieceTest : public testing::TestWithParam<PieceCase> {};

TEST_P(PieceTest, FollowsOneBasedRules) {
    const auto& c = GetParam();
    EXPECT_EQ(Piece("abcdef", c.start, c.length), c.expected);
}

// Raising a start below 1 does not shorten the length: -5 with length 2 still gives "ab".
INSTANTIATE_TEST_SUITE_P(Cases, PieceTest,
                         testing::Values(PieceCase{1, 3, "abc"},  //
                                         PieceCase{2, 2, "bc"},
                                         PieceCase{0, 2, "ab"},  // a start below 1 counts as 1
                                         PieceCase{-5, 2, "ab"}, PieceCase{6, 1, "f"},  // last byte
                                         PieceCase{7, 1, ""},       // a start past the end
                                         PieceCase{4, 100, "def"},  // stops at the end
                                         PieceCase{1, 0, ""},       // length 0
                                         PieceCase{1, -3, ""},      // negative length
                                         PieceCase{1, 6, "abcdef"}));

TEST(Piece, OfEmptyTextIsEmpty) { EXPECT_EQ(Piece("", 1, 5), ""); }

}  // namespace
}  // namespace zentavir
