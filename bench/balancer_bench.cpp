// Balancing time per reaction over the table of reactions with checked balances: each row is its
// own benchmark, and a summary gives the median and the slowest row (goal: under 5 µs and under 100
// µs on one core). A second family times the whole answer page.
//
// The growth families show how the cost grows with the reaction: OneWay/n holds reactions of n
// species over n − 1 elements that balance in one way (several seeds each); ManyWays/... holds
// reactions with two and three independent ways whose counts grow to a billion.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "balancer/solver/balance.h"
#include "balancer/typed_balance.h"
#include "pages/answer_page.h"
#include "tests/reactions/reactions_table.h"
#include "tests/solver/synthetic_reactions.h"

namespace {

std::vector<std::string> Reactions() {
    std::vector<std::string> reactions;
    for (const auto& row : zentavir::balancer::ReactionRows()) reactions.push_back(row.reaction);
    return reactions;
}

void AddBalanceBenchmark(const std::string& name, const std::string& reaction) {
    benchmark::RegisterBenchmark(name.c_str(), [reaction](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(zentavir::balancer::BalanceText(reaction));
    })->Unit(benchmark::kMicrosecond);
}

void AddGrowthBenchmarks() {
    using namespace zentavir::balancer;
    for (const int species : {5, 10, 20, 40, 80, 100}) {
        for (std::uint32_t seed = 1; seed <= 5; ++seed) {
            AddBalanceBenchmark("OneWay/" + std::to_string(species) + "/" + std::to_string(seed),
                                OneWayReaction(species, seed).text);
        }
    }
    for (const std::uint64_t p : {3ull, 333ull, 33331ull, 33333ull, 100001ull, 499999999ull}) {
        AddBalanceBenchmark("ManyWays/AlkaneBurning/" + std::to_string(p), AlkaneBurning(p));
    }
    for (const std::uint64_t a : {9ull, 999ull, 999999ull, 999999999ull}) {
        AddBalanceBenchmark("ManyWays/HydrogenOxides/" + std::to_string(a),
                            HydrogenOxides(a, a - 2));
    }
}

// Prints every row as usual, then per family (the name up to its last "/") the median and the
// slowest row.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            auto& family = times_[name.substr(0, name.rfind('/'))];
            family.emplace_back(run.GetAdjustedCPUTime(), name);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [family, times] : times_) {
            std::sort(times.begin(), times.end());
            const double median =
                times.size() % 2 == 1
                    ? times[times.size() / 2].first
                    : (times[times.size() / 2 - 1].first + times[times.size() / 2].first) / 2;
            std::printf("%s over %zu reactions: median %.2f us, slowest %.2f us (%s)\n",
                        family.c_str(), times.size(), median, times.back().first,
                        times.back().second.c_str());
        }
    }

  private:
    std::map<std::string, std::vector<std::pair<double, std::string>>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> reactions = Reactions();
    if (reactions.empty()) {
        std::fprintf(stderr, "no reactions in %s\n", ZENTAVIR_REACTIONS_TSV);
        return 1;
    }
    for (std::size_t i = 0; i < reactions.size(); ++i) {
        const std::string& reaction = reactions[i];
        const std::string row = std::to_string(i + 1);
        AddBalanceBenchmark("BalanceText/" + row, reaction);
        benchmark::RegisterBenchmark(("AnswerPage/" + row).c_str(), [reaction](
                                                                        benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(zentavir::balancer::AnswerPage(reaction));
        })->Unit(benchmark::kMicrosecond);
    }
    AddGrowthBenchmarks();
    // What a refusal costs when it looks for a hint: a 0 for O, and charges written without
    // braces, whose readings are balanced one by one until one balances.
    for (const char* refused : {"H2+O2=H20", "Fe3+ + e = Fe2+", "MnO4-+H++e=Mn2++H2O",
                                "SO42-+Ba2+=BaSO4", "Ca2+ + PO43- = Ca3(PO4)2", "Fe3+ = Fe2+"}) {
        benchmark::RegisterBenchmark(
            ("RefusalWithHint/" + std::string(refused)).c_str(),
            [refused](benchmark::State& state) {
                for (auto _ : state) {
                    benchmark::DoNotOptimize(zentavir::balancer::BalanceTyped(refused));
                }
            })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
