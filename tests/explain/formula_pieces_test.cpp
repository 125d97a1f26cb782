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

}  // namespace
}  // namespace zentavir::balancer::explain
