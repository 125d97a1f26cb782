// Throughput of the answer interpreter on pages and cuts of growing size. Both steps are single
// passes, so bytes per second should stay the same from 1 KiB to 1 MiB.
#include <benchmark/benchmark.h>

#include <string>

#include "answer/convert_equation_markup.h"
#include "answer/cut_equation.h"

namespace {

const std::string kEquation =
    "K<sub>4</sub>Fe(CN)<sub>6</sub> + 6 H<sub>2</sub>SO<sub>4</sub> + 6 H<sub>2</sub>O = 2 "
    "K<sub>2</sub>SO<sub>4</sub> + FeSO<sub>4</sub> + 3 (NH<sub>4</sub>)<sub>2</sub>SO<sub>4</sub> "
    "+ 6 CO + ";

// Equation markup of about `size` bytes, as a long answer would hold it.
std::string Markup(std::size_t size) {
    std::string markup = "<br>";
    while (markup.size() < size) markup += kEquation;
    markup.resize(size);
    return markup;
}

// A page whose cuts hold the whole markup: the length marker's position must reach past it.
std::string Page(std::size_t size) {
    std::string page = "<html><body><p>Balanced equation:" + Markup(size) + "<br> balanced big";
    return std::string(page.size(), ' ') + page + "\r\n";
}

void BM_CutEquation(benchmark::State& state) {
    const std::string page = Page(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zentavir::CutEquation(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ConvertEquationMarkup(benchmark::State& state) {
    const std::string cut = Markup(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zentavir::ConvertEquationMarkup(cut));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cut.size()));
}

BENCHMARK(BM_CutEquation)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);
BENCHMARK(BM_ConvertEquationMarkup)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

}  // namespace
