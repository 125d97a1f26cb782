#include "balancer/explain/formula_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/explain/balanced_reaction.h"

namespace zentavir::balancer::explain {
namespace {

struct CountCase {
    const char* formula;
    // (element, atoms) in the order each element is first written, counted by hand.
    std::vector<std::pair<int, const char*>> atoms;
};

class CountAtomsTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountAtomsTest, CountsEveryAtomExactly) {
    const std::vector<AtomCount> counted = CountAtoms(ReadSpecies(GetParam().formula).formula);
    ASSERT_EQ(counted.size(), GetParam().atoms.size()) << GetParam().formula;
    for (std::size_t i = 0; i < counted.size(); ++i) {
        EXPECT_EQ(counted[i].element, GetParam().atoms[i].first) << GetParam().formula;
        EXPECT_EQ(counted[i].atoms, mpz_class(GetParam().atoms[i].second)) << GetParam().formula;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, CountAtomsTest,
    testing::Values(CountCase{"H2O", {{1, "2"}, {8, "1"}}},
                    // Brackets, a hydrate part and an element met again inside a group.
                    CountCase{"K4[Fe(CN)6]", {{19, "4"}, {26, "1"}, {6, "6"}, {7, "6"}}},
                    CountCase{"CuSO4*5H2O", {{29, "1"}, {16, "1"}, {8, "9"}, {1, "10"}}},
                    CountCase{"CH3COOH", {{6, "2"}, {1, "4"}, {8, "2"}}},
                    // The largest counts the reader takes: 10^9 * 10^9 still fits 64 bits...
                    CountCase{"(H1000000000)1000000000", {{1, "1000000000000000000"}}},
                    // ...and nested once more it does not, nor does the sum of two such groups:
                    // counted with GMP, exactly.
                    CountCase{"((H1000000000)1000000000)1000000000",
                              {{1, "1000000000000000000000000000"}}},
                    CountCase{"((O1000000000)1000000000)18(O1000000000)1000000000H",
                              {{8, "19000000000000000000"}, {1, "1"}}}));

// A reading as text: each piece as "label:atoms" with its count ("x5"), its hydrate part ("@1")
// and, for a remainder, the part's charge ("r-1"); the atoms as "element*count".
std::string ReadingText(const PieceReading& reading) {
    std::string text;
    for (const Piece& piece : reading.pieces) {
        if (!text.empty()) text += " | ";
        text += piece.label + ":";
        for (const AtomCount& atom : reading.AtomsOf(piece)) {
            text += " " + std::to_string(atom.element) + "*" + atom.atoms.get_str();
        }
        if (piece.multiplicity != 1) text += " x" + piece.multiplicity.get_str();
        if (piece.part != 0) text += " @" + std::to_string(piece.part);
        if (piece.group == nullptr) text += " r" + std::to_string(piece.part_charge);
    }
    return text;
}

struct ReadingCase {
    const char* formula;
    const char* pieces;  // as ReadingText writes them, worked out by hand
};

class ReadPiecesTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(ReadPiecesTest, TakesOutKnownGroupsAndParts) {
    EXPECT_EQ(ReadingText(ReadPieces(ReadSpecies(GetParam().formula))), GetParam().pieces)
        << GetParam().formula;
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, ReadPiecesTest,
    testing::Values(
        ReadingCase{"H2O", "H2O: 1*2 8*1 r0"}, ReadingCase{"MnO4{-}", "MnO4: 25*1 8*4 r-1"},
        ReadingCase{"KMnO4", "MnO4: 25*1 8*4 | K: 19*1 r0"},
        // A group written in brackets, and one that holds an element twice (counted once).
        ReadingCase{"Fe2(SO4)3", "SO4: 16*1 8*4 x3 | Fe2: 26*2 r0"},
        ReadingCase{"Ca(CH3COO)2", "CH3COO: 6*2 1*3 8*2 x2 | Ca: 20*1 r0"},
        // Ammonium first, the anion last, nothing left between them.
        ReadingCase{"NH4NO3", "NH4: 7*1 1*4 | NO3: 7*1 8*3 | : r0"},
        // Known groups inside a bracket that is none, the bracket's own atoms left with K.
        ReadingCase{"K4[Fe(CN)6]", "CN: 6*1 7*1 x6 | K4Fe: 19*4 26*1 r0"},
        ReadingCase{"[Cu(NH3)4]SO4", "SO4: 16*1 8*4 | NH3: 7*1 1*3 x4 | Cu: 29*1 r0"},
        // Hydrate parts: each its own remainder, the charge with the first.
        ReadingCase{"CuSO4*5H2O", "SO4: 16*1 8*4 | Cu: 29*1 r0 | H2O: 1*2 8*1 x5 @1 r0"},
        ReadingCase{"FeO*Fe2O3", "FeO: 26*1 8*1 r0 | Fe2O3: 26*2 8*3 @1 r0"},
        ReadingCase{"FeS2", "S2: 16*2 | Fe: 26*1 r0"},
        // Not a salt: CH3COOH does not end with hydroxide.
        ReadingCase{"CH3COOH", "C2H4O2: 6*2 1*4 8*2 r0"}));

TEST(ReadWhole, IsOnePieceWithTheSpeciesCharge) {
    EXPECT_EQ(ReadingText(ReadWhole(ReadSpecies("[Fe(CN)6]{3-}"))), "FeC6N6: 26*1 6*6 7*6 r-3");
    EXPECT_EQ(ReadingText(ReadWhole(ReadSpecies("CuSO4*5H2O"))), "CuSO9H10: 29*1 16*1 8*9 1*10 r0");
}

}  // namespace
}  // namespace zentavir::balancer::explain
