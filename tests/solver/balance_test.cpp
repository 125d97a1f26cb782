#include "balancer/solver/balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <variant>

#include "balancer/balance_outcome.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/reaction_from_query.h"
#include "balancer/reduce_reaction.h"
#include "balancer/solver/lattice_search.h"
#include "balancer/typed_balance.h"
#include "pages/answer_page.h"
#include "tests/reactions/reactions_table.h"
#include "tests/solver/synthetic_reactions.h"

namespace zentavir::balancer {
namespace {

// The balanced equation in the tool's notation, or "Fail: reason".
std::string Outcome(std::string_view text, const SearchLimits& limits = {}) {
    auto reaction = ReadReaction(text);
    if (auto* refusal = std::get_if<Refusal>(&reaction)) return "Fail: " + refusal->reason;
    const auto balanced = Balance(std::get<Reaction>(reaction), limits);
    if (auto* refusal = std::get_if<Refusal>(&balanced)) return "Fail: " + refusal->reason;
    return PlainEquation(std::get<Reaction>(reaction), std::get<Balanced>(balanced));
}

// The same for the reaction reduced to what changes first, as the balancer's door answers it
// (the table of checked reactions holds the answers people get).
std::string ReducedOutcome(std::string_view text) {
    auto reaction = ReadReaction(text);
    if (auto* refusal = std::get_if<Refusal>(&reaction)) return "Fail: " + refusal->reason;
    Reaction& reduced = std::get<Reaction>(reaction);
    const Reduced what = ReduceReaction(reduced);
    if (const auto nothing = NothingLeft(reduced, what)) return "Fail: " + nothing->reason;
    const auto balanced = Balance(reduced);
    if (auto* refusal = std::get_if<Refusal>(&balanced)) return "Fail: " + refusal->reason;
    return PlainEquation(reduced, std::get<Balanced>(balanced));
}

TEST(ReactionTable, IsThere) { EXPECT_GT(ReactionRows().size(), 50u) << ZENTAVIR_REACTIONS_TSV; }

class ReactionTableTest : public testing::TestWithParam<ReactionRow> {};

TEST_P(ReactionTableTest, BalancesAsChecked) {
    const ReactionRow& row = GetParam();
    const std::string outcome = ReducedOutcome(row.reaction);
    if (row.expected != "Fail") {
        EXPECT_EQ(outcome, row.expected) << row.reaction;
        return;
    }
    // The reason must be the one the table gives.
    const std::string why =
        row.why == "only the zero solution" ? "только когда все коэффициенты равны 0"
        : row.why == "a species cannot take part" ? "участвовать в этой реакции"
        : row.why == "a species would have to change sides" ? "пришлось бы перенести"
                                                            : row.why;
    EXPECT_TRUE(outcome.starts_with("Fail: ")) << row.reaction << " → " << outcome;
    EXPECT_NE(outcome.find(why), std::string::npos) << row.reaction << " → " << outcome;
}

INSTANTIATE_TEST_SUITE_P(Rows, ReactionTableTest, testing::ValuesIn(ReactionRows()),
                         [](const auto& info) { return RowName(info.param); });

struct TypedCase {
    const char* name;
    std::string typed;
    std::string outcome;  // the equation, or the start of "Fail: reason" that must match
};

class TypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedTest, ReadsAndBalancesOrRefusesWithReason) {
    const std::string outcome = Outcome(GetParam().typed);
    if (GetParam().outcome.starts_with("Fail: ")) {
        EXPECT_TRUE(outcome.starts_with(GetParam().outcome)) << outcome;
    } else {
        EXPECT_EQ(outcome, GetParam().outcome);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notation, TypedTest,
    testing::Values(
        // As the tool sends it: one space around each sign.
        TypedCase{"ToolSpacing", "H2 + O2 = H2O", "2H2+O2=2H2O"},
        TypedCase{"Arrows", "H2+O2->H2O", "2H2+O2=2H2O"},
        TypedCase{"DoubleArrow", "H2+O2<=>H2O", "2H2+O2=2H2O"},
        TypedCase{"ArrowAsTheToolSpacesIt", "H2 + O2 < = > H2O", "2H2+O2=2H2O"},
        TypedCase{"FatArrow", "H2+O2 = > H2O", "2H2+O2=2H2O"},
        TypedCase{"TwoWayArrow", "H2+O2<->H2O", "2H2+O2=2H2O"},
        TypedCase{"TabsAndSpaces", "\tH2 +\tO2 =  H2O ", "2H2+O2=2H2O"},
        // Typed coefficients are ignored, phases are left out of the answer.
        TypedCase{"CoefficientsIgnored", "7H2 + 3 O2 = 12H2O", "2H2+O2=2H2O"},
        TypedCase{"Phases", "H2(g)+O2(g)=H2O(l)", "2H2+O2=2H2O"},
        TypedCase{"AqueousPhase", "NaOH(aq)+HCl(aq)=NaCl(aq)+H2O(l)", "NaOH+HCl=NaCl+H2O"},
        TypedCase{"SquareAndCurlyGroups", "K3[Fe(CN)6]+KOH=K4{Fe(CN)6}+O2+H2O",
                  "4K3(Fe(CN)6)+4KOH=4K4(Fe(CN)6)+O2+2H2O"},
        TypedCase{"DotHydrate", "CuSO4.5H2O=CuSO4+H2O", "CuSO4(H2O)5=CuSO4+5H2O"},
        TypedCase{"MiddleDotHydrate", "CuSO4\u00b75H2O=CuSO4+H2O", "CuSO4(H2O)5=CuSO4+5H2O"},
        TypedCase{"HydrateInsideGroup", "(CuSO4*5H2O)2=CuSO4+H2O", "(CuSO4(H2O)5)2=2CuSO4+10H2O"},
        TypedCase{"CountOneLeftOut", "H2O1=H2+O2", "2H2O=2H2+O2"},
        TypedCase{"SameSpeciesBothSides", "H2O+H2=H2O+H2", "H2O+H2=H2O+H2"},
        // Past 64 bits: counts multiply through the groups.
        TypedCase{"CountsPast64Bits", "(((H1000000000)1000000000)1000000000)2=H2",
                  "(((H1000000000)1000000000)1000000000)2=1000000000000000000000000000H2"},
        TypedCase{"CoefficientsPast64Bits", "(((C999999937)999999929)999999893)O2+O2=CO2",
                  "(((C999999937)999999929)999999893)O2+999999759000018810999521388O2="
                  "999999759000018810999521389CO2"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Refusals, TypedTest,
    testing::Values(
        TypedCase{"Empty", "  ", "Fail: реакция не введена"},
        TypedCase{"NoArrow", "H2+O2", "Fail: между частями реакции нет «=» или стрелки"},
        TypedCase{"TwoArrows", "H2+O2=H2O=H2O2", "Fail: в реакции больше одного «=»"},
        TypedCase{"DoubledEquals", "H2+O2==H2O", "Fail: в реакции больше одного «=»"},
        TypedCase{"NothingOnTheLeft", "=H2O", "Fail: в левой части реакции ничего нет"},
        TypedCase{"NothingOnTheRight", "H2+O2 = ", "Fail: в правой части реакции ничего нет"},
        TypedCase{"UnknownSymbol", "Xx+O2=XxO", "Fail: «Xx» — не символ элемента (символ 1, «X»)"},
        TypedCase{"SmallLetters", "h2+o2=h2o",
                  "Fail: символы элементов начинаются с заглавной буквы (символ 1, «h»)"},
        TypedCase{"WhereInTheText", "H2+O2=H2Q", "Fail: «Q» — не символ элемента (символ 9, «Q»)"},
        // В reads as B, but д is no look-alike: the reason shows what was typed.
        TypedCase{"CyrillicCountsAsOneCharacter", "H2+O2=Вода",
                  "Fail: после B ожидался «+», стрелка или конец (символ 8, «о»)"},
        TypedCase{"UnclosedGroup", "(H2O=H2O",
                  "Fail: группа, открытая у символа 1, не закрыта (символ 5, «=»)"},
        TypedCase{"MismatchedBracket", "(H2O]=H2O",
                  "Fail: скобка не та, что закрывает «(», открытую у символа 1 (символ 5, «]»)"},
        TypedCase{"CountZero", "H0+O2=H2O", "Fail: число не может быть 0 (символ 2, «0»)"},
        TypedCase{"UnknownPhase", "H2O(x)=H2+O2",
                  "Fail: фаза обозначается только (s), (l), (g) или (aq) (символ 4, «(»)"},
        // A sign after a count could be a charge or the sign between species.
        TypedCase{"TrailingCharge", "Fe3+ + e = Fe2+", "Fail: заряд у «Fe3+» записан неясно"},
        TypedCase{"MinusCharge", "OH- + H = H2O", "Fail: заряд у «OH-» записан неясно"},
        TypedCase{"ChargeNotConserved", "Fe{3+}=Fe{2+}",
                  "Fail: атомы уравниваются, а заряды (Fe{3+} и Fe{2+}) — нет"},
        TypedCase{"ElectronAlone", "Cu = Cu + e", "Fail: атомы уравниваются, а заряды (e) — нет"},
        // Charges that balance only with a species moved: that species is named.
        TypedCase{"ElectronOnTheWrongSide", "Fe{3+} = Fe{2+} + e",
                  "Fail: e пришлось бы перенести в левую часть"},
        TypedCase{"IonOnTheWrongSide", "As2S3 + NO3{-} + H2O = H3AsO4 + SO4{2-} + NO + H{+}",
                  "Fail: H{+} пришлось бы перенести в левую часть"},
        // The three ways a reaction with readable formulas cannot balance, each naming names.
        TypedCase{"OnlyZero", "H2+CO=H2O", "Fail: уравнять нельзя: атомы сходятся, только"},
        TypedCase{"IdleSpecies", "H2+O2+Ar=H2O", "Fail: Ar не может участвовать"},
        TypedCase{"IdleSpeciesPlural", "H2+O2+Ar+He=H2O", "Fail: Ar и He не могут участвовать"},
        TypedCase{"WrongSide", "H2O+O2=H2", "Fail: O2 пришлось бы перенести в правую часть"},
        TypedCase{"WrongSideWithManyWays", "H2O+O2+O3=H2",
                  "Fail: O2 и O3 пришлось бы перенести в другую часть"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits against abuse, each just inside and just past its bound.
TEST(Limits, ReactionTextLength) {
    const std::string reaction = "H2+O2=H2O";
    EXPECT_EQ(Outcome(reaction + std::string(kMaxReactionBytes - reaction.size(), ' ')),
              "2H2+O2=2H2O");
    EXPECT_TRUE(Outcome(reaction + std::string(kMaxReactionBytes + 1 - reaction.size(), ' '))
                    .starts_with("Fail: реакция длиной 4097 байт; читается не больше 4096"));
}

// The most species the reader takes, all H2, balance in 249 ways: tens of milliseconds of search
// in an optimised build, ten times that under the sanitizers. These tests are about what the
// reader takes, so they give the search room; what the budget refuses is tested on its own.
const SearchLimits kTimeForTheMostSpecies{.max_time = std::chrono::seconds(30)};

// The tool writes a space on each side of every "+" and "=": the limit holds for what was typed.
TEST(Limits, ReactionTextLengthAsTyped) {
    std::string left = "H2";
    std::string sent = "H2";
    for (std::size_t i = 2; i < kMaxSpecies; ++i) {
        left += "+H2";
        sent += " + H2";
    }
    sent += " = H2";
    const std::size_t typed = left.size() + 3;  // with "=H2"
    const auto padded = [](const std::string& text, std::size_t extra) {
        return text + std::string(extra, ' ');
    };
    EXPECT_EQ(Outcome(padded(sent, kMaxReactionBytes - typed), kTimeForTheMostSpecies),
              left + "=" + std::to_string(kMaxSpecies - 1) + "H2");
    EXPECT_TRUE(Outcome(padded(sent, kMaxReactionBytes + 1 - typed))
                    .starts_with("Fail: реакция длиной 4097 байт"));
    // Spaces inside an arrow stand next to its "=" as well, and any number of them is free.
    EXPECT_EQ(Outcome(padded("H2 + O2 < = > H2O", kMaxReactionBytes - 13)), "2H2+O2=2H2O");
    EXPECT_EQ(Outcome("H2 +" + std::string(kMaxReactionBytes, ' ') + "O2=H2O"), "2H2+O2=2H2O");
    // Spaces anywhere else count.
    EXPECT_TRUE(Outcome("H2" + std::string(kMaxReactionBytes, ' ') + "O+O2=H2O")
                    .starts_with("Fail: реакция длиной 4106 байт"));
}

TEST(Limits, SpeciesCount) {
    std::string left = "H2";
    for (std::size_t i = 2; i < kMaxSpecies; ++i) left += "+H2";
    EXPECT_EQ(Outcome(left + "=H2", kTimeForTheMostSpecies),
              left + "=" + std::to_string(kMaxSpecies - 1) + "H2");
    EXPECT_EQ(Outcome(left + "+H2=H2"), "Fail: в реакции больше 250 веществ");
    // The bound on work is the budget, not the count: the most species, where the budget does
    // not allow their search, are refused with the budget named.
    EXPECT_EQ(Outcome(left + "=H2", SearchLimits{.max_time = std::chrono::milliseconds(0)}),
              "Fail: у этой реакции слишком много независимых способов уравнивания, чтобы найти "
              "наименьший: поиск вышел за предел процессорного времени (0 мс)");
}

TEST(Limits, Count) {
    EXPECT_EQ(Outcome("H1000000000=H2"), "H1000000000=500000000H2");
    EXPECT_TRUE(Outcome("H1000000001=H2").starts_with("Fail: число 1000000001… больше"));
}

TEST(Limits, Nesting) {
    const auto nested = [](int depth) {
        return std::string(depth, '(') + "H" + std::string(depth, ')') + "=H";
    };
    EXPECT_EQ(Outcome(nested(kMaxNesting)), nested(kMaxNesting));
    EXPECT_EQ(Outcome(nested(kMaxNesting + 1)), "Fail: группы вложены глубже 32 уровней");
}

TEST(Limits, SearchSteps) {
    const std::string many_ways = "O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3";
    const std::string balanced = "9O2+7Fe+2Al+3Cr=2FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3";
    EXPECT_EQ(Outcome(many_ways), balanced);
    // Past the walk's bounds, the exact search finds the same balance...
    EXPECT_EQ(Outcome(many_ways, SearchLimits{.max_steps = 3}), balanced);
    EXPECT_EQ(Outcome(many_ways, SearchLimits{.max_constraints = 2}), balanced);
    // ... and past its own bound too, the refusal says which bound it was.
    EXPECT_EQ(Outcome(many_ways, SearchLimits{.max_steps = 3, .max_branches = 2}),
              "Fail: у этой реакции слишком много независимых способов уравнивания, чтобы найти "
              "наименьший: поиск вышел за предел ветвей (2)");
}

TEST(Limits, SearchTime) {
    // Out of time before the first step: a reaction that needs the search is refused...
    const SearchLimits no_time{.max_time = std::chrono::milliseconds(0)};
    const std::string too_many_ways =
        "Fail: у этой реакции слишком много независимых способов уравнивания, чтобы найти "
        "наименьший: поиск вышел за предел процессорного времени (0 мс)";
    EXPECT_EQ(Outcome("O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3", no_time), too_many_ways);
    // ... and one that balances in one way only needs no search.
    EXPECT_EQ(Outcome("C2H6+O2=H2O+CO2", no_time), "2C2H6+7O2=6H2O+4CO2");
}

// The service counts what became of each reaction by the kind of its refusal.
TEST(BalanceOutcome, IsReadFromTheRefusal) {
    const std::string many_ways = "O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3";
    const SearchLimits ordinary;
    const SearchLimits two_branches{.max_steps = 3, .max_branches = 2};
    const SearchLimits no_time{.max_time = std::chrono::milliseconds(0)};
    struct Case {
        std::string reaction;
        SearchLimits limits;
        BalanceOutcome outcome;
    };
    const Case cases[] = {
        {"H2+O2=Xy", ordinary, BalanceOutcome::kUnreadable},
        {"", ordinary, BalanceOutcome::kUnreadable},
        {"H2=O2", ordinary, BalanceOutcome::kUnbalanceable},
        {"H2+O2+Ar=H2O", ordinary, BalanceOutcome::kUnbalanceable},
        {"Fe{3+}=Fe{2+}", ordinary, BalanceOutcome::kUnbalanceable},
        {"Fe{3+} = Fe{2+} + e", ordinary, BalanceOutcome::kUnbalanceable},
        {many_ways, two_branches, BalanceOutcome::kSearchLimit},
        {many_ways, no_time, BalanceOutcome::kSearchTime},
    };
    for (const Case& c : cases) {
        const auto outcome = BalanceText(c.reaction, c.limits);
        const auto* refusal = std::get_if<Refusal>(&outcome);
        ASSERT_NE(refusal, nullptr) << c.reaction;
        EXPECT_EQ(OutcomeOf(*refusal), c.outcome)
            << c.reaction << ": " << RefusalCode(refusal->kind) << ": " << refusal->reason;
    }
    // The tool's page tells its outcome, and is the same page with it or without.
    for (const auto& [reaction, expected] :
         {std::pair{"H2+O2=H2O", BalanceOutcome::kBalanced},
          std::pair{"H2+O2=Xy", BalanceOutcome::kUnreadable},
          std::pair{"H2=O2", BalanceOutcome::kUnbalanceable},
          std::pair{"Fe{3+}+e=Fe{2+}", BalanceOutcome::kNotShown}}) {
        BalanceOutcome outcome = BalanceOutcome::kSearchTime;
        EXPECT_EQ(AnswerPage(reaction, &outcome), AnswerPage(reaction)) << reaction;
        EXPECT_EQ(outcome, expected) << reaction;
    }
}

TEST(QueryText, BrowserUtf8AndToolWindows1251ReadAlike) {
    EXPECT_EQ(Outcome(ReactionFromQuery("CuSO4\xC2\xB7"
                                        "5H2O=CuSO4+H2O")),
              "CuSO4(H2O)5=CuSO4+5H2O");
    EXPECT_EQ(Outcome(ReactionFromQuery("CuSO4\xB7"
                                        "5H2O=CuSO4+H2O")),
              "CuSO4(H2O)5=CuSO4+5H2O");
    // The tool's field as it starts: "Введите реакцию сюда" without its spaces, in Windows-1251.
    // В reads as the look-alike B; в after it makes no symbol.
    EXPECT_EQ(Outcome(ReactionFromQuery("\xC2\xE2\xE5\xE4\xE8\xF2\xE5")),
              "Fail: после B ожидался «+», стрелка или конец (символ 2, «в»)");
}

}  // namespace
}  // namespace zentavir::balancer

namespace zentavir::balancer {
namespace {

// A reaction made of random formulas over a few elements, kept also as atom counts so that an
// exhaustive search can judge the answer without the engine's reader.
struct RandomReaction {
    std::string text;
    std::vector<std::vector<int>> atoms;  // per species, per element; products negated
};

RandomReaction MakeRandomReaction(std::mt19937& random) {
    static constexpr const char* kElements[] = {"H", "O", "C"};
    std::uniform_int_distribution<int> species_count(4, 6), element_count(1, 2), count(1, 3);
    RandomReaction r;
    const int n = species_count(random);
    const int left = std::uniform_int_distribution<int>(1, n - 1)(random);
    for (int j = 0; j < n; ++j) {
        if (j > 0) r.text += j == left ? "=" : "+";
        std::vector<int> atoms(std::size(kElements), 0);
        const int parts = element_count(random);
        for (int p = 0; p < parts; ++p) {
            const int e = std::uniform_int_distribution<int>(0, 2)(random);
            const int c = count(random);
            r.text += kElements[e];
            if (c > 1) r.text += std::to_string(c);
            atoms[e] += j < left ? c : -c;
        }
        r.atoms.push_back(atoms);
    }
    return r;
}

// The first balance in the order (sum, x1, x2, ...) with every coefficient >= 1 and sum at most
// `max_sum`, found by trying every composition of every sum.
std::optional<std::vector<int>> ExhaustiveSmallest(const RandomReaction& r, int max_sum) {
    const std::size_t n = r.atoms.size();
    std::vector<int> x(n);
    const auto balances = [&] {
        for (std::size_t e = 0; e < r.atoms[0].size(); ++e) {
            long sum = 0;
            for (std::size_t j = 0; j < n; ++j) sum += static_cast<long>(r.atoms[j][e]) * x[j];
            if (sum != 0) return false;
        }
        return true;
    };
    // Fills x[j..] with values summing to `rest`, smallest first.
    std::function<bool(std::size_t, int)> fill = [&](std::size_t j, int rest) {
        if (j + 1 == n) {
            x[j] = rest;
            return balances();
        }
        for (int v = 1; v <= rest - static_cast<int>(n - j - 1); ++v) {
            x[j] = v;
            if (fill(j + 1, rest - v)) return true;
        }
        return false;
    };
    for (int sum = static_cast<int>(n); sum <= max_sum; ++sum) {
        if (fill(0, sum)) return x;
    }
    return std::nullopt;
}

// Number of independent balances: species less the rank of the atom matrix.
std::size_t IndependentBalances(const RandomReaction& r) {
    std::vector<std::vector<double>> m(r.atoms.size());
    for (std::size_t j = 0; j < r.atoms.size(); ++j)
        m[j].assign(r.atoms[j].begin(), r.atoms[j].end());
    std::size_t rank = 0;
    for (std::size_t c = 0; c < m[0].size() && rank < m.size(); ++c) {
        std::size_t p = rank;
        while (p < m.size() && std::abs(m[p][c]) < 1e-9) ++p;
        if (p == m.size()) continue;
        std::swap(m[p], m[rank]);
        for (std::size_t i = rank + 1; i < m.size(); ++i) {
            const double f = m[i][c] / m[rank][c];
            for (std::size_t k = c; k < m[i].size(); ++k) m[i][k] -= f * m[rank][k];
        }
        ++rank;
    }
    return m.size() - rank;
}

TEST(SmallestBalance, MatchesExhaustiveSearchOnRandomReactions) {
    constexpr int kMaxSum = 20;
    std::mt19937 random(20240611);
    int balanced_many_ways = 0;
    for (int i = 0; i < 600; ++i) {
        const RandomReaction r = MakeRandomReaction(random);
        const auto expected = ExhaustiveSmallest(r, kMaxSum);
        const auto outcome = BalanceText(r.text);
        const auto* balanced = std::get_if<Balanced>(&outcome);
        if (expected) {
            ASSERT_NE(balanced, nullptr) << r.text << ": " << std::get<Refusal>(outcome).reason;
            std::vector<int> got;
            for (const mpz_class& c : balanced->coefficients)
                got.push_back(static_cast<int>(c.get_si()));
            EXPECT_EQ(got, *expected) << r.text;
            balanced_many_ways += IndependentBalances(r) >= 2;
        } else if (balanced != nullptr) {
            mpz_class sum = 0;
            for (const mpz_class& c : balanced->coefficients) sum += c;
            EXPECT_GT(sum, kMaxSum) << r.text << " has a smaller balance than the search found";
        }
    }
    // The generator must reach the integer search, not only reactions with one way.
    EXPECT_GE(balanced_many_ways, 40);
}

// The exact search, asked directly: small counts seldom reach it through Balance, which walks
// their few candidates instead.
std::optional<std::vector<int>> ExactSearch(const RandomReaction& r) {
    Matrix<mpz_class> m(r.atoms[0].size(), r.atoms.size());
    for (std::size_t j = 0; j < r.atoms.size(); ++j) {
        for (std::size_t e = 0; e < r.atoms[j].size(); ++e) m(e, j) = r.atoms[j][e];
    }
    WorkBudget unlimited;
    const auto x = LatticeSmallestBalance(m, SearchLimits{}, unlimited);
    if (!x) return std::nullopt;
    std::vector<int> out;
    for (const mpz_class& v : *x) out.push_back(static_cast<int>(v.get_si()));
    return out;
}

TEST(LatticeSearch, MatchesExhaustiveSearchOnRandomReactions) {
    constexpr int kMaxSum = 20;
    std::mt19937 random(20261215);
    int compared = 0, none = 0;
    for (int i = 0; i < 1500; ++i) {
        const RandomReaction r = MakeRandomReaction(random);
        const std::size_t ways = IndependentBalances(r);
        if (ways < 2) continue;
        const auto expected = ExhaustiveSmallest(r, kMaxSum);
        const auto got = ExactSearch(r);
        if (expected) {
            EXPECT_EQ(got, expected) << r.text;
            ++compared;
        } else if (got) {
            int sum = 0;
            for (const int v : *got) sum += v;
            EXPECT_GT(sum, kMaxSum) << r.text << " has a smaller balance than the search found";
        } else {
            ++none;
        }
    }
    EXPECT_GE(compared, 100);
    EXPECT_GE(none, 20);  // reactions with no balance that keeps every species on its side
}

// Families whose counts grow without end, each small enough here for the exhaustive search.
RandomReaction AlkaneBurningAtoms(int p, int q) {  // CpHq + O2 = CO + CO2 + H2O; C, H, O
    return {"C" + std::to_string(p) + "H" + std::to_string(q) + "+O2=CO+CO2+H2O",
            {{p, q, 0}, {0, 0, 2}, {-1, 0, -1}, {-1, 0, -2}, {0, -2, -1}}};
}
RandomReaction HydrogenOxidesAtoms(int a, int b) {  // Ha + Ob = H2O + H2O2 + O3; H, O
    return {"H" + std::to_string(a) + "+O" + std::to_string(b) + "=H2O+H2O2+O3",
            {{a, 0}, {0, b}, {-2, -1}, {-2, -2}, {0, -3}}};
}

TEST(LatticeSearch, MatchesExhaustiveSearchOnScaledDownFamilies) {
    constexpr int kMaxSum = 45;
    std::vector<RandomReaction> family;
    for (int p = 1; p <= 6; ++p) {
        for (const int q : {2 * p - 1, 2 * p + 1, 2 * p + 2, 2 * p + 3, 4 * p + 1}) {
            if (q > 0) family.push_back(AlkaneBurningAtoms(p, q));
        }
    }
    for (int a = 1; a <= 9; ++a) {
        for (int b = 1; b <= 9; ++b) family.push_back(HydrogenOxidesAtoms(a, b));
    }
    int compared = 0;
    for (const RandomReaction& r : family) {
        const auto expected = ExhaustiveSmallest(r, kMaxSum);
        if (!expected) continue;
        ++compared;
        EXPECT_EQ(ExactSearch(r), expected) << r.text;
        const auto outcome = BalanceText(r.text);
        ASSERT_TRUE(std::holds_alternative<Balanced>(outcome)) << r.text;
        std::vector<int> got;
        for (const mpz_class& c : std::get<Balanced>(outcome).coefficients)
            got.push_back(static_cast<int>(c.get_si()));
        EXPECT_EQ(got, *expected) << r.text;
    }
    EXPECT_GE(compared, 80);
}

TEST(LatticeSearch, HugeCountsGetTheSmallestBalance) {
    struct Case {
        std::string reaction;
        std::string balanced;
    };
    const Case cases[] = {
        {"C100001H200003+O2=CO+CO2+H2O", "2C100001H200003+200003O2=200001CO+CO2+200003H2O"},
        {"C33333H66667+O2=CO+CO2+H2O", "2C33333H66667+66667O2=66665CO+CO2+66667H2O"},
        // q odd: a = 2, e = q, d = 1, c = 2p − 1, b = (2p + 1 + q) / 2.
        {"C999999937H999999929+O2=CO+CO2+H2O",
         "2C999999937H999999929+1499999902O2=1999999873CO+CO2+999999929H2O"},
        {"H999999999+O999999997=H2O+H2O2+O3", "2H999999999+2O999999997=7H2O+999999992H2O2+O3"},
        // Past 64 bits in the sum and in the coefficients.
        {"((C1000000000)1000000000)10H2+O2=CO+CO2+H2O",
         "((C1000000000)1000000000)10H2+5000000000000000001O2=9999999999999999999CO+CO2+H2O"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outcome(c.reaction), c.balanced) << c.reaction;
}

TEST(OneWay, SyntheticReactionsOfEverySizeGetTheirBalance) {
    for (const int species : {5, 10, 12, 20, 40, 80, 100, 118, 119}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const SyntheticReaction r = OneWayReaction(species, seed);
            const auto outcome = BalanceText(r.text);
            ASSERT_TRUE(std::holds_alternative<Balanced>(outcome)) << r.text;
            std::vector<std::uint64_t> got;
            for (const mpz_class& c : std::get<Balanced>(outcome).coefficients)
                got.push_back(c.get_ui());
            EXPECT_EQ(got, r.coefficients) << r.text;
        }
    }
}

// The ways are counted alike whichever route found the balance: the cheap one-way route (from 12
// species on), the walk, the exact lattice search, on machine words or on GMP's numbers.
TEST(OtherWays, AreCountedAlikeOnEveryRoute) {
    struct Case {
        std::string text;
        std::size_t ways;
    };
    const std::vector<Case> cases = {
        {OneWayReaction(5, 1).text, 1},
        {OneWayReaction(20, 2).text, 1},
        {OneWayReaction(119, 3).text, 1},
        {"O2+Fe+Al+Cr+Mn=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3+MnO2", 7},
        {AlkaneBurning(3), 2},
        {AlkaneBurning(499999999), 2},
        {HydrogenOxides(999999999, 999999997), 3},
        {"((C1000000000)1000000000)10H2+O2=CO+CO2+H2O", 2},
    };
    for (const Case& c : cases) {
        const OrRefusal<Reaction> read = ReadReaction(c.text);
        ASSERT_TRUE(std::holds_alternative<Reaction>(read)) << c.text;
        const auto outcome = Balance(std::get<Reaction>(read), {}, OtherWays::kFind);
        ASSERT_TRUE(std::holds_alternative<Balanced>(outcome)) << c.text;
        const Balanced& balanced = std::get<Balanced>(outcome);
        EXPECT_EQ(balanced.ways, c.ways) << c.text;
        EXPECT_EQ(balanced.other_way.size(), c.ways == 1 ? 0 : balanced.coefficients.size())
            << c.text;
    }
}

}  // namespace
}  // namespace zentavir::balancer
