/*
 * Puts one formula through the reaction reader and then the markup writer, and compares the HTML
 * with a fixed string. Each table row is a test of its own, so a wrong row does not hide the
 * others.
 */
#include "pages/typed_notation.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "balancer/reaction/read_reaction.h"

namespace zentavir::balancer {
namespace {

struct NotationCase {
    const char* name;
    std::string typed;  // one species, a side of its own
    std::string markup;
};

class TypedNotation : public testing::TestWithParam<NotationCase> {};

TEST_P(TypedNotation, KeepsTheStudentsBracketsAndHydrateDot) {
    // The reader wants a whole reaction, so "=H" supplies a right side and the typed species
    // becomes the first one read.
    const auto read = ReadReaction(GetParam().typed + "=H");
    // The refusal's reason is fetched only when the check fails; on a Reaction, std::get<Refusal>
    // would throw.
    ASSERT_TRUE(std::holds_alternative<Reaction>(read)) << std::get<Refusal>(read).reason;
    std::string out;
    AppendTypedFormulaMarkup(out, std::get<Reaction>(read).species.front());
    EXPECT_EQ(out, GetParam().markup);
}

// Digits after a letter or a closing bracket become subscripts, but the count after a hydrate dot
// stays plain: "CuSO4*5H2O" keeps its 5 at full size.
INSTANTIATE_TEST_SUITE_P(
    Web, TypedNotation,
    testing::Values(
        NotationCase{"Plain", "H2SO4", "H<sub>2</sub>SO<sub>4</sub>"},
        NotationCase{"RoundGroup", "(NH4)2SO4", "(NH<sub>4</sub>)<sub>2</sub>SO<sub>4</sub>"},
        NotationCase{"SquareComplex", "[Cu(NH3)4]SO4",
                     "[Cu(NH<sub>3</sub>)<sub>4</sub>]SO<sub>4</sub>"},
        NotationCase{"CurlyComplex", "K4{Fe(CN)6}", "K<sub>4</sub>{Fe(CN)<sub>6</sub>}"},
        NotationCase{"HydrateStar", "CuSO4*5H2O", "CuSO<sub>4</sub>·5H<sub>2</sub>O"},
        NotationCase{"HydrateDot", "Na2CO3·10H2O", "Na<sub>2</sub>CO<sub>3</sub>·10H<sub>2</sub>O"},
        NotationCase{"ChargeBraceIsNoGroup", "[Fe(CN)6]{4-}", "[Fe(CN)<sub>6</sub>]"},
        NotationCase{"MarkIsNoGroup", "Fe(OH)3(s)", "Fe(OH)<sub>3</sub>"},
        NotationCase{"LookAlikeLetters", "Са(ОН)2", "Ca(OH)<sub>2</sub>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavir::balancer
