#include "answer/cut_equation.h"

#include <gtest/gtest.h>

#include <string>

#include "answer/convert_equation_markup.h"

namespace zentavir {
namespace {

// The status box after the line-add: the answer and then a line break.
std::string Memo(const std::string& answer) { return answer + "\r\n"; }

const std::string kTwentyX(20, 'x');

TEST(CutEquation, LengthsAreMarkerPositionsNotDistances) {
    const auto cuts = CutEquation(
        Memo(kTwentyX + "Balanced equation:<br>Fe + S = FeS<br>yy balanced big ZZ more"));
    // f = 21 and p = 62: the first cut is 62 bytes and ends on the carriage return.
    EXPECT_EQ(cuts.first, "Balanced equation:<br>Fe + S = FeS<br>yy balanced big ZZ more\r");
    // In the first cut f2 = 19 and p2 = 42.
    EXPECT_EQ(cuts.second, "<br>Fe + S = FeS<br>yy balanced big ZZ mor");
    EXPECT_EQ(ConvertEquationMarkup(cuts.second), "Fe+S=FeSZZ");
}

TEST(CutEquation, WithoutBreakTheSecondCutStartsAtTheFirstCut) {
    const auto cuts =
        CutEquation(Memo(kTwentyX + "Balanced equation: Fe + S = FeS yy balanced big ZZ more"));
    EXPECT_EQ(cuts.second, "Balanced equation: Fe + S = FeS yy b");
    EXPECT_EQ(ConvertEquationMarkup(cuts.second), "BaFe+S=FeS");
}

struct EmptyCase {
    const char* name;
    std::string page;
    bool first_cut_empty;
};

class EmptySecondCutTest : public testing::TestWithParam<EmptyCase> {};

TEST_P(EmptySecondCutTest, GivesNothingToConvert) {
    const auto cuts = CutEquation(Memo(GetParam().page));
    EXPECT_EQ(cuts.first.empty(), GetParam().first_cut_empty) << cuts.first;
    EXPECT_EQ(cuts.second, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptySecondCutTest,
    testing::Values(
        EmptyCase{"NoLengthMarker", "Balanced equation:<br>Fe + S = FeS<br>", true},
        // The first cut is 7 bytes and holds no whole length marker.
        EmptyCase{"StartTooEarly", "ab Balanced equation:<br>Fe + S = FeS<br> balanced big", false},
        // The first cut runs from the page's start to the marker's first byte.
        EmptyCase{"NoEquationMarker", "Nothing here<br>Fe + S = FeS<br> balanced big", false},
        EmptyCase{"EmptyAnswer", "", true}),
    [](const auto& info) { return info.param.name; });

TEST(CutEquation, FirstCutOfPageWithoutStartMarkerEndsOnMarkerFirstByte) {
    EXPECT_EQ(FirstCut("abc balanced big"), "abc b");
}

TEST(CutEquation, PiecesAreTheSameAsFirstAndSecondCut) {
    const std::string page =
        Memo(kTwentyX + "Balanced equation:<br>H<sub>2</sub><br> balanced big");
    const auto cuts = CutEquation(page);
    EXPECT_EQ(cuts.first, FirstCut(page));
    EXPECT_EQ(cuts.second, SecondCut(cuts.first));
}

}  // namespace
}  // namespace zentavir
