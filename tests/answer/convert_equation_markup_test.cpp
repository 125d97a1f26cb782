#include "answer/convert_equation_markup.h"

#include <gtest/gtest.h>

namespace zentavir {
namespace {

struct ConvertCase {
    const char* cut;
    const char* expected;
};

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, RebuildsThePlainEquation) {
    EXPECT_EQ(ConvertEquationMarkup(GetParam().cut), GetParam().expected) << GetParam().cut;
}

INSTANTIATE_TEST_SUITE_P(
    ServiceMarkup, ConvertTest,
    testing::Values(
        // Signs come from the ">" of the closing tags; "br" and "sub" vanish.
        ConvertCase{"<br>2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O<br>", "2H2+O2=2H2O"},
        ConvertCase{"<br>K<sub>4</sub>Fe(CN)<sub>6</sub> + 6 H<sub>2</sub>SO<sub>4</sub> + 6 "
                    "H<sub>2</sub>O = 2 K<sub>2</sub>SO<sub>4</sub> + FeSO<sub>4</sub> + 3 "
                    "(NH<sub>4</sub>)<sub>2</sub>SO<sub>4</sub> + 6 CO<br>",
                    "K4Fe(CN)6+6H2SO4+6H2O=2K2SO4+FeSO4+3(NH4)2SO4+6CO"},
        // Every digit of a number is copied.
        ConvertCase{"C<sub>10</sub>H<sub>8</sub> + 12 O<sub>2</sub> = 10 CO<sub>2</sub> + 4 "
                    "H<sub>2</sub>O",
                    "C10H8+12O2=10CO2+4H2O"},
        // The second Fe sees the "=" before it, but the marker blocks it.
        ConvertCase{"<br>Fe + S = FeS<br>", "Fe+S=FeS"}));

INSTANTIATE_TEST_SUITE_P(
    MarkerAndRuleOrder, ConvertTest,
    testing::Values(ConvertCase{"A + B = C", "A+B=C"},  // no sign is written twice
                    ConvertCase{"Ab + Cd = Ef", "Ab+Cd=Ef"},
                    // A digit looks for no sign; B prefers the "=" after it to the "+" before it.
                    ConvertCase{"2 + B = C", "2B=C"},
                    // Only one small letter is taken after a capital.
                    ConvertCase{"Abc", "Ab"},
                    // The marker only guards against the same sign twice: "=" then "+" is fine.
                    ConvertCase{"A = + B", "A=+B"},
                    // Signs are seen only two places away, never next to the token.
                    ConvertCase{"A+B", "AB"}, ConvertCase{"A  + B", "A+B"},
                    // Text outside formulas leaks into the result.
                    ConvertCase{"Hello World 42", "HeWo42"}));

INSTANTIATE_TEST_SUITE_P(
    EdgesOfTheCut, ConvertTest,
    testing::Values(ConvertCase{"", ""},  //
                    ConvertCase{"<", ""}, ConvertCase{">", ""}, ConvertCase{"<br>", ""},
                    ConvertCase{"A", "A"}, ConvertCase{"Fe", "Fe"}, ConvertCase{"A +", "A+"},
                    ConvertCase{"+ A", "+A"}, ConvertCase{"= A", "=A"}, ConvertCase{"Fe +", "Fe+"},
                    ConvertCase{"+Fe", "Fe"},  // "+" lies before the cut
                    ConvertCase{"+ Fe", "+Fe"}, ConvertCase{"+ <", "+"}, ConvertCase{"> =", "="},
                    ConvertCase{"\xC0\xFF\x80 H", "H"}));  // bytes above 127 are no class

}  // namespace
}  // namespace zentavir
