#include "balancer/explain/oxidation_states.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "balancer/explain/balance_text.h"
#include "tests/explain/balanced_reaction.h"
#include "tests/reactions/reactions_table.h"

namespace zentavir::balancer::explain {
namespace {

struct StatesCase {
    const char* formula;
    const char* states;  // worked out by hand: element, state; groups where they differ; ? open
};

class OxidationStatesTest : public testing::TestWithParam<StatesCase> {};

TEST_P(OxidationStatesTest, FollowTheTextbookRules) {
    EXPECT_EQ(StatesText(OxidationStates(ReadSpecies(GetParam().formula))), GetParam().states)
        << GetParam().formula;
}

INSTANTIATE_TEST_SUITE_P(
    Species, OxidationStatesTest,
    testing::Values(
        // Simple substances and monatomic ions: the charge shared out.
        StatesCase{"O2", "O 0"}, StatesCase{"O3", "O 0"}, StatesCase{"S8", "S 0"},
        StatesCase{"Fe", "Fe 0"}, StatesCase{"Fe{3+}", "Fe +3"}, StatesCase{"Hg2{2+}", "Hg +1"},
        StatesCase{"I3{-}", "I -1/3"},
        // Oxides, and oxygen otherwise: peroxides, a superoxide, the fluorides of oxygen.
        StatesCase{"Cu2O", "Cu +1, O -2"}, StatesCase{"Cl2O7", "Cl +7, O -2"},
        StatesCase{"H2O2", "H +1, O -1"}, StatesCase{"Na2O2", "Na +1, O -1"},
        StatesCase{"BaO2", "Ba +2, O -1"}, StatesCase{"KO2", "K +1, O -1/2"},
        StatesCase{"OF2", "O +2, F -1"}, StatesCase{"O2F2", "O +1, F -1"},
        // Hydrides of metals (and boron's partner hydrogen), hydrogen +1 otherwise.
        StatesCase{"NaH", "Na +1, H -1"}, StatesCase{"CaH2", "Ca +2, H -1"},
        StatesCase{"LiAlH4", "Li +1, Al +3, H -1"}, StatesCase{"NaBH4", "Na +1, B +3, H -1"},
        StatesCase{"NH3", "N -3, H +1"}, StatesCase{"N2H4", "N -2, H +1"},
        StatesCase{"NH2OH", "N -1, H +1, O -2"},
        // Acids and salts; the rest from the charge.
        StatesCase{"H2SO4", "H +1, S +6, O -2"}, StatesCase{"HClO4", "H +1, Cl +7, O -2"},
        StatesCase{"KMnO4", "K +1, Mn +7, O -2"}, StatesCase{"K2MnO4", "K +1, Mn +6, O -2"},
        StatesCase{"K2Cr2O7", "K +1, Cr +6, O -2"}, StatesCase{"Na2S2O3", "Na +1, S +2, O -2"},
        StatesCase{"Ca(OCl)2", "Ca +2, O -2, Cl +1"}, StatesCase{"Al2(SO4)3", "Al +3, S +6, O -2"},
        // Halogens −1 beside a less electronegative element; electronegativity for the rest.
        StatesCase{"ICl", "I +1, Cl -1"}, StatesCase{"PCl5", "P +5, Cl -1"},
        StatesCase{"SOCl2", "S +4, O -2, Cl -1"}, StatesCase{"XeF4", "Xe +4, F -1"},
        StatesCase{"SiC", "Si +4, C -4"}, StatesCase{"CaC2", "Ca +2, C -1"},
        StatesCase{"Mg3N2", "Mg +2, N -3"}, StatesCase{"HCN", "H +1, C +2, N -3"},
        StatesCase{"KSCN", "K +1, S -2, C +4, N -3"},
        // Ions as species.
        StatesCase{"MnO4{-}", "Mn +7, O -2"}, StatesCase{"Cr2O7{2-}", "Cr +6, O -2"},
        StatesCase{"NH4{+}", "N -3, H +1"},
        // Complexes: CN⁻ and the neutral NH3, CO keep their own states.
        StatesCase{"K4[Fe(CN)6]", "K +1, Fe +2, C +2, N -3"},
        StatesCase{"K3[Fe(CN)6]", "K +1, Fe +3, C +2, N -3"},
        StatesCase{"[Cu(NH3)4]SO4", "Cu +2, N -3, H +1, S +6, O -2"},
        StatesCase{"[Ag(NH3)2]Cl", "Ag +1, N -3, H +1, Cl -1"},
        StatesCase{"Na[Al(OH)4]", "Na +1, Al +3, O -2, H +1"},
        StatesCase{"Fe(CO)5", "Fe 0, C +2, O -2"},
        // Hydrates; mixed oxides as an average, or per part where the parts are written.
        StatesCase{"CuSO4*5H2O", "Cu +2, S +6, O -2, H +1"}, StatesCase{"Fe3O4", "Fe +8/3, O -2"},
        StatesCase{"Pb3O4", "Pb +8/3, O -2"},
        StatesCase{"FeO*Fe2O3", "Fe +2 (FeO), +3 (Fe2O3), O -2"},
        // One element in two groups: the states per group.
        StatesCase{"NH4NO3", "N -3 (NH4), +5 (NO3), H +1, O -2"},
        StatesCase{"NH4NO2", "N -3 (NH4), +3 (NO2), H +1, O -2"},
        StatesCase{"(NH4)2Cr2O7", "N -3, H +1, Cr +6, O -2"},
        // Pyrite holds the disulfide ion; MoS2 does not.
        StatesCase{"FeS2", "Fe +2, S -1"}, StatesCase{"MoS2", "Mo +4, S -2"},
        // Carbon compounds: carbon's average where it alone is open.
        StatesCase{"C2H5OH", "C -2, H +1, O -2"}, StatesCase{"C3H8", "C -8/3, H +1"},
        StatesCase{"CH3COOH", "C 0, H +1, O -2"}, StatesCase{"HCOOH", "H +1, C +2, O -2"},
        StatesCase{"CH3Cl", "C -2, H +1, Cl -1"},
        // Where the rules cannot choose: nitrogen is −3 in amines and +3 in nitro groups; two
        // metals left to share what sulfur or oxygen leave.
        StatesCase{"C6H5NO2", "C ?, H +1, N ?, O -2"}, StatesCase{"CH3NH2", "C ?, H +1, N ?"},
        StatesCase{"CuFeS2", "Cu ?, Fe ?, S -2"}, StatesCase{"FeCr2O4", "Fe ?, Cr ?, O -2"},
        // Rules that contradict each other leave the species open.
        StatesCase{"KF2", "K ?, F ?"}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.formula)) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name + "_" + std::to_string(info.index);
    });

TEST(OxidationStates, GroupsCarryTheirChargeAndAtoms) {
    const SpeciesStates states = OxidationStates(ReadSpecies("NH4NO3"));
    ASSERT_EQ(states.elements.size(), 3u);
    const ElementState& nitrogen = states.elements[0];
    EXPECT_EQ(nitrogen.atoms, 2);
    EXPECT_EQ(*nitrogen.state, 1);  // (−3 + 5) / 2
    ASSERT_EQ(nitrogen.groups.size(), 2u);
    EXPECT_EQ(nitrogen.groups[0].group, "NH4");
    EXPECT_EQ(nitrogen.groups[0].charge, 1);
    EXPECT_EQ(nitrogen.groups[0].atoms, 1);
    EXPECT_EQ(nitrogen.groups[1].group, "NO3");
    EXPECT_EQ(nitrogen.groups[1].charge, -1);
    EXPECT_EQ(nitrogen.groups[1].state, 5);
}

TEST(OxidationStates, TheElectronHasNone) {
    EXPECT_TRUE(OxidationStates(Species{{}, Side::kLeft, "e", -1, {}, {}}).elements.empty());
}

TEST(OxidationStates, CountsBeyondSixtyFourBitsStayExact) {
    // 10^9 groups of 10^9 groups: 10^18 × 4 oxygen atoms in one formula unit.
    const SpeciesStates states = OxidationStates(ReadSpecies("((K2MnO4)1000000000)1000000000"));
    ASSERT_EQ(states.elements.size(), 3u);
    EXPECT_EQ(states.elements[2].atoms, mpz_class("4000000000000000000"));
    EXPECT_EQ(*states.elements[1].state, 6);
}

// Every determined species of the shared table: its states add up to its charge, as any
// assignment must.
TEST(OxidationStates, AddUpToTheChargeOverTheReactionsTable) {
    for (const ReactionRow& row : ReactionRows()) {
        if (row.expected == "Fail") continue;
        const BalancedReaction balanced = ReadAndBalance(row.reaction);
        for (const Species& species : balanced.reaction.species) {
            const SpeciesStates states = OxidationStates(species);
            if (!states.Determined()) continue;
            mpq_class sum = 0;
            for (const ElementState& e : states.elements) sum += e.state->ToMpq() * e.atoms.ToMpz();
            EXPECT_EQ(sum, species.charge) << species.written << " in " << row.reaction;
        }
    }
}

}  // namespace
}  // namespace zentavir::balancer::explain
