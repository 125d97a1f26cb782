// The budget of processor time that every piece of a request's work is charged to, from thread
// to thread.
#include "balancer/solver/work_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace zentavir::balancer {
namespace {

using std::chrono::milliseconds;
using Limit = BudgetPassed::Limit;

// Spends steps until the budget stops the work; the limit it names.
Limit SpendUntilStopped(WorkBudget& budget) {
    try {
        for (;;) budget.Spend(1);
    } catch (const BudgetPassed& passed) {
        return passed.limit;
    }
}

TEST(WorkBudget, WorkShorterThanALookNeverLooksAtTheClock) {
    WorkBudget nothing(milliseconds(0));
    const BudgetSlice slice(nothing);
    EXPECT_NO_THROW(nothing.Spend(WorkBudget::kStepsPerLook - 1));
    try {
        nothing.Look();
        ADD_FAILURE() << "a budget of nothing let the work go on";
    } catch (const BudgetPassed& passed) {
        EXPECT_EQ(passed.limit, Limit::kWhole);
    }
}

TEST(WorkBudget, EachLimitEndsTheWorkAndSaysWhich) {
    struct Case {
        const char* name;
        milliseconds whole;
        std::optional<milliseconds> slice;
        std::optional<milliseconds> part;
        Limit stopped_by;
    };
    const Case cases[] = {
        {"the whole budget", milliseconds(3), std::nullopt, std::nullopt, Limit::kWhole},
        {"the slice", milliseconds(10'000), milliseconds(3), std::nullopt, Limit::kSlice},
        {"a part", milliseconds(10'000), std::nullopt, milliseconds(3), Limit::kPart},
        {"a part within a longer slice", milliseconds(10'000), milliseconds(500), milliseconds(3),
         Limit::kPart},
        // Nothing would be left to go on with elsewhere: the work is refused, not moved.
        {"a slice as long as the budget", milliseconds(3), milliseconds(3), std::nullopt,
         Limit::kWhole},
    };
    for (const Case& c : cases) {
        WorkBudget budget(c.whole);
        const BudgetSlice slice(budget,
                                c.slice ? WorkBudget::Nanoseconds(*c.slice) : WorkBudget::kNoLimit);
        std::optional<PartLimit> part;
        if (c.part) part.emplace(budget, *c.part);
        EXPECT_EQ(SpendUntilStopped(budget), c.stopped_by) << c.name;
        const milliseconds at_least =
            std::min({c.whole, c.slice.value_or(c.whole), c.part.value_or(c.whole)});
        EXPECT_GE(budget.Spent(), at_least) << c.name;
    }
}

TEST(WorkBudget, APartGivesBackTheRestOfTheBudget) {
    WorkBudget budget(milliseconds(10'000));
    const BudgetSlice slice(budget);
    {
        const PartLimit part(budget, milliseconds(2));
        EXPECT_EQ(SpendUntilStopped(budget), Limit::kPart);
    }
    EXPECT_NO_THROW(budget.Look());
    EXPECT_NO_THROW(budget.Spend(10 * WorkBudget::kStepsPerLook));
}

TEST(WorkBudget, FollowsTheWorkFromThreadToThread) {
    WorkBudget budget(milliseconds(20));
    std::thread([&] {
        const BudgetSlice first(budget, milliseconds(5));
        EXPECT_EQ(SpendUntilStopped(budget), Limit::kSlice);
    }).join();
    const auto after_first = budget.Spent();
    EXPECT_GE(after_first, milliseconds(5));
    EXPECT_LT(after_first, milliseconds(20));
    EXPECT_FALSE(budget.Exhausted());
    // The rest of the budget, on another thread: what the first spent is not given again.
    std::thread([&] {
        const BudgetSlice rest(budget);
        EXPECT_EQ(SpendUntilStopped(budget), Limit::kWhole);
    }).join();
    EXPECT_TRUE(budget.Exhausted());
}

// Counted on the thread's own clock: a thread that waits spends nothing, so that a busy machine
// does not shorten a request's budget.
TEST(WorkBudget, WaitingSpendsNothing) {
    WorkBudget budget(milliseconds(5));
    const BudgetSlice slice(budget, milliseconds(5));
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_NO_THROW(budget.Look());
    EXPECT_LT(budget.Spent(), milliseconds(5));
}

TEST(WorkBudget, WorkCalledOffFromAnotherThreadStops) {
    WorkBudget budget;
    const BudgetSlice slice(budget);
    std::thread caller([&] {
        std::this_thread::sleep_for(milliseconds(20));
        budget.CallOff();
    });
    EXPECT_EQ(SpendUntilStopped(budget), Limit::kCalledOff);
    caller.join();
}

}  // namespace
}  // namespace zentavir::balancer
