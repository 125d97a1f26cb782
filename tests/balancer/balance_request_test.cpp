// A request's reaction, balanced within one budget of processor time, step by step, wherever its
// turn comes: a short slice on one thread, the rest on another.
#include "balancer/balance_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "balancer/balance_outcome.h"
#include "balancer/explain/balance_text.h"
#include "balancer/solver/thread_time.h"
#include "tests/reactions/reactions_table.h"
#include "tests/solver/synthetic_reactions.h"

namespace zentavir::balancer {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A search for the smallest of many balances with odd counts, which runs to the bound on
// processor time.
const std::string kExpensive = "H99999+O900009+O900000001O9=HOO";

// Works `request` in slices that start very short and double, each on a thread of its own,
// until it is done.
void WorkMovingFromThreadToThread(BalanceRequest& request, WorkBudget& budget) {
    bool done = false;
    for (std::chrono::nanoseconds slice = microseconds(1); !done; slice *= 2) {
        std::thread([&] {
            const BudgetSlice on_this_thread(budget, slice);
            done = request.Work(budget) == BalanceRequest::Progress::kDone;
        }).join();
    }
}

std::string Shown(const OrRefusal<TypedBalance>& outcome) {
    if (const auto* refusal = std::get_if<Refusal>(&outcome)) {
        std::string shown = std::string(RefusalCode(refusal->kind)) + ": " + refusal->reason +
                            " / " + refusal->hint;
        for (const Completion& completion : refusal->completions) {
            shown += " / " + std::string(MediumCode(completion.medium)) + " " + completion.equation;
        }
        return shown;
    }
    std::string coefficients;
    for (const std::string& name : std::get<TypedBalance>(outcome).reduced.removed) {
        coefficients += "-" + name + " ";
    }
    for (const std::string& name : std::get<TypedBalance>(outcome).reduced.merged) {
        coefficients += "*" + name + " ";
    }
    for (const mpz_class& c : std::get<TypedBalance>(outcome).balanced.coefficients) {
        coefficients += c.get_str() + " ";
    }
    return coefficients;
}

TEST(BalanceRequest, WorkThatMovesGivesTheAnswerOfOneGo) {
    std::vector<std::string> typed = {
        "H2+O2=H20",              // refused as read; its hint balances
        "H2 + O2 = H2O + H20O2",  // refused as read; hint texts tried in turn
        "H2=O2",                  // read, but no balance
        "Fe{3+}+e=Fe{2+}",        // an ion's half reaction
        "Fe{3+} = Fe{2+}",        // charges alone do not balance
        "O2+Fe+Al+Cr=FeO+Fe2O3+Fe3O4+Al2O3+Cr2O3+CrO3",  // many ways: the search
        OneWayReaction(40, 1).text,                      // elimination modulo a prime
        "KMnO4+HCl=KCl+MnCl2+Cl2",                       // completed by water
        "Cr2O7{2-}+Fe{2+}=Cr{3+}+Fe{3+}",                // by acid, and by base
        "H2+H2+O2+Ar=H2O+Ar",                            // reduced
        "C+CO+CO2=C+CO+CO2",                             // nothing left
        "h2o=h2+o2",                                     // the reader's hint, balanced
    };
    for (const ReactionRow& row : ReactionRows()) typed.push_back(row.reaction);
    for (const std::string& text : typed) {
        for (const OtherWays ways : {OtherWays::kLeaveOut, OtherWays::kFind}) {
            BalanceRequest request(text, ways);
            WorkBudget budget(SearchLimits{}.max_time);
            WorkMovingFromThreadToThread(request, budget);
            EXPECT_EQ(Shown(request.outcome()), Shown(BalanceTyped(text, ways))) << text;
        }
    }
}

TEST(BalanceRequest, ASliceTooShortForTheSearchLeavesTheRestToTheNextThread) {
    BalanceRequest request(kExpensive, OtherWays::kLeaveOut);
    WorkBudget budget(milliseconds(500));
    {
        const BudgetSlice quick(budget, milliseconds(2));
        EXPECT_EQ(request.Work(budget), BalanceRequest::Progress::kSliceEnded);
    }
    EXPECT_FALSE(request.Done());
    std::thread([&] {
        const BudgetSlice rest(budget);
        EXPECT_EQ(request.Work(budget), BalanceRequest::Progress::kDone);
    }).join();
    const auto* refusal = std::get_if<Refusal>(&request.outcome());
    ASSERT_NE(refusal, nullptr);
    // The search ran to the end of the budget the first slice had begun to spend.
    EXPECT_EQ(refusal->kind, RefusalKind::kTooManyWays);
    EXPECT_NE(refusal->reason.find("предел процессорного времени (500 мс)"), std::string::npos)
        << refusal->reason;
    EXPECT_TRUE(budget.Exhausted());
}

// Not only the searches: the elimination of a large reaction is charged too, and past the
// budget the refusal names it.
TEST(BalanceRequest, ABudgetSpentBeforeAnySearchIsNamed) {
    BalanceRequest request(OneWayReaction(100, 1).text, OtherWays::kLeaveOut);
    WorkBudget nothing(milliseconds(0));
    const BudgetSlice slice(nothing);
    ASSERT_EQ(request.Work(nothing), BalanceRequest::Progress::kDone);
    const auto* refusal = std::get_if<Refusal>(&request.outcome());
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->kind, RefusalKind::kOutOfTime);
    EXPECT_EQ(refusal->reason,
              "на эту реакцию ушло больше процессорного времени, чем отведено на одну (0 мс)");
    EXPECT_EQ(OutcomeOf(*refusal), BalanceOutcome::kSearchTime);
    EXPECT_TRUE(refusal->hint.empty());
}

// A budget spent on the refusal itself leaves no time for hint texts: none is tried.
TEST(BalanceRequest, NoHintTextIsTriedPastTheBudget) {
    // H20 takes no part in any balance; the hint text "H2+O2=H2O" balances.
    const OrRefusal<TypedBalance> answered = BalanceTyped("H2+O2=H20");
    const auto* with_time = std::get_if<Refusal>(&answered);
    ASSERT_NE(with_time, nullptr);
    EXPECT_EQ(with_time->hint, "H2O");
    BalanceRequest request("H2+O2=H20", OtherWays::kLeaveOut);
    WorkBudget budget(microseconds(1));
    const BudgetSlice slice(budget);
    // The thread itself uses its microsecond first.
    const auto start = ThreadProcessorTime();
    while (ThreadProcessorTime() - start < microseconds(2)) {
    }
    ASSERT_EQ(request.Work(budget), BalanceRequest::Progress::kDone);
    const auto* refusal = std::get_if<Refusal>(&request.outcome());
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->kind, with_time->kind);
    EXPECT_EQ(refusal->hint, "");
}

// Completions of the medium are charged like hint texts: none is tried past the budget.
TEST(BalanceRequest, NoCompletionIsTriedPastTheBudget) {
    const std::string typed = "KMnO4+HCl=KCl+MnCl2+Cl2";
    const OrRefusal<TypedBalance> answered = BalanceTyped(typed);
    const auto* with_time = std::get_if<Refusal>(&answered);
    ASSERT_NE(with_time, nullptr);
    EXPECT_EQ(with_time->completions.size(), 1u);
    BalanceRequest request(typed, OtherWays::kLeaveOut);
    WorkBudget budget(microseconds(1));
    const BudgetSlice slice(budget);
    const auto start = ThreadProcessorTime();
    while (ThreadProcessorTime() - start < microseconds(2)) {
    }
    ASSERT_EQ(request.Work(budget), BalanceRequest::Progress::kDone);
    const auto* refusal = std::get_if<Refusal>(&request.outcome());
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->kind, with_time->kind);
    EXPECT_TRUE(refusal->completions.empty());
}

TEST(BalanceRequest, WorkCalledOffStopsAndSaysSo) {
    BalanceRequest request(kExpensive, OtherWays::kLeaveOut);
    WorkBudget budget(milliseconds(60'000));
    BalanceRequest::Progress progress = BalanceRequest::Progress::kDone;
    std::thread worker([&] {
        const BudgetSlice slice(budget);
        progress = request.Work(budget);
    });
    std::this_thread::sleep_for(milliseconds(50));
    budget.CallOff();
    worker.join();
    EXPECT_EQ(progress, BalanceRequest::Progress::kCalledOff);
    EXPECT_FALSE(request.Done());
}

// The explanation is one more step of the request: moved from thread to thread it is what one go
// gives, and no explanation is made where none is wanted or the reaction is refused.
TEST(BalanceRequest, ExplanationIsAStepOfTheRequest) {
    const auto explained = [](const OrRefusal<TypedBalance>& outcome) -> std::string {
        const auto* balance = std::get_if<TypedBalance>(&outcome);
        if (balance == nullptr) return "refused";
        if (balance->explanation_state != ExplanationState::kExplained) return "none";
        return explain::ElectronBalanceText(balance->reaction, *balance->explanation);
    };
    struct Case {
        std::string typed;
        std::string text;  // its notebook text's first line, as worked out by hand
    };
    const Case cases[] = {
        {"KMnO4+HCl=KCl+MnCl2+Cl2+H2O", "Mn(+7) + 5e \u2192 Mn(+2)"},
        {"NaOH+HCl=NaCl+H2O", "Степени окисления не меняются"},
        {"H2+O2=H20", "refused"},
    };
    for (const Case& c : cases) {
        BalanceRequest moving(c.typed, OtherWays::kFind, {}, Explaining::kWanted);
        WorkBudget budget(SearchLimits{}.max_time);
        WorkMovingFromThreadToThread(moving, budget);
        BalanceRequest at_once(c.typed, OtherWays::kFind, {}, Explaining::kWanted);
        WorkBudget whole(SearchLimits{}.max_time);
        {
            const BudgetSlice slice(whole);
            ASSERT_EQ(at_once.Work(whole), BalanceRequest::Progress::kDone);
        }
        EXPECT_EQ(explained(moving.outcome()), explained(at_once.outcome())) << c.typed;
        EXPECT_EQ(explained(at_once.outcome()).rfind(c.text, 0), 0u)
            << c.typed << ": " << explained(at_once.outcome());
    }
    BalanceRequest unwanted("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", OtherWays::kFind);
    WorkBudget budget(SearchLimits{}.max_time);
    WorkMovingFromThreadToThread(unwanted, budget);
    const auto& balance = std::get<TypedBalance>(unwanted.outcome());
    EXPECT_EQ(balance.explanation_state, ExplanationState::kNotWanted);
    EXPECT_FALSE(balance.explanation);
}

// A budget the balance leaves spent: the answer is the balance, its explanation said to be out
// of time. A small balance never looks at the clock; the explanation looks before it starts.
TEST(BalanceRequest, ABudgetSpentBeforeTheExplanationLeavesTheBalance) {
    BalanceRequest request("KMnO4+HCl=KCl+MnCl2+Cl2+H2O", OtherWays::kFind, {},
                           Explaining::kWanted);
    WorkBudget budget(microseconds(1));
    const BudgetSlice slice(budget);
    const auto start = ThreadProcessorTime();
    while (ThreadProcessorTime() - start < microseconds(2)) {
    }
    ASSERT_EQ(request.Work(budget), BalanceRequest::Progress::kDone);
    const auto* balance = std::get_if<TypedBalance>(&request.outcome());
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(Shown(request.outcome()), "2 16 2 2 5 8 ");
    EXPECT_EQ(balance->explanation_state, ExplanationState::kOutOfTime);
    EXPECT_FALSE(balance->explanation);
}

}  // namespace
}  // namespace zentavir::balancer
