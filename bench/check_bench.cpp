// The cost of checking typed coefficients beside that of balancing: for each equation, Balance
// alone (from the reaction as read), CheckTyped alone (from the reaction and its balance), then
// the whole of a request's work as the service does it (BalanceRequest within a budget, then the
// JSON answer): GET /api/v1/check beside GET /api/v1/balance of the same text. The check
// searches nothing, so it should stay a small part of a request.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "balancer/balance_request.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/balance.h"
#include "balancer/typed_check.h"
#include "pages/balance_json.h"
#include "pages/check_json.h"

namespace {

using namespace zentavir::balancer;

struct Named {
    const char* name;
    const char* equation;
};

constexpr Named kEquations[] = {
    {"Water", "2H2+O2=2H2O"},
    {"Permanganate", "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O"},
    {"PermanganateOff", "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+4H2O"},
    {"FractionsWithHeat", "H2 + 1/2O2 = H2O, ΔH = −285,8 кДж"},
    {"Ferrocyanide",
     "5K4[Fe(CN)6]+61KMnO4+299H2SO4=162KHSO4+5Fe2(SO4)3+61MnSO4+30HNO3+30CO2+188H2O"},
    {"OtherWay", "4C+3O2=2CO+2CO2"},
    // Counts past 64 bits through nested groups: GMP all the way.
    {"HugeCounts", "(((H1000000000)1000000000)1000000000)2=1000000000000000000000000000H2"},
};

Reaction Read(const char* text) {
    auto read = ReadReaction(text);
    if (!std::holds_alternative<Reaction>(read)) {
        std::fprintf(stderr, "cannot read %s\n", text);
        std::exit(1);
    }
    return std::get<Reaction>(read);
}

std::size_t Request(const char* typed, bool check) {
    BalanceRequest request(typed, check ? OtherWays::kLeaveOut : OtherWays::kFind, {},
                           Explaining::kLeaveOut, check ? Checking::kAlways : Checking::kWhenTyped);
    WorkBudget budget(std::chrono::milliseconds(500));
    const BudgetSlice slice(budget);
    request.Work(budget);
    return (check ? CheckJson(request.outcome()) : BalanceJson(request.outcome())).body.size();
}

void Register() {
    for (const Named& named : kEquations) {
        const Reaction reaction = Read(named.equation);
        const auto balanced = Balance(reaction);
        if (!std::holds_alternative<Balanced>(balanced)) {
            std::fprintf(stderr, "cannot balance %s\n", named.equation);
            std::exit(1);
        }
        const Balanced smallest = std::get<Balanced>(balanced);
        const std::string name(named.name);
        benchmark::RegisterBenchmark(("Balance/" + name).c_str(), [=](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(Balance(reaction));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Check/" + name).c_str(), [=](benchmark::State& state) {
            WorkBudget budget;
            const BudgetSlice slice(budget);
            for (auto _ : state) benchmark::DoNotOptimize(CheckTyped(reaction, smallest, budget));
        })->Unit(benchmark::kMicrosecond);
        const char* typed = named.equation;
        benchmark::RegisterBenchmark(("BalanceRequest/" + name).c_str(),
                                     [=](benchmark::State& state) {
                                         for (auto _ : state) {
                                             benchmark::DoNotOptimize(Request(typed, false));
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("CheckRequest/" + name).c_str(),
                                     [=](benchmark::State& state) {
                                         for (auto _ : state) {
                                             benchmark::DoNotOptimize(Request(typed, true));
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
