// The cost of explaining a balanced reaction beside that of balancing it: for each reaction,
// Balance alone (from the reaction as read), Explain alone (from the reaction and its balance),
// and the two together; then the whole of a JSON API request's work as the service does it
// (BalanceRequest within a budget, then the JSON answer), without and with explain=1; last the
// answers alone from a request already worked (the JSON without and with the explanation, the web
// page without and with its «Решение»), to tell the writing of an answer from the work behind it.
// Explain does no search, so its cost should stay a small part of the request's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "balancer/balance_request.h"
#include "balancer/explain/explain.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/balance.h"
#include "pages/balance_json.h"
#include "pages/web_page.h"

namespace {

using namespace zentavir::balancer;

struct Named {
    const char* name;
    const char* reaction;
};

constexpr Named kReactions[] = {
    {"Permanganate", "KMnO4+HCl=KCl+MnCl2+Cl2+H2O"},
    {"Pyrite", "FeS2+O2=Fe2O3+SO2"},
    {"ArsenicSulfide", "As2S3+HNO3+H2O=H3AsO4+H2SO4+NO"},
    {"IonicAcid", "MnO4{-}+Fe{2+}+H{+}=Mn{2+}+Fe{3+}+H2O"},
    {"Ferrocyanide", "K4[Fe(CN)6]+KMnO4+H2SO4=KHSO4+Fe2(SO4)3+MnSO4+HNO3+CO2+H2O"},
    {"NotRedox", "Ca3(PO4)2+H2SO4+H2O=CaSO4*2H2O+H3PO4"},
};

Reaction Read(const char* text) {
    auto read = ReadReaction(text);
    if (!std::holds_alternative<Reaction>(read)) {
        std::fprintf(stderr, "cannot read %s\n", text);
        std::exit(1);
    }
    return std::get<Reaction>(read);
}

Balanced BalanceOf(const Reaction& reaction, const char* text) {
    auto balanced = Balance(reaction);
    if (!std::holds_alternative<Balanced>(balanced)) {
        std::fprintf(stderr, "cannot balance %s\n", text);
        std::exit(1);
    }
    return std::get<Balanced>(balanced);
}

// One request of the JSON API, as the service works it: its budget, its slice, the balance (and
// the explanation when wanted), the answer's JSON.
std::size_t Request(const char* typed, Explaining explaining) {
    BalanceRequest request(typed, OtherWays::kFind, {}, explaining);
    WorkBudget budget(std::chrono::milliseconds(500));
    const BudgetSlice slice(budget);
    request.Work(budget);
    return BalanceJson(request.outcome()).body.size();
}

// A request of the JSON API worked once, its outcome kept for the answers written from it.
OrRefusal<TypedBalance> Worked(const char* typed, Explaining explaining) {
    BalanceRequest request(typed, OtherWays::kFind, {}, explaining);
    WorkBudget budget(std::chrono::milliseconds(500));
    const BudgetSlice slice(budget);
    request.Work(budget);
    return request.outcome();
}

void RegisterAnswers(const std::string& name, const char* typed) {
    const auto bare = Worked(typed, Explaining::kLeaveOut);
    const auto explained = Worked(typed, Explaining::kWanted);
    benchmark::RegisterBenchmark(("Json/" + name).c_str(), [=](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(BalanceJson(bare).body.size());
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("JsonExplained/" + name).c_str(), [=](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(BalanceJson(explained).body.size());
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("WebPage/" + name).c_str(), [=](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(WebPage(typed, bare).body.size());
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("WebPageExplained/" + name).c_str(), [=](benchmark::State&
                                                                               state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(WebPage(typed, explained).body.size());
        }
    })->Unit(benchmark::kMicrosecond);
}

void Register() {
    for (const Named& named : kReactions) {
        const Reaction reaction = Read(named.reaction);
        const Balanced balanced = BalanceOf(reaction, named.reaction);
        const std::string name(named.name);
        benchmark::RegisterBenchmark(("Balance/" + name).c_str(), [=](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(Balance(reaction));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Explain/" + name).c_str(), [=](benchmark::State& state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(explain::Explain(reaction, balanced.coefficients));
            }
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BalanceAndExplain/" + name).c_str(), [=](benchmark::State&
                                                                                    state) {
            for (auto _ : state) {
                const auto outcome = Balance(reaction);
                benchmark::DoNotOptimize(
                    explain::Explain(reaction, std::get<Balanced>(outcome).coefficients));
            }
        })->Unit(benchmark::kMicrosecond);
        const char* typed = named.reaction;
        benchmark::RegisterBenchmark(("Request/" + name).c_str(), [=](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(Request(typed, Explaining::kLeaveOut));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("RequestExplained/" + name).c_str(), [=](benchmark::State&
                                                                                   state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(Request(typed, Explaining::kWanted));
            }
        })->Unit(benchmark::kMicrosecond);
    }
    for (const Named& named : kReactions) RegisterAnswers(named.name, named.reaction);
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
