// The worst processor time one request can cost, per route, found by searching for it. Four
// generators draw reactions that have cost too much before: small charged reactions (whose
// refusal explains itself by balancing the atoms alone), refusals with many hint texts on 16 and
// on 100 species, and many ways with large counts. Each is answered as the service answers it:
// a BalanceRequest within the service's budget, then the route's page; its processor time is read
// from the thread's own clock around the whole.
//
//   work_budget_bench SECONDS [SEED]
//   work_budget_bench --query FILE      (one query, from a file, on each route three times)
//
// Prints, per generator and route, the requests tried, the median and the worst time, and the
// worst query; then the worst of all beside the budget. Exits 1 when a request took more than
// the budget and the margin of one look at the clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "balancer/balance_request.h"
#include "balancer/solver/thread_time.h"
#include "pages/answer_page.h"
#include "pages/balance_json.h"
#include "pages/web_page.h"

namespace {

using namespace zentavir::balancer;
using Clock = std::chrono::steady_clock;

// The service's default budget per request.
constexpr std::chrono::milliseconds kBudget{500};
// What a request may pass it by: work between two looks at the clock, and the page made after.
constexpr std::chrono::milliseconds kMargin{25};

const char* const kSymbols[] = {"H",  "O", "C",  "N",  "S",  "Fe", "Cl", "Na", "K",  "Mn",
                                "Cr", "P", "Ca", "Al", "Cu", "Zn", "Ag", "Ba", "Si", "Mg"};

std::string Count(std::mt19937& random, std::uint64_t largest) {
    // Spread over the orders of magnitude, since large counts are what cost.
    const int digits = std::uniform_int_distribution<int>(0, 9)(random);
    std::uint64_t most = 1;
    for (int i = 0; i < digits; ++i) most *= 10;
    const std::uint64_t count = std::uniform_int_distribution<std::uint64_t>(
        1, std::min<std::uint64_t>(largest, std::max<std::uint64_t>(1, most)))(random);
    return count == 1 ? "" : std::to_string(count);
}

std::string Formula(std::mt19937& random, int elements, int most_symbols, std::uint64_t largest) {
    std::string text;
    const int symbols = std::uniform_int_distribution<int>(1, most_symbols)(random);
    for (int i = 0; i < symbols; ++i) {
        text += kSymbols[std::uniform_int_distribution<int>(0, elements - 1)(random)];
        text += Count(random, largest);
    }
    return text;
}

std::string Join(const std::vector<std::string>& species, std::size_t left) {
    std::string text;
    for (std::size_t j = 0; j < species.size(); ++j) {
        if (j > 0) text += j == left ? "=" : "+";
        text += species[j];
    }
    return text;
}

// 2 to 5 species over a few elements, counts up to 10^9, charges and the electron.
std::string SmallCharged(std::mt19937& random) {
    const int n = std::uniform_int_distribution<int>(2, 5)(random);
    std::vector<std::string> species;
    for (int j = 0; j < n; ++j) {
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            species.push_back("e");
            continue;
        }
        std::string s = Formula(random, 3, 3, 1'000'000'000);
        const int charge = std::uniform_int_distribution<int>(-3, 3)(random);
        if (charge != 0) {
            s += "{" + (std::abs(charge) > 1 ? std::to_string(std::abs(charge)) : "") +
                 (charge > 0 ? "+" : "-") + "}";
        }
        species.push_back(s);
    }
    return Join(species,
                static_cast<std::size_t>(std::uniform_int_distribution<int>(1, n - 1)(random)));
}

// `n` species, some counts written with a 0 after a letter or a digit, so that a refusal tries
// its eight hint texts.
std::string WithHintTexts(std::mt19937& random, int n) {
    std::vector<std::string> species;
    for (int j = 0; j < n; ++j) {
        std::string s = Formula(random, std::min(n, 20), 4, 1'000'000);
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0) s += "0";
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) s += "H20";
        species.push_back(s);
    }
    return Join(species, static_cast<std::size_t>(n / 2));
}

// 4 to 8 species over 1 to 3 elements with counts up to 10^9: several ways, large numbers.
std::string ManyWays(std::mt19937& random) {
    const int n = std::uniform_int_distribution<int>(4, 8)(random);
    const int elements = std::uniform_int_distribution<int>(1, 3)(random);
    std::vector<std::string> species;
    for (int j = 0; j < n; ++j) species.push_back(Formula(random, elements, 3, 1'000'000'000));
    return Join(species,
                static_cast<std::size_t>(std::uniform_int_distribution<int>(1, n - 1)(random)));
}

struct Route {
    const char* name;
    OtherWays ways;
    std::function<void(const std::string&, const OrRefusal<TypedBalance>&)> page;
};

const Route kRoutes[] = {
    {"/balance.php", OtherWays::kLeaveOut,
     [](const std::string& typed, const OrRefusal<TypedBalance>& answer) {
         volatile std::size_t size = AnswerPage(typed, answer).body.size();
         (void)size;
     }},
    {"/", OtherWays::kFind,
     [](const std::string& typed, const OrRefusal<TypedBalance>& answer) {
         volatile std::size_t size = WebPage(typed, answer).body.size();
         (void)size;
     }},
    {"/api/v1/balance", OtherWays::kFind,
     [](const std::string&, const OrRefusal<TypedBalance>& answer) {
         volatile std::size_t size = BalanceJson(answer).body.size();
         (void)size;
     }},
};

// The processor time of one request on `route`, as the service does it.
std::chrono::nanoseconds Answer(const Route& route, const std::string& typed) {
    const auto start = ThreadProcessorTime();
    WorkBudget budget(kBudget);
    {
        const BudgetSlice slice(budget);
        BalanceRequest request(typed, route.ways);
        request.Work(budget);
        route.page(typed, request.outcome());
    }
    return ThreadProcessorTime() - start;
}

// The service's default slice of it on the thread that takes a request.
constexpr double kSliceMs = 2;

struct Figures {
    std::vector<double> ms;
    double worst = 0;
    std::string worst_query;
    double largest_quick = 0;  // the costliest request that still fits in the slice
    std::string largest_quick_query;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: work_budget_bench SECONDS [SEED] | --query FILE\n");
        return 2;
    }
    if (std::string(argv[1]) == "--query" && argc > 2) {
        std::ifstream file(argv[2], std::ios::binary);
        std::string typed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        while (!typed.empty() && typed.back() == '\n') typed.pop_back();
        for (const Route& route : kRoutes) {
            for (int i = 0; i < 3; ++i) {
                std::printf(
                    "%-16s %8.1f ms\n", route.name,
                    std::chrono::duration<double, std::milli>(Answer(route, typed)).count());
            }
        }
        return 0;
    }
    const int seconds = std::max(1, std::atoi(argv[1]));
    std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 20260101u);
    struct Generator {
        const char* name;
        std::function<std::string(std::mt19937&)> draw;
    };
    const Generator generators[] = {
        {"small charged", SmallCharged},
        {"hint texts, 16 species", [](std::mt19937& r) { return WithHintTexts(r, 16); }},
        {"hint texts, 100 species", [](std::mt19937& r) { return WithHintTexts(r, 100); }},
        {"many ways, large counts", ManyWays},
    };
    std::map<std::pair<std::string, std::string>, Figures> figures;
    // Each generator gets its share of the time, and each route every query it draws.
    const auto each = std::chrono::seconds(seconds) / std::size(generators);
    for (const Generator& generator : generators) {
        const auto end = Clock::now() + each;
        while (Clock::now() < end) {
            const std::string typed = generator.draw(random);
            for (const Route& route : kRoutes) {
                const double ms =
                    std::chrono::duration<double, std::milli>(Answer(route, typed)).count();
                Figures& f = figures[{generator.name, route.name}];
                f.ms.push_back(ms);
                if (ms > f.worst) {
                    f.worst = ms;
                    f.worst_query = typed;
                }
                if (ms < kSliceMs && ms > f.largest_quick) {
                    f.largest_quick = ms;
                    f.largest_quick_query = typed;
                }
            }
        }
    }
    double worst = 0;
    std::string worst_where;
    double largest_quick = 0;
    std::string largest_quick_where;
    std::printf("%-26s %-16s %8s %10s %10s  %s\n", "generator", "route", "requests", "median ms",
                "worst ms", "worst query");
    for (auto& [key, f] : figures) {
        std::sort(f.ms.begin(), f.ms.end());
        const std::string shown =
            f.worst_query.size() > 90 ? f.worst_query.substr(0, 87) + "..." : f.worst_query;
        std::printf("%-26s %-16s %8zu %10.3f %10.1f  %s\n", key.first.c_str(), key.second.c_str(),
                    f.ms.size(), f.ms[f.ms.size() / 2], f.worst, shown.c_str());
        if (!f.largest_quick_query.empty()) {
            const std::string quick = f.largest_quick_query.size() > 90
                                          ? f.largest_quick_query.substr(0, 87) + "..."
                                          : f.largest_quick_query;
            std::printf("%-26s %-16s %8s %10s %10.3f  within the slice: %s\n", "", "", "", "",
                        f.largest_quick, quick.c_str());
        }
        if (f.worst > worst) {
            worst = f.worst;
            worst_where = key.second + ": " + f.worst_query;
        }
        if (f.largest_quick > largest_quick) {
            largest_quick = f.largest_quick;
            largest_quick_where = key.second + ": " + f.largest_quick_query;
        }
    }
    std::printf("costliest request within the slice: %.3f ms (slice %.0f ms)\n  %s\n",
                largest_quick, kSliceMs, largest_quick_where.c_str());
    std::printf("worst request: %.1f ms of processor time (budget %lld ms)\n  %s\n", worst,
                static_cast<long long>(kBudget.count()), worst_where.c_str());
    return worst <= static_cast<double>((kBudget + kMargin).count()) ? 0 : 1;
}
