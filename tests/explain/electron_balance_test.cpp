#include "balancer/explain/electron_balance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balancer/explain/balance_text.h"
#include "balancer/explain/explain.h"
#include "tests/explain/balanced_reaction.h"

namespace zentavir::balancer::explain {
namespace {

struct Row {
    std::string text;  // the row without its bar
    int multiplier;
    std::string agent;  // the reactant as written
};

struct BalanceCase {
    const char* name;
    const char* reaction;
    std::vector<Row> rows;  // reduction before oxidation within one reactant
    int electrons;          // transferred by the balanced equation as written
    int common_multiple;
    RedoxKind kind;
    std::vector<std::string> half_reactions;  // with their multipliers after " | "
};

std::vector<std::string> Names(const Reaction& reaction, const std::vector<std::size_t>& indices) {
    std::vector<std::string> names;
    for (const std::size_t i : indices) names.push_back(reaction.species[i].written);
    return names;
}

class ElectronBalanceTest : public testing::TestWithParam<BalanceCase> {};

TEST_P(ElectronBalanceTest, AsASchoolNotebookHasIt) {
    const BalanceCase& c = GetParam();
    const BalancedReaction balanced = ReadAndBalance(c.reaction);
    const Explanation explanation = Explain(balanced.reaction, balanced.coefficients);
    ASSERT_EQ(explanation.verdict, RedoxVerdict::kRedox) << c.reaction;
    const ElectronBalance& balance = *explanation.redox;
    ASSERT_EQ(balance.rows.size(), c.rows.size());
    std::vector<std::string> oxidizing, reducing;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const BalanceRow& row = balance.rows[i];
        EXPECT_EQ(BalanceRowText(row), c.rows[i].text);
        EXPECT_EQ(row.multiplier, c.rows[i].multiplier) << c.rows[i].text;
        EXPECT_EQ(balanced.reaction.species[row.species].written, c.rows[i].agent);
        auto& agents = row.oxidation ? reducing : oxidizing;
        if (agents.empty() || agents.back() != c.rows[i].agent) agents.push_back(c.rows[i].agent);
    }
    EXPECT_EQ(balance.electrons, c.electrons);
    EXPECT_EQ(balance.common_multiple, c.common_multiple);
    EXPECT_EQ(balance.kind, c.kind) << KindName(balance.kind);
    EXPECT_EQ(Names(balanced.reaction, balance.oxidizing_agents), oxidizing);
    EXPECT_EQ(Names(balanced.reaction, balance.reducing_agents), reducing);
    // The electrons given up equal those taken, over the whole equation.
    mpq_class up = 0, down = 0;
    for (const StateChange& change : balance.oxidized)
        up += (change.to - change.from).ToMpq() * change.atoms.ToMpz();
    for (const StateChange& change : balance.reduced)
        down += (change.from - change.to).ToMpq() * change.atoms.ToMpz();
    EXPECT_EQ(up, down);
    std::vector<std::string> halves;
    if (explanation.half_reactions) {
        for (const HalfReaction& half : explanation.half_reactions->reactions) {
            halves.push_back(HalfReactionText(half) + " | " + half.multiplier.get_str());
        }
    }
    EXPECT_EQ(halves, c.half_reactions);
}

// Worked by hand: electrons per row = atoms × change; multipliers = the rows' share of the
// balanced equation's electrons, in smallest whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Classics, ElectronBalanceTest,
    testing::Values(
        // 2KMnO4 + 16HCl = 2KCl + 2MnCl2 + 5Cl2 + 8H2O: 2 Mn take 5 each, 10 Cl give 1 each.
        BalanceCase{"Intermolecular",
                    "KMnO4+HCl=KCl+MnCl2+Cl2+H2O",
                    {{"Mn(+7) + 5e → Mn(+2)", 2, "KMnO4"}, {"2Cl(-1) − 2e → Cl2(0)", 5, "HCl"}},
                    10,
                    10,
                    RedoxKind::kIntermolecular,
                    {}},
        // 2KClO3 = 2KCl + 3O2: 2 Cl take 6 each, 6 O give 2 each.
        BalanceCase{"IntramolecularChlorate",
                    "KClO3=KCl+O2",
                    {{"Cl(+5) + 6e → Cl(-1)", 2, "KClO3"}, {"2O(-2) − 4e → O2(0)", 3, "KClO3"}},
                    12,
                    12,
                    RedoxKind::kIntramolecular,
                    {}},
        BalanceCase{"IntramolecularDichromate",
                    "(NH4)2Cr2O7=N2+Cr2O3+H2O",
                    {{"2Cr(+6) + 6e → 2Cr(+3)", 1, "(NH4)2Cr2O7"},
                     {"2N(-3) − 6e → N2(0)", 1, "(NH4)2Cr2O7"}},
                    6,
                    6,
                    RedoxKind::kIntramolecular,
                    {}},
        // 3Cl2 + 6KOH = 5KCl + KClO3 + 3H2O: one Cl atom gives 5, five take 1.
        BalanceCase{"Disproportionation",
                    "Cl2+KOH=KCl+KClO3+H2O",
                    {{"Cl2(0) + 2e → 2Cl(-1)", 5, "Cl2"}, {"Cl2(0) − 10e → 2Cl(+5)", 1, "Cl2"}},
                    5,
                    10,
                    RedoxKind::kDisproportionation,
                    {}},
        // 2H2S + SO2 = 3S + 2H2O.
        BalanceCase{"Comproportionation",
                    "H2S+SO2=S+H2O",
                    {{"S(-2) − 2e → S(0)", 2, "H2S"}, {"S(+4) + 4e → S(0)", 1, "SO2"}},
                    4,
                    4,
                    RedoxKind::kComproportionation,
                    {}},
        // NH4NO3 = N2O + 2H2O: N −3 and +5 meet at +1; N2O holds two N, one from each group,
        // so each row is of one N: 4 electrons each way, as the equation transfers.
        BalanceCase{"ComproportionationInOneSalt",
                    "NH4NO3=N2O+H2O",
                    {{"N(+5) + 4e → N(+1)", 1, "NH4NO3"}, {"N(-3) − 4e → N(+1)", 1, "NH4NO3"}},
                    4,
                    4,
                    RedoxKind::kComproportionation,
                    {}},
        // 4FeS2 + 11O2 = 2Fe2O3 + 8SO2: FeS2 gives 1 + 2 × 5 = 11, O2 takes 4.
        BalanceCase{"TwoElementsOfOneReactant",
                    "FeS2+O2=Fe2O3+SO2",
                    {{"Fe(+2) + 2S(-1) − 11e → Fe(+3) + 2S(+4)", 4, "FeS2"},
                     {"O2(0) + 4e → 2O(-2)", 11, "O2"}},
                    44,
                    44,
                    RedoxKind::kIntermolecular,
                    {}},
        // 3As2S3 + 28HNO3 + 4H2O = 6H3AsO4 + 9H2SO4 + 28NO: As2S3 gives 2 × 2 + 3 × 8 = 28.
        BalanceCase{"ArsenicSulfide",
                    "As2S3+HNO3+H2O=H3AsO4+H2SO4+NO",
                    {{"2As(+3) + 3S(-2) − 28e → 2As(+5) + 3S(+6)", 3, "As2S3"},
                     {"N(+5) + 3e → N(+2)", 28, "HNO3"}},
                    84,
                    84,
                    RedoxKind::kIntermolecular,
                    {}},
        // 2Na2O2 + 2CO2 = 2Na2CO3 + O2: CO2's oxygen stays −2; of the peroxide's four O two
        // fall to −2, two rise to 0. Na2CO3's three O are no multiple of the peroxide's two.
        BalanceCase{"PeroxideDisproportionation",
                    "Na2O2+CO2=Na2CO3+O2",
                    {{"2O(-1) + 2e → 2O(-2)", 1, "Na2O2"}, {"2O(-1) − 2e → O2(0)", 1, "Na2O2"}},
                    2,
                    2,
                    RedoxKind::kDisproportionation,
                    {}},
        // 3Fe3O4 + 28HNO3 = 9Fe(NO3)3 + NO + 14H2O: nine Fe rise by 1/3 each.
        BalanceCase{"AverageState",
                    "Fe3O4+HNO3=Fe(NO3)3+NO+H2O",
                    {{"3Fe(+8/3) − 1e → 3Fe(+3)", 3, "Fe3O4"}, {"N(+5) + 3e → N(+2)", 1, "HNO3"}},
                    3,
                    3,
                    RedoxKind::kIntermolecular,
                    {}},
        // 3Cu + 8HNO3 = 3Cu(NO3)2 + 2NO + 4H2O: six N stay +5, two fall to +2.
        BalanceCase{"AcidPartlySpectator",
                    "Cu+HNO3=Cu(NO3)2+NO+H2O",
                    {{"Cu(0) − 2e → Cu(+2)", 3, "Cu"}, {"N(+5) + 3e → N(+2)", 2, "HNO3"}},
                    6,
                    6,
                    RedoxKind::kIntermolecular,
                    {}},
        // MnO4⁻ + 5Fe²⁺ + 8H⁺ = Mn²⁺ + 5Fe³⁺ + 4H2O.
        BalanceCase{"IonicInAcid",
                    "MnO4{-}+Fe{2+}+H{+}=Mn{2+}+Fe{3+}+H2O",
                    {{"Mn(+7) + 5e → Mn(+2)", 1, "MnO4{-}"}, {"Fe(+2) − 1e → Fe(+3)", 5, "Fe{2+}"}},
                    5,
                    5,
                    RedoxKind::kIntermolecular,
                    {"MnO4{-} + 8H{+} + 5e = Mn{2+} + 4H2O | 1", "Fe{2+} − 1e = Fe{3+} | 5"}},
        // 2MnO4⁻ + SO3²⁻ + 2OH⁻ = 2MnO4²⁻ + SO4²⁻ + H2O.
        BalanceCase{"IonicInBase",
                    "MnO4{-}+SO3{2-}+OH{-}=MnO4{2-}+SO4{2-}+H2O",
                    {{"Mn(+7) + 1e → Mn(+6)", 2, "MnO4{-}"}, {"S(+4) − 2e → S(+6)", 1, "SO3{2-}"}},
                    2,
                    2,
                    RedoxKind::kIntermolecular,
                    {"MnO4{-} + 1e = MnO4{2-} | 2", "SO3{2-} + 2OH{-} − 2e = SO4{2-} + H2O | 1"}},
        // Cr2O7²⁻ + 6I⁻ + 14H⁺ = 2Cr³⁺ + 3I2 + 7H2O: a simple substance on the right.
        BalanceCase{
            "DichromateAndIodide",
            "Cr2O7{2-}+I{-}+H{+}=Cr{3+}+I2+H2O",
            {{"2Cr(+6) + 6e → 2Cr(+3)", 1, "Cr2O7{2-}"}, {"2I(-1) − 2e → I2(0)", 3, "I{-}"}},
            6,
            6,
            RedoxKind::kIntermolecular,
            {"Cr2O7{2-} + 14H{+} + 6e = 2Cr{3+} + 7H2O | 1", "2I{-} − 2e = I2 | 3"}},
        // Zn + 2H⁺ = Zn²⁺ + H2: the acid's own ion is what is reduced.
        BalanceCase{"HydrogenIonReduced",
                    "Zn+H{+}=Zn{2+}+H2",
                    {{"Zn(0) − 2e → Zn(+2)", 1, "Zn"}, {"2H(+1) + 2e → H2(0)", 1, "H{+}"}},
                    2,
                    2,
                    RedoxKind::kIntermolecular,
                    {"Zn − 2e = Zn{2+} | 1", "2H{+} + 2e = H2 | 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElectronBalance, NotebookTextLinesUpTheBars) {
    const BalancedReaction balanced = ReadAndBalance("KMnO4+HCl=KCl+MnCl2+Cl2+H2O");
    EXPECT_EQ(
        ElectronBalanceText(balanced.reaction, Explain(balanced.reaction, balanced.coefficients)),
        "Mn(+7) + 5e → Mn(+2)   | 2 | восстановление, KMnO4 — окислитель\n"
        "2Cl(-1) − 2e → Cl2(0)  | 5 | окисление, HCl — восстановитель\n"
        "Наименьшее общее кратное: 10; уравнение передаёт 10 электронов.\n"
        "Тип: межмолекулярная окислительно-восстановительная реакция.\n");
}

TEST(ElectronBalance, NotebookTextGivesTheHalfReactionsAndTheirMedium) {
    const BalancedReaction balanced = ReadAndBalance("MnO4{-}+SO3{2-}+OH{-}=MnO4{2-}+SO4{2-}+H2O");
    const std::string text =
        ElectronBalanceText(balanced.reaction, Explain(balanced.reaction, balanced.coefficients));
    EXPECT_NE(text.find("уравнение передаёт 2 электрона.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Полуреакции (щелочная среда):\n"
                        "MnO4{-} + 1e = MnO4{2-}                | 2\n"
                        "SO3{2-} + 2OH{-} − 2e = SO4{2-} + H2O  | 1\n"),
              std::string::npos)
        << text;
}

struct NoBalanceCase {
    const char* reaction;
    RedoxVerdict verdict;
    const char* text;
};

class NoElectronBalanceTest : public testing::TestWithParam<NoBalanceCase> {};

TEST_P(NoElectronBalanceTest, SaysWhy) {
    const BalancedReaction balanced = ReadAndBalance(GetParam().reaction);
    const Explanation explanation = Explain(balanced.reaction, balanced.coefficients);
    EXPECT_EQ(explanation.verdict, GetParam().verdict);
    EXPECT_FALSE(explanation.redox.has_value());
    EXPECT_FALSE(explanation.half_reactions.has_value());
    EXPECT_EQ(ElectronBalanceText(balanced.reaction, explanation), GetParam().text);
    EXPECT_TRUE(explanation.mass_balance.Equal());  // the rest of the explanation stands
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, NoElectronBalanceTest,
    testing::Values(
        NoBalanceCase{
            "NaOH+HCl=NaCl+H2O", RedoxVerdict::kNotRedox,
            "Степени окисления не меняются: реакция не окислительно-восстановительная.\n"},
        NoBalanceCase{
            "CaCO3=CaO+CO2", RedoxVerdict::kNotRedox,
            "Степени окисления не меняются: реакция не окислительно-восстановительная.\n"},
        NoBalanceCase{"C6H5NO2+O2=CO2+H2O+N2", RedoxVerdict::kUndetermined,
                      "Степени окисления в C6H5NO2 правила не определяют: электронный баланс "
                      "не составлен.\n"}));

}  // namespace
}  // namespace zentavir::balancer::explain
