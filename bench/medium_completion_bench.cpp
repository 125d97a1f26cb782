// The cost of a refusal that tries the completions of its medium, beside an ordinary balance:
// each completion tried is a balance of its own, within kHintTextTime of the request's budget.
//
// Ordinary: a balance that needs no completion. Water: a molecular skeleton, two completions
// tried. AcidBase: an ionic skeleton, acid and base each on either side and water alone (ten
// tried). Costly: an ionic skeleton refused at once whose completions balance with counts in the
// hundreds of millions, searched each in turn. Whatever is typed, the completions cannot take more
// than ten times 20 ms, and all of a request's work stays within its budget (500 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "balancer/typed_balance.h"

namespace {

using zentavir::balancer::BalanceTyped;
using zentavir::balancer::OtherWays;
using zentavir::balancer::Refusal;

void Typed(benchmark::State& state, const std::string& typed, bool refused) {
    for (auto _ : state) {
        auto answer = BalanceTyped(typed, OtherWays::kFind);
        if (std::holds_alternative<Refusal>(answer) != refused) {
            state.SkipWithError("the answer is not the one measured");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
}

BENCHMARK_CAPTURE(Typed, Ordinary, "KMnO4+HCl=KCl+MnCl2+Cl2+H2O", false)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Typed, Water, "KMnO4+HCl=KCl+MnCl2+Cl2", true)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Typed, AcidBase, "Cr2O7{2-}+Fe{2+}=Cr{3+}+Fe{3+}", true)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Typed, Costly, "H99999O900009+H900000001O9+Fe{3+}=HO+Fe{2+}", true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
