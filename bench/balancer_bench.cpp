// Balancing time per reaction over the table of reactions with checked balances: each row is its
// own benchmark, and a summary gives the median and the slowest row (goal: under 5 µs and under 100
// µs on one core). A second family times the whole answer page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "balancer/answer_page.h"
#include "balancer/balance.h"
#include "tests/reactions/reactions_table.h"

namespace {

std::vector<std::string> Reactions() {
    std::vector<std::string> reactions;
    for (const auto& row : zentavir::balancer::ReactionRows()) reactions.push_back(row.reaction);
    return reactions;
}

// Prints every row as usual, then per family the median and the slowest row.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            auto& family = times_[name.substr(0, name.find('/'))];
            family.emplace_back(run.GetAdjustedRealTime(), name);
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
        benchmark::RegisterBenchmark(("BalanceText/" + row).c_str(), [reaction](
                                                                         benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(zentavir::balancer::BalanceText(reaction));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AnswerPage/" + row).c_str(), [reaction](
                                                                        benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(zentavir::balancer::AnswerPage(reaction));
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
