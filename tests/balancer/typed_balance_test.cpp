// Reactions as people type them: look-alike letters, arrows, subscripts, marks, charges and
// electrons, slips with their hints, and reactions that balance in several ways.
#include "balancer/typed_balance.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <variant>
#include <vector>

#include "balancer/reaction/elements.h"
#include "balancer/reaction/read_reaction.h"
#include "pages/answer_page.h"

namespace zentavir::balancer {
namespace {

// One text as typed and the equation its balance must print. The name ends up in the generated
// test's name, so within one instantiation it must be unique and made of letters and digits,
// without spaces or dashes.
struct ReadCase {
    const char* name;
    std::string typed;
    // Written in the plain form of PlainEquation: no spaces, a coefficient of 1 left out, charges
    // in braces with the sign last, and square brackets turned into round ones.
    std::string equation;
};

// Holds no state of its own. The instantiations below share its single test body and are told
// apart by their prefix, which is why a case name such as "Braces" may come back under another
// prefix.
class ReadsAsTyped : public testing::TestWithParam<ReadCase> {};

// Runs the whole path from typed text to balance and compares the printed equation. That one
// string covers the species, their order, their charges and the coefficients together.
TEST_P(ReadsAsTyped, Balances) {
    const auto answer = BalanceTyped(GetParam().typed);
    // The refusal's reason is fetched only when the assertion fails, as googletest evaluates the
    // streamed message only then. On a passing case std::get<Refusal> would throw, since the
    // variant holds a TypedBalance.
    ASSERT_TRUE(std::holds_alternative<TypedBalance>(answer))
        << GetParam().typed << ": " << std::get<Refusal>(answer).reason;
    const TypedBalance& balance = std::get<TypedBalance>(answer);
    EXPECT_EQ(PlainEquation(balance.reaction, balance.balanced), GetParam().equation);
}

// The typed texts mix Cyrillic letters into the formulas, while the expected equations are Latin
// throughout, so a letter left unconverted shows as a difference even where both look alike on
// screen. A lone Cyrillic "е" must become the electron: Cu{2+} then needs two of them to reach
// charge 0.
INSTANTIATE_TEST_SUITE_P(
    LookAlikes, ReadsAsTyped,
    testing::Values(ReadCase{"CyrillicCapitals", "Н2+О2=Н2О", "2H2+O2=2H2O"},
                    ReadCase{"EveryCapital", "СО2 + Н2О = С6Н12О6 + О2", "6CO2+6H2O=C6H12O6+6O2"},
                    ReadCase{"CapitalsBeyondHAndO", "КМnО4 + НСl = КСl + МnСl2 + Сl2 + Н2О",
                             "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O"},
                    ReadCase{"SmallLetterAfterACapital", "NаCl = Nа + Cl2", "2NaCl=2Na+Cl2"},
                    ReadCase{"CyrillicElectron", "Cu{2+} + е = Cu", "Cu{2+}+2e=Cu"}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrow cases differ only in the sign between the sides and must give the same equation as
// "=". An arrow up or down after a formula is a mark, not a separator, and "(g)↑" shows two marks
// on one species. In the subscript case 2C2H6+7O2 holds 4 C, 12 H and 14 O, as 4CO2+6H2O does.
INSTANTIATE_TEST_SUITE_P(
    Notation, ReadsAsTyped,
    testing::Values(
        ReadCase{"Arrow", "H2 + O2 → H2O", "2H2+O2=2H2O"},
        ReadCase{"LongArrow", "H2 + O2 ⟶ H2O", "2H2+O2=2H2O"},
        ReadCase{"Harpoons", "H2 + O2 ⇌ H2O", "2H2+O2=2H2O"},
        ReadCase{"TwoArrows", "H2 + O2 ⇄ H2O", "2H2+O2=2H2O"},
        ReadCase{"BothWays", "H2+O2↔H2O", "2H2+O2=2H2O"},
        ReadCase{"LongBothWays", "H2+O2⟷H2O", "2H2+O2=2H2O"},
        ReadCase{"SubscriptDigits", "C₂H₆ + O₂ = CO₂ + H₂O", "2C2H6+7O2=4CO2+6H2O"},
        ReadCase{"GasGivenOff", "CaCO3 = CaO + CO2↑", "CaCO3=CaO+CO2"},
        ReadCase{"Precipitate", "BaCl2 + Na2SO4 = BaSO4↓ + NaCl", "BaCl2+Na2SO4=BaSO4+2NaCl"},
        ReadCase{"MarkAndPhase", "Zn + HCl(aq) = ZnCl2(aq) + H2(g)↑", "Zn+2HCl=ZnCl2+H2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Charge has to close along with the atoms, and the electron carries -1 and no atoms. In the
// permanganate half reaction the left side sums to -1+8-5=+2, the charge of one Mn{2+}. In the
// charged group case 4·3 and 3·(-4) cancel, which a neutral product requires.
INSTANTIATE_TEST_SUITE_P(
    Ions, ReadsAsTyped,
    testing::Values(
        // Each way of writing a charge and the electron.
        ReadCase{"Braces", "Fe{3+} + e = Fe{2+}", "Fe{3+}+e=Fe{2+}"},
        ReadCase{"Caret", "Fe^3+ + e^- = Fe^2+", "Fe{3+}+e=Fe{2+}"},
        ReadCase{"CaretBraces", "Fe^{3+} + e{-} = Fe^{2+}", "Fe{3+}+e=Fe{2+}"},
        ReadCase{"Superscripts", "Fe³⁺ + e⁻ = Fe²⁺", "Fe{3+}+e=Fe{2+}"},
        ReadCase{"ElectronWithMinus", "Cu{2+} + e- = Cu", "Cu{2+}+2e=Cu"},
        ReadCase{"SignFirst", "Al{+3} + e = Al", "Al{3+}+3e=Al"},
        ReadCase{"Neutralisation", "OH{-} + NH4{+} = NH3 + H2O", "OH{-}+NH4{+}=NH3+H2O"},
        ReadCase{"Precipitation", "Ba{2+} + SO4{2-} = BaSO4↓", "Ba{2+}+SO4{2-}=BaSO4"},
        ReadCase{"ChargedGroup", "Fe{3+} + [Fe(CN)6]{4-} = Fe4[Fe(CN)6]3",
                 "4Fe{3+}+3(Fe(CN)6){4-}=Fe4(Fe(CN)6)3"},
        // Half reactions and redox equations in ionic form.
        ReadCase{"PermanganateHalf", "MnO4{-} + H{+} + e = Mn{2+} + H2O",
                 "MnO4{-}+8H{+}+5e=Mn{2+}+4H2O"},
        ReadCase{"DichromateHalf", "Cr2O7{2-} + H{+} + e = Cr{3+} + H2O",
                 "Cr2O7{2-}+14H{+}+6e=2Cr{3+}+7H2O"},
        ReadCase{"OxidationHalf", "Fe{2+} = Fe{3+} + e", "Fe{2+}=Fe{3+}+e"},
        ReadCase{"PermanganateAndIron", "MnO4{-} + Fe{2+} + H{+} = Mn{2+} + Fe{3+} + H2O",
                 "MnO4{-}+5Fe{2+}+8H{+}=Mn{2+}+5Fe{3+}+4H2O"},
        ReadCase{"DichromateAndIodide", "Cr2O7{2-} + I{-} + H{+} = Cr{3+} + I2 + H2O",
                 "Cr2O7{2-}+6I{-}+14H{+}=2Cr{3+}+3I2+7H2O"},
        ReadCase{"CopperAndNitrate", "Cu + NO3{-} + H{+} = Cu{2+} + NO + H2O",
                 "3Cu+2NO3{-}+8H{+}=3Cu{2+}+2NO+4H2O"},
        ReadCase{"BasicMedium", "MnO4{-} + SO3{2-} + OH{-} = MnO4{2-} + SO4{2-} + H2O",
                 "2MnO4{-}+SO3{2-}+2OH{-}=2MnO4{2-}+SO4{2-}+H2O"},
        ReadCase{"Disproportionation", "Cl2 + OH{-} = Cl{-} + ClO3{-} + H2O",
                 "3Cl2+6OH{-}=5Cl{-}+ClO3{-}+3H2O"},
        ReadCase{"ComplexIon", "Zn + NO3{-} + OH{-} + H2O = [Zn(OH)4]{2-} + NH3",
                 "4Zn+NO3{-}+7OH{-}+6H2O=4(Zn(OH)4){2-}+NH3"},
        ReadCase{"NitricAndHydrochloricOnGold", "Au + NO3{-} + Cl{-} + H{+} = AuCl4{-} + NO + H2O",
                 "Au+NO3{-}+4Cl{-}+4H{+}=AuCl4{-}+NO+2H2O"},
        ReadCase{"Comproportionation", "IO3{-} + I{-} + H{+} = I2 + H2O",
                 "IO3{-}+5I{-}+6H{+}=3I2+3H2O"},
        ReadCase{"OxygenHalfInBase", "O2 + H2O + e = OH{-}", "O2+2H2O+4e=4OH{-}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tool's request writes a space on each side of every "+": a charge reaches the service
// with them inside ("Fe{3+}" as "Fe{3 + }"), and is read as the charge it was.
INSTANTIATE_TEST_SUITE_P(
    AsTheToolSendsThem, ReadsAsTyped,
    testing::Values(ReadCase{"Braces", "Fe{3 + } + e = Fe{2 + }", "Fe{3+}+e=Fe{2+}"},
                    ReadCase{"Caret", "Fe^3 +  + e^- = Fe^2 + ", "Fe{3+}+e=Fe{2+}"},
                    ReadCase{"CaretBraces", "Fe^{3 + } + e{-} = Fe^{2 + }", "Fe{3+}+e=Fe{2+}"},
                    ReadCase{"SignFirst", "Al{ + 3} + e = Al", "Al{3+}+3e=Al"},
                    ReadCase{"CaretSignFirst", "Fe^ + 3 + 3e = Fe", "Fe{3+}+3e=Fe"},
                    ReadCase{"CaretSignAlone", "H^ +  + OH^- = H2O", "H{+}+OH{-}=H2O"},
                    ReadCase{"LastSpecies", "Cu = Cu^2 +  + 2e-", "Cu=Cu{2+}+2e"},
                    ReadCase{"Permanganate",
                             "MnO4{-} + Fe{2 + } + H{ + } = Mn{2 + } + Fe{3 + } + H2O",
                             "MnO4{-}+5Fe{2+}+8H{+}=Mn{2+}+5Fe{3+}+4H2O"},
                    // Typed with spaces of its own.
                    ReadCase{"SpacesTyped", "OH{ - } + H{ +1 } = H2O", "OH{-}+H{+}=H2O"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a textbook prints around its formulas: each form is read to the species of its plain form,
// and its marks, conditions and heat never reach a formula nor the balance.
INSTANTIATE_TEST_SUITE_P(TextbookArrows, ReadsAsTyped,
                         testing::Values(
                             // Read before as an unclear charge on "O2-".
                             ReadCase{"TwoDashes", "H2+O2-->H2O", "2H2+O2=2H2O"},
                             ReadCase{"TwoDashesSpaced", "H2 + O2 --> H2O", "2H2+O2=2H2O"},
                             ReadCase{"EmDashArrowTight", "H2+O2—>H2O", "2H2+O2=2H2O"},
                             ReadCase{"LongArrowTight", "H2+O2⟶H2O", "2H2+O2=2H2O"},
                             ReadCase{"ArrowTight", "H2+O2→H2O", "2H2+O2=2H2O"},
                             ReadCase{"TwoArrowsTight", "N2+H2⇄NH3", "N2+3H2=2NH3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The four hydrate cases use four different dot characters. The number after the dot counts the
// whole water group, so it is printed as "(H2O)10" inside one species on the left and comes back
// as the coefficient 10 on the right. The last two cases put a dash and a minus sign where "-" is
// expected in a charge.
INSTANTIATE_TEST_SUITE_P(
    TextbookDotsAndDashes, ReadsAsTyped,
    testing::Values(
        ReadCase{"DotOperatorHydrate", "Na2CO3⋅10H2O = Na2CO3 + H2O", "Na2CO3(H2O)10=Na2CO3+10H2O"},
        ReadCase{"BulletHydrate", "Na2CO3•10H2O = Na2CO3 + H2O", "Na2CO3(H2O)10=Na2CO3+10H2O"},
        ReadCase{"BulletOperatorHydrate", "Na2CO3∙10H2O = Na2CO3 + H2O",
                 "Na2CO3(H2O)10=Na2CO3+10H2O"},
        ReadCase{"MiddleDotHydrate", "Na2CO3·10H2O = Na2CO3 + H2O", "Na2CO3(H2O)10=Na2CO3+10H2O"},
        ReadCase{"EnDashAfterCaret", "Ba{2+} + SO4^2– = BaSO4", "Ba{2+}+SO4{2-}=BaSO4"},
        ReadCase{"MinusSignInBraces", "Ba{2+} + SO4{2−} = BaSO4", "Ba{2+}+SO4{2-}=BaSO4"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bracket after a formula may be a mark or a group of atoms, and only its content tells them
// apart: "(р-р)" is dropped while "(OH)3" and "[Al(OH)4]" stay in the formula. A mark may also
// follow a space, and there the space must not be taken for a missing "+", as it is between two
// formulas.
INSTANTIATE_TEST_SUITE_P(
    TextbookMarks, ReadsAsTyped,
    testing::Values(
        ReadCase{"Concentrated", "Cu + H2SO4(конц.) = CuSO4 + SO2 + H2O",
                 "Cu+2H2SO4=CuSO4+SO2+2H2O"},
        ReadCase{"ConcentratedNoDot", "Cu + H2SO4(конц) = CuSO4 + SO2 + H2O",
                 "Cu+2H2SO4=CuSO4+SO2+2H2O"},
        ReadCase{"ConcentratedAfterASpace", "Cu + H2SO4 (конц.) = CuSO4 + SO2 + H2O",
                 "Cu+2H2SO4=CuSO4+SO2+2H2O"},
        ReadCase{"Dilute", "Zn + H2SO4(разб.) = ZnSO4 + H2", "Zn+H2SO4=ZnSO4+H2"},
        ReadCase{"Solution", "NaOH (р-р) + HCl (р-р) = NaCl + H2O", "NaOH+HCl=NaCl+H2O"},
        ReadCase{"SolidGasLiquid", "CaCO3(тв.) = CaO(тв) + CO2(г)", "CaCO3=CaO+CO2"},
        ReadCase{"Liquid", "H2(г) + O2(г) = H2O(ж)", "2H2+O2=2H2O"},
        ReadCase{"ExcessAndShortage", "NaOH(изб.) + CO2(недост.) = Na2CO3 + H2O",
                 "2NaOH+CO2=Na2CO3+H2O"},
        ReadCase{"MarkThenArrow", "Al + NaOH(р-р)+H2O→Na[Al(OH)4] + H2↑",
                 "2Al+2NaOH+6H2O=2Na(Al(OH)4)+3H2"},
        ReadCase{"StateAfterASpace", "Fe(OH)3 (s) = Fe2O3 (s) + H2O (l)", "2Fe(OH)3=Fe2O3+3H2O"},
        ReadCase{"AqueousAfterASpace", "H2SO4 (aq) + NaOH (aq) = Na2SO4 (aq) + H2O (l)",
                 "H2SO4+2NaOH=Na2SO4+2H2O"}),
    [](const auto& info) { return std::string(info.param.name); });

// A condition may stand between two equals signs, in brackets, or bare beside the arrow. "=t°="
// must count as one separator, although a second arrow normally makes a reaction unreadable. A
// substance named within a condition, such as V2O5 or Pt, must not join the species: 2SO2+O2=2SO3
// has no vanadium in it.
INSTANTIATE_TEST_SUITE_P(
    TextbookConditions, ReadsAsTyped,
    testing::Values(ReadCase{"HeatOverEquals", "CaCO3 =t°= CaO + CO2", "CaCO3=CaO+CO2"},
                    ReadCase{"HeatInBracketsOverEquals", "CaCO3 =(t)= CaO + CO2", "CaCO3=CaO+CO2"},
                    ReadCase{"HeatInBracketsAfterArrow", "CaCO3 →(t°) CaO + CO2", "CaCO3=CaO+CO2"},
                    ReadCase{"HeatBeforeArrow", "CaCO3 t°→ CaO + CO2", "CaCO3=CaO+CO2"},
                    ReadCase{"HeatAfterArrow", "CaCO3 → t° CaO + CO2", "CaCO3=CaO+CO2"},
                    ReadCase{"Catalyst", "KClO3 =кат.= KCl + O2", "2KClO3=2KCl+3O2"},
                    ReadCase{"Light", "H2 + Cl2 =hν= HCl", "H2+Cl2=2HCl"},
                    ReadCase{"Electrolysis", "H2O эл. ток → H2 + O2", "2H2O=2H2+O2"},
                    ReadCase{"NamedCatalyst", "SO2 + O2 (кат. V2O5) = SO3", "2SO2+O2=2SO3"},
                    ReadCase{"NamedCatalystOnArrow", "NH3 + O2 →(кат. Pt) NO + H2O",
                             "4NH3+5O2=4NO+6H2O"},
                    ReadCase{"SeveralInBrackets", "N2 + H2 ⇄(t°, кат.) NH3", "N2+3H2=2NH3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A heat term follows a sign just as a species does, so "Q" or the unit has to set it apart; a
// bare "+ 572" is refused further down. The comma has two roles here: it opens the enthalpy note
// after "H2O" and is the decimal sign in "180,6". Heat is accepted on the left side as well.
INSTANTIATE_TEST_SUITE_P(
    Thermochemistry, ReadsAsTyped,
    testing::Values(
        ReadCase{"PlusQ", "H2 + O2 = H2O + Q", "2H2+O2=2H2O"},
        ReadCase{"MinusQ", "N2 + O2 = NO − Q", "N2+O2=2NO"},
        ReadCase{"Kilojoules", "2H2 + O2 = 2H2O + 572 кДж", "2H2+O2=2H2O"},
        ReadCase{"KilojoulesTight", "2H2+O2=2H2O+572кДж", "2H2+O2=2H2O"},
        ReadCase{"MinusKilojoules", "N2 + O2 = 2NO − 180,6 кДж", "N2+O2=2NO"},
        ReadCase{"LatinUnit", "2H2 + O2 = 2H2O + 571.6 kJ", "2H2+O2=2H2O"},
        ReadCase{"Enthalpy", "H2 + O2 = H2O, ΔH = −286 кДж", "2H2+O2=2H2O"},
        ReadCase{"EnthalpyPerMole", "H2 + O2 = H2O; ΔH° = -286 кДж/моль", "2H2+O2=2H2O"},
        ReadCase{"HeatOnTheLeft", "N2 + O2 − Q = NO", "N2+O2=2NO"},
        ReadCase{"AllAtOnce", "CaCO3(тв.) =t°= CaO(тв.) + CO2↑ − 178 кДж", "CaCO3=CaO+CO2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Coefficients a student typed, whole, fractional or decimal: read, and the answer is the
// smallest whole balance.
INSTANTIATE_TEST_SUITE_P(TypedCoefficients, ReadsAsTyped,
                         testing::Values(ReadCase{"Whole", "2H2 + O2 = 2H2O", "2H2+O2=2H2O"},
                                         ReadCase{"Fraction", "H2+1/2O2=H2O", "2H2+O2=2H2O"},
                                         ReadCase{"Decimal", "H2 + 0.5O2 = H2O", "2H2+O2=2H2O"},
                                         ReadCase{"DecimalComma", "H2 + 0,5 O2 = H2O",
                                                  "2H2+O2=2H2O"},
                                         ReadCase{"WrongOnes", "3H2 + 7O2 = 5H2O", "2H2+O2=2H2O"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls the reader without the balancer, so the text need not be a reaction that makes chemical
// sense. It only has to carry different coefficients: none, a fraction, a decimal with a comma,
// and a number before the electron.
TEST(TypedCoefficients, KeptAsTypedOnEachSpecies) {
    const auto read = ReadReaction("H2 + 1/2O2 = H2O + 0,5 O2 + 2e");
    ASSERT_TRUE(std::holds_alternative<Reaction>(read)) << std::get<Refusal>(read).reason;
    std::vector<std::string> coefficients;
    for (const Species& species : std::get<Reaction>(read).species) {
        // The coefficient is text, not a number: "0,5" keeps its comma and "1/2" stays a fraction,
        // and a species typed without one has an empty string rather than "1".
        coefficients.push_back(species.coefficient);
    }
    EXPECT_EQ(coefficients, (std::vector<std::string>{"", "1/2", "", "0,5", "2"}));
}

// What the reader keeps beside the species, as typed, for the answer to show.
struct KeptCase {
    const char* name;
    std::string typed;
    // In the order they were typed, before the arrow first. Brackets stay when they were typed, so
    // "t°" and "(t°)" are different entries.
    std::vector<std::string> conditions;
    // One string with its leading sign or comma, spaces removed and the minus sign turned into
    // "-": "− 286 кДж" after "ΔH =" ends as "-286кДж". Empty when no heat was typed.
    std::string heat;
};

// These cases stop at the reader. Conditions and heat do not show in the printed equation, so the
// balance tests above could not tell whether they were kept or lost.
class KeptBesideTheSpecies : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptBesideTheSpecies, ConditionsAndHeat) {
    const auto read = ReadReaction(GetParam().typed);
    ASSERT_TRUE(std::holds_alternative<Reaction>(read)) << std::get<Refusal>(read).reason;
    const Reaction& reaction = std::get<Reaction>(read);
    EXPECT_EQ(reaction.conditions, GetParam().conditions);
    EXPECT_EQ(reaction.heat, GetParam().heat);
    for (const Species& species : reaction.species) {
        // find_first_of compares single bytes, and in UTF-8 "к", "т" and "°" take two each, so
        // this also catches other Cyrillic letters that share a lead byte. Round brackets are in
        // the set too, so a case added here must use formulas without groups: "Fe(OH)3" would fail
        // although it was read correctly.
        EXPECT_EQ(species.written.find_first_of("()кт°"), std::string::npos) << species.written;
    }
}

// "BeforeAndAfter" gives two separate entries, one bare and one in brackets, instead of a joined
// text. "Both" fills the two fields from one line: the bracket behind the arrow goes to the
// conditions and the closing "− Q" to the heat.
INSTANTIATE_TEST_SUITE_P(
    Textbook, KeptBesideTheSpecies,
    testing::Values(
        KeptCase{"OverEquals", "CaCO3 =t°= CaO + CO2", {"t°"}, ""},
        KeptCase{"BeforeAndAfter", "H2O эл. ток → (кат. Pt) H2 + O2", {"эл. ток", "(кат. Pt)"}, ""},
        KeptCase{"Heat", "2H2 + O2 = 2H2O + 572 кДж", {}, "+572кДж"},
        KeptCase{"Enthalpy", "H2 + O2 = H2O, ΔH = −286 кДж", {}, ",ΔH=-286кДж"},
        KeptCase{"Both", "CaCO3 →(t°) CaO + CO2 − Q", {"(t°)"}, "-Q"}),
    [](const auto& info) { return std::string(info.param.name); });

// The marks after each formula, kept for showing beside it, white space left out.
TEST(KeptBesideTheSpecies, Marks) {
    // One entry per species, empty where no mark was typed, so each position in the expected list
    // names its species: the second is H2SO4 and the last is water. The number in "2H2SO4" and
    // "2H2O" belongs to the coefficient and must not reach the marks.
    const auto read = ReadReaction("Cu + 2H2SO4 (конц.) = CuSO4(р-р) + SO2↑ + 2H2O (ж)");
    ASSERT_TRUE(std::holds_alternative<Reaction>(read)) << std::get<Refusal>(read).reason;
    std::vector<std::string> marks;
    for (const Species& species : std::get<Reaction>(read).species) marks.push_back(species.marks);
    EXPECT_EQ(marks, (std::vector<std::string>{"", "(конц.)", "(р-р)", "↑", "(ж)"}));
    // Two marks on one formula are joined without the space between them, giving "(aq)↓". The
    // species are numbered across both sides, so index 2 is FeCl3, after Fe(OH)3 and HCl. The
    // "(OH)" of the first formula must not be collected as a mark.
    const auto phases = ReadReaction("Fe(OH)3 (s) + 3HCl(aq) = FeCl3 (aq) ↓ + 3H2O");
    ASSERT_TRUE(std::holds_alternative<Reaction>(phases));
    EXPECT_EQ(std::get<Reaction>(phases).species[0].marks, "(s)");
    EXPECT_EQ(std::get<Reaction>(phases).species[2].marks, "(aq)↓");
}

// A space separates species only where a new one can begin. "(NH4)2SO4" after a space starts a
// species, while "(g)" in the same place is a mark of the one before it. A number after such a
// space is a coefficient: "CH4 2O2" is CH4+2O2.
INSTANTIATE_TEST_SUITE_P(
    SpaceForPlus, ReadsAsTyped,
    testing::Values(
        // A "+" left unencoded in a query arrives as a space.
        ReadCase{"TwoFormulas", "H2 O2=H2O", "2H2+O2=2H2O"},
        ReadCase{"WithCoefficients", "CH4 2O2=CO2 2H2O", "CH4+2O2=CO2+2H2O"},
        ReadCase{"Electron", "Fe{3+} e=Fe{2+}", "Fe{3+}+e=Fe{2+}"},
        ReadCase{"Group", "Zn (NH4)2SO4=ZnSO4 NH3 H2", "Zn+(NH4)2SO4=ZnSO4+2NH3+H2"},
        ReadCase{"PhasesAfterASpace", "H2 (g) + O2 (g) = H2O (l)", "2H2+O2=2H2O"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dash has two meanings that depend on its place: inside braces it is the minus of a charge,
// and before ">" it is part of one arrow. With the dots, the typed 5 multiplies the water inside
// the salt, so the left side stays a single species.
INSTANTIATE_TEST_SUITE_P(
    DashesAndDots, ReadsAsTyped,
    testing::Values(
        // Word processors make "-" a dash; Windows-1251 holds the en and em dashes.
        ReadCase{"EnDash", "OH{–} + H{+} = H2O", "OH{-}+H{+}=H2O"},
        ReadCase{"EmDashArrow", "H2 + O2 —> H2O", "2H2+O2=2H2O"},
        ReadCase{"BulletOperator", "CuSO4∙5H2O = CuSO4 + H2O", "CuSO4(H2O)5=CuSO4+5H2O"},
        ReadCase{"DotOperator", "CuSO4⋅5H2O = CuSO4 + H2O", "CuSO4(H2O)5=CuSO4+5H2O"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text that must be refused and what the refusal has to say. The hint is compared in every case,
// so an empty one demands that no hint is given, whereas an empty corrected text or a position of
// 0 only skips its check.
struct RefusedCase {
    const char* name;
    std::string typed;
    // The name RefusalCode gives for the refusal's kind. It is compared as text, apart from the
    // wording of the reason, which must merely not be empty.
    std::string code;
    std::string hint;       // "" when no hint is due
    std::string corrected;  // checked when not ""
    // Counts characters from 1, not bytes. In "N2 + O2 − Q = NO − Q" the second minus sign is
    // character 18, although the first one alone takes three bytes in UTF-8.
    std::size_t position;   // 0: not checked
};

class RefusedAsTyped : public testing::TestWithParam<RefusedCase> {};

// Checks kind and hint first, then the optional fields. Where a corrected text is given it goes
// back through BalanceTyped, so the test fails if the suggestion matches the expected string but
// is itself refused.
TEST_P(RefusedAsTyped, SaysWhyWithTheHint) {
    const RefusedCase& c = GetParam();
    const auto answer = BalanceTyped(c.typed);
    ASSERT_TRUE(std::holds_alternative<Refusal>(answer)) << c.typed;
    const Refusal& refusal = std::get<Refusal>(answer);
    EXPECT_EQ(RefusalCode(refusal.kind), c.code) << refusal.reason;
    EXPECT_EQ(refusal.hint, c.hint) << refusal.reason;
    if (!c.corrected.empty()) {
        EXPECT_EQ(refusal.corrected, c.corrected);
        // A hint found by balancing must balance.
        EXPECT_TRUE(std::holds_alternative<TypedBalance>(BalanceTyped(refusal.corrected)));
    }
    // The skip is for refusals that concern the reaction as a whole, such as a missing arrow, and
    // for cases that leave the position open.
    if (c.position != 0) {
        EXPECT_EQ(refusal.position, c.position) << refusal.reason;
    }
    EXPECT_FALSE(refusal.reason.empty());
}

// "H20" can be read, as twenty hydrogen atoms, so it fails only when balanced: oxygen is then
// missing on the right. "C02" already fails in reading, hence the different code and a position.
// Unclear charges are hinted together, "Fe{3+}, Fe{2+}", with the position at the first one's
// sign. "Fe{3+} = Fe{2+}" has matching iron, but equal coefficients leave a charge of 3 against 2.
INSTANTIATE_TEST_SUITE_P(
    Slips, RefusedAsTyped,
    testing::Values(
        // A count never begins with 0: C02 would otherwise read as C2 and balance wrongly.
        RefusedCase{"ZeroForOInACount", "CH4+O2=C02+H2O", "leading-zero", "CO2", "CH4+O2=CO2+H2O",
                    9},
        RefusedCase{"ZeroForOAfterADigit", "H2+O2=H20", "cannot-take-part", "H2O", "H2+O2=H2O", 0},
        // "HO+O2=H2O" does not balance: no hint is better than a wrong one.
        RefusedCase{"ZeroAlone", "H0+O2=H2O", "zero-count", "", "", 2},
        RefusedCase{"SmallLetters", "h2o = h2 + o2", "small-letter", "H2O", "", 1},
        RefusedCase{"SmallLettersInside", "NaOH + hcl = NaCl + H2O", "small-letter", "HCl", "", 8},
        RefusedCase{"CapitalForSmall", "NaCL = Na + Cl2", "unknown-symbol", "NaCl",
                    "NaCl = Na + Cl2", 4},
        RefusedCase{"BothCapitals", "MG + O2 = MgO", "unknown-symbol", "Mg", "", 1},
        RefusedCase{"UnknownSymbol", "H2+O2=H2Q", "unknown-symbol", "", "", 9},
        RefusedCase{"UnclearCharge", "Fe3+ + e = Fe2+", "unclear-charge", "Fe{3+}, Fe{2+}",
                    "Fe{3+} + e = Fe{2+}", 4},
        RefusedCase{"UnclearMinus", "OH- + H{+} = H2O", "unclear-charge", "OH{-}",
                    "OH{-} + H{+} = H2O", 3},
        RefusedCase{"ChargeNotConserved", "Fe{3+} = Fe{2+}", "charge-unbalanced", "", "", 0},
        RefusedCase{"NoArrow", "H2 + O2", "no-arrow", "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The position shows where reading stopped making sense: at the opening bracket when a mark or
// condition is unclosed, and at the character after the slash when a fraction lacks a usable
// denominator. Brackets left open have two codes: after a formula it is an unknown phase, while
// one that opens with a condition word is unreadable.
INSTANTIATE_TEST_SUITE_P(
    MalformedTextbookForms, RefusedAsTyped,
    testing::Values(
        // A mark that is none of a textbook's is refused where it opens.
        RefusedCase{"UnknownMark", "Cu + H2SO4(крепк.) = CuSO4 + SO2 + H2O", "unknown-phase", "",
                    "", 11},
        RefusedCase{"UnclosedMark", "Cu + H2SO4(конц. = CuSO4 + SO2 + H2O", "unknown-phase", "", "",
                    11},
        RefusedCase{"UnclosedCondition", "SO2 + O2 (кат. V2O5 = SO3", "unreadable", "", "", 10},
        RefusedCase{"ConditionAtTheEnd", "CaCO3 = CaO + CO2 t°", "unreadable", "", "", 19},
        RefusedCase{"HeatWithoutUnit", "H2 + O2 = H2O + 572", "unreadable", "", "", 0},
        RefusedCase{"CoefficientWithoutDenominator", "H2 + 1/O2 = H2O", "unreadable", "", "", 8},
        RefusedCase{"CoefficientOverZero", "H2 + 1/0O2 = H2O", "unreadable", "", "", 8},
        RefusedCase{"HeatTwice", "N2 + O2 − Q = NO − Q", "unreadable", "", "", 18}),
    [](const auto& info) { return std::string(info.param.name); });

// What a refusal shows of the typed text holds no control that could turn it around: a
// right-to-left override or an isolate shows as U+FFFD, in the reason, the species and the hint.
TEST(RefusalText, NeverEchoesBidirectionalControls) {
    // The word override is reserved only in a member function's declaration, so it may name a
    // variable here.
    const std::string override = "\xE2\x80\xAE";  // U+202E
    const std::string isolate = "\xE2\x81\xA7";   // U+2067
    const std::string replaced = "\xEF\xBF\xBD";
    // The control stands inside a formula, in front of one, behind a count and among small
    // letters. Each element is a std::string through its concatenation, which lets the braced list
    // have one type; a bare literal added beside them would not compile.
    for (const std::string& typed : {"H2+O2=H2" + override + "O", "H2+O2=" + isolate + "H20",
                                     "C1" + override + "=C", "h2" + override + "o=H2+O2"}) {
        const auto answer = BalanceTyped(typed);
        ASSERT_TRUE(std::holds_alternative<Refusal>(answer)) << typed;
        const Refusal& refusal = std::get<Refusal>(answer);
        // Pointers let one loop look at the four fields without copying them. A field the refusal
        // leaves empty passes both checks, so the expectation after the loop is what proves that
        // the replaced text was shown at all.
        for (const std::string* text :
             {&refusal.reason, &refusal.species, &refusal.hint, &refusal.corrected}) {
            EXPECT_EQ(text->find(override), std::string::npos) << *text;
            EXPECT_EQ(text->find(isolate), std::string::npos) << *text;
        }
        // Shown, as U+FFFD, where the refusal names it.
        EXPECT_NE((refusal.reason + refusal.species + refusal.hint).find(replaced),
                  std::string::npos)
            << refusal.reason;
    }
}

// A charge without braces: its digits are read as the charge only where the reaction balances
// that way, and no hint is offered where no reading balances.
INSTANTIATE_TEST_SUITE_P(
    SloppyIons, RefusedAsTyped,
    testing::Values(
        RefusedCase{"PermanganateHalf", "MnO4-+H++e=Mn2++H2O", "unclear-charge",
                    "MnO4{-}, H{+}, Mn{2+}", "MnO4{-}+H{+}+e=Mn{2+}+H2O", 5},
        RefusedCase{"Sulphate", "SO42-+Ba2+=BaSO4", "unclear-charge", "SO4{2-}, Ba{2+}",
                    "SO4{2-}+Ba{2+}=BaSO4", 5},
        RefusedCase{"Phosphate", "Ca2+ + PO43- = Ca3(PO4)2", "unclear-charge", "Ca{2+}, PO4{3-}",
                    "Ca{2+} + PO4{3-} = Ca3(PO4)2", 4},
        RefusedCase{"Ammonium", "NH4+ + OH- = NH3 + H2O", "unclear-charge", "NH4{+}, OH{-}",
                    "NH4{+} + OH{-} = NH3 + H2O", 4},
        // Cu2{+} + e = 2Cu balances too: the digit as the charge comes first.
        RefusedCase{"CopperBothWays", "Cu2+ + 2e = Cu", "unclear-charge", "Cu{2+}",
                    "Cu{2+} + 2e = Cu", 4},
        // As the tool's request sends it, a space on each side of every "+".
        RefusedCase{"ThroughTheTool", "MnO4- + H +  + e = Mn2 +  + H2O", "unclear-charge",
                    "MnO4{-}, H{+}, Mn{2+}", "MnO4{-} + H{+}  + e = Mn{2+}  + H2O", 5},
        // No reading balances (no electron takes the charge): no hint.
        RefusedCase{"NoReadingBalances", "Fe3+ = Fe2+", "unclear-charge", "", "", 4},
        RefusedCase{"NoReadingBalancesEither", "SO42- + H2O = H2SO4", "unclear-charge", "", "", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The 4 in "MnO4-" could be taken for the charge, giving "MnO{4-}". The reason must not propose
// that; only the hint names a reading, and it is one that balances: MnO4{-} with 8H{+} and 5e
// makes +2, as Mn{2+} has. The ions already in braces are not part of the hint.
TEST(UnclearCharge, ReasonSuggestsNoReadingOfItsDigits) {
    const auto answer = BalanceTyped("MnO4- + H{+} + e = Mn{2+} + H2O");
    ASSERT_TRUE(std::holds_alternative<Refusal>(answer));
    const Refusal& refusal = std::get<Refusal>(answer);
    // The species is shown as typed, without braces.
    EXPECT_EQ(refusal.species, "MnO4-");
    EXPECT_EQ(refusal.reason.find("MnO{4-}"), std::string::npos) << refusal.reason;
    EXPECT_EQ(refusal.hint, "MnO4{-}");
}

// Atoms alone would allow Fe{3+}+2Cl{-}=FeCl2, but that leaves +1 on the left against 0, so no
// balance exists. The refusal names the two charged species, joined by the Russian "и", and leaves
// out the neutral FeCl2.
TEST(ChargeRefusal, NamesTheChargedSpecies) {
    const auto answer = BalanceTyped("Fe{3+} + Cl{-} = FeCl2");
    ASSERT_TRUE(std::holds_alternative<Refusal>(answer));
    EXPECT_EQ(std::get<Refusal>(answer).species, "Fe{3+} и Cl{-}");
}

// Atoms and charge of each side under `coefficients`, counted apart from the solver.
std::map<int, mpz_class> Conserved(const Reaction& reaction,
                                   const std::vector<mpz_class>& coefficients) {
    // Keyed by element number, with the charge under 0. That key is free because a unit whose
    // element is 0 is a group and is never counted under its own number.
    std::map<int, mpz_class> total;
    // A named std::function, because the lambda calls itself for groups within groups and a lambda
    // has no name of its own to call. It captures by reference, so nested calls add to the same
    // total.
    std::function<void(const std::vector<Part>&, const mpz_class&)> add =
        [&](const std::vector<Part>& parts, const mpz_class& times) {
            for (const Part& part : parts) {
                for (const Unit& unit : part.units) {
                    // The counts multiply on the way down. With part counts of 1, a group of count
                    // 3 under coefficient 2 passes on 6, and a unit of count 4 inside it then adds
                    // 24.
                    const mpz_class n = times * part.count * unit.count;
                    if (unit.element == 0) {
                        add(unit.group, n);
                    } else {
                        total[unit.element] += n;
                    }
                }
            }
        };
    // Coefficient j belongs to species j, so both lists need the same order and the coefficients
    // must be at least as many. The caller asserts equal sizes before it calls.
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& s = reaction.species[j];
        // Right-side coefficients count as negative, so the sums are left minus right. The
        // explicit mpz_class turns the negation, which GMP's C++ interface gives as an expression
        // object, into the same type as the other branch.
        const mpz_class c = s.side == Side::kLeft ? coefficients[j] : mpz_class(-coefficients[j]);
        add(s.formula, c);
        total[0] += c * s.charge;
    }
    // Entries that cancelled are removed, so an empty map means atoms and charge are all
    // conserved, and anything left names what is not.
    std::erase_if(total, [](const auto& entry) { return entry.second == 0; });
    return total;
}

TEST(SeveralWays, SaysHowManyAndGivesAnotherBalance) {
    struct Case {
        std::string typed;
        // How many independent balances there are: species less independent rows of elements and
        // charge. Iron with its two oxides has 4 species and 2 elements, so 2; the long oxide case
        // has 10 species and 4 elements, so 6; the permanganate case has 6 species and 3 elements
        // plus charge, so 2.
        std::size_t ways;
    };
    for (const Case& c :
         {Case{"Fe + O2 = FeO + Fe2O3", 2}, Case{"O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3", 6},
          Case{"H2O2 = H2O + O2 + H2", 2}, Case{"MnO4{-} + H2O2 + H{+} = Mn{2+} + O2 + H2O", 2}}) {
        // The second balance is requested through OtherWays::kFind; the tests that only compare
        // the main balance leave this argument out.
        const auto answer = BalanceTyped(c.typed, OtherWays::kFind);
        ASSERT_TRUE(std::holds_alternative<TypedBalance>(answer)) << c.typed;
        const Reaction& reaction = std::get<TypedBalance>(answer).reaction;
        const Balanced& balanced = std::get<TypedBalance>(answer).balanced;
        EXPECT_EQ(balanced.ways, c.ways) << c.typed;
        const std::vector<mpz_class>& other = balanced.other_way;
        // Must stop the test on a mismatch, since Conserved and the loop below index both lists by
        // the same j.
        ASSERT_EQ(other.size(), balanced.coefficients.size()) << c.typed;
        EXPECT_TRUE(Conserved(reaction, other).empty()) << PlainEquation(reaction, other);
        // Stays true only while the other balance is proportional to the main one. Cross
        // multiplication compares the ratios without division: for Fe, O2, FeO and Fe2O3,
        // (3,2,1,1) and (5,3,3,1) differ at O2, where 3·3=9 is not 5·2=10, while (6,4,2,2) would
        // pass at every place and be the same balance doubled.
        bool multiple = true;
        for (std::size_t j = 0; j < other.size(); ++j) {
            // A coefficient of 0 would drop a species from the reaction, so each must be 1 or
            // more.
            EXPECT_GE(other[j], 1) << PlainEquation(reaction, other);
            multiple = multiple &&
                       other[j] * balanced.coefficients[0] == other[0] * balanced.coefficients[j];
        }
        EXPECT_FALSE(multiple) << PlainEquation(reaction, other) << " is the same balance";
    }
}

// Six species against Mn, O, Fe, H and charge leave 6-5=1 way. The other balance is asked for all
// the same, and its list must come back empty, so code that shows it has to check for that before
// indexing.
TEST(SeveralWays, NoteIsAbsentWithOneWay) {
    const auto answer =
        BalanceTyped("MnO4{-} + Fe{2+} + H{+} = Mn{2+} + Fe{3+} + H2O", OtherWays::kFind);
    ASSERT_TRUE(std::holds_alternative<TypedBalance>(answer));
    EXPECT_EQ(std::get<TypedBalance>(answer).balanced.ways, 1u);
    EXPECT_TRUE(std::get<TypedBalance>(answer).balanced.other_way.empty());
}

}  // namespace
}  // namespace zentavir::balancer
