#include "balancer/solver/balance.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "balancer/reaction/elements.h"
#include "balancer/solver/one_way_balance.h"
#include "balancer/solver/other_balance.h"
#include "balancer/solver/unbalanceable.h"

namespace zentavir::balancer {
namespace {

// One element's atoms in one species; a reaction's are kept in one list, species by species.
template <class Int>
struct SpeciesAtoms {
    std::size_t species;
    int element;  // 0 for the charge
    Int count;
};

// Adds the atoms of `parts` times `multiplier` to those of species `j`, which end `atoms` from
// `from` on.
template <class Int>
void AddAtoms(const std::vector<Part>& parts, const Int& multiplier, std::size_t j,
              std::size_t from, std::vector<SpeciesAtoms<Int>>& atoms) {
    for (const Part& part : parts) {
        const Int part_multiplier = multiplier * Int(part.count);
        for (const Unit& unit : part.units) {
            const Int times = part_multiplier * Int(unit.count);
            if (unit.element == 0) {
                AddAtoms(unit.group, times, j, from, atoms);
                continue;
            }
            auto it = atoms.begin() + static_cast<std::ptrdiff_t>(from);
            while (it != atoms.end() && it->element != unit.element) ++it;
            if (it == atoms.end()) {
                atoms.push_back({j, unit.element, times});
            } else {
                it->count += times;
            }
        }
    }
}

// Room for the elements of most species at once.
constexpr std::size_t kElementsPerSpecies = 4;

// Elements × species; the products' columns are negated, so a balance is a null vector. Charge
// is conserved like an element, and takes the place of element 0.
template <class Int>
Matrix<Int> ElementMatrix(const Reaction& reaction) {
    std::array<int, kElementCount + 1> row_of;
    row_of.fill(-1);
    std::vector<SpeciesAtoms<Int>> atoms;
    atoms.reserve(reaction.species.size() * kElementsPerSpecies);
    std::size_t rows = 0;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const std::size_t from = atoms.size();
        AddAtoms(reaction.species[j].formula, Int(1), j, from, atoms);
        if (reaction.species[j].charge != 0) {
            atoms.push_back({j, 0, Int(reaction.species[j].charge)});
        }
        for (std::size_t a = from; a < atoms.size(); ++a) {
            if (row_of[atoms[a].element] < 0) row_of[atoms[a].element] = static_cast<int>(rows++);
        }
    }
    Matrix<Int> m(rows, reaction.species.size());
    for (const SpeciesAtoms<Int>& one : atoms) {
        const bool product = reaction.species[one.species].side == Side::kRight;
        m(static_cast<std::size_t>(row_of[one.element]), one.species) =
            product ? -one.count : one.count;
    }
    return m;
}

std::string NameList(const Reaction& reaction, const std::vector<std::size_t>& species) {
    std::string names;
    for (std::size_t i = 0; i < species.size(); ++i) {
        if (i > 0) names += i + 1 == species.size() ? " и " : ", ";
        names += reaction.species[species[i]].written;
    }
    return names;
}

// Besides the text, the refusal carries a kind and the names, which ExplainCharge reads to decide
// whether this reason should stand.
Refusal Explain(const Reaction& reaction, const Unbalanceable& why) {
    const std::string names = NameList(reaction, why.species);
    const bool one = why.species.size() == 1;
    switch (why.why) {
        case Unbalanceable::Why::kOnlyZero:
            return {.kind = RefusalKind::kOnlyZero,
                    .reason =
                        "уравнять нельзя: атомы сходятся, только когда все коэффициенты "
                        "равны 0 (нет ли опечатки в формуле?)"};
        case Unbalanceable::Why::kCannotTakePart:
            return {.kind = RefusalKind::kCannotTakePart,
                    .reason = names + (one ? " не может" : " не могут") +
                              " участвовать в этой реакции: при любом уравнивании коэффициент у " +
                              (one ? "него" : "них") + " равен 0",
                    .species = names};
        case Unbalanceable::Why::kMustChangeSides:
            // With no species to name, the refusal's species stay empty, and ExplainCharge may
            // still replace it.
            if (why.species.empty()) {
                return {.kind = RefusalKind::kMustChangeSides,
                        .reason =
                            "уравнять, не перенося веществ в другую часть реакции, нельзя: "
                            "некоторые пришлось бы перенести"};
            }
            if (one) {
                const bool left = reaction.species[why.species[0]].side == Side::kLeft;
                return {.kind = RefusalKind::kMustChangeSides,
                        .reason = names + " пришлось бы перенести в " +
                                  (left ? "правую" : "левую") +
                                  " часть: там, где оно стоит, реакцию не уравнять",
                        .species = names};
            }
            return {.kind = RefusalKind::kMustChangeSides,
                    .reason = names +
                              " пришлось бы перенести в другую часть: там, где они стоят, "
                              "реакцию не уравнять",
                    .species = names};
    }
    // The cases above all return, so only a value outside them gets here.
    throw std::logic_error("unknown reason");
}

// From this many species on, elimination modulo a prime comes first: exact elimination's numbers
// grow with the reaction, while the cheap route's cost does not depend on them. Below, exact
// elimination on 64-bit numbers is the faster.
constexpr std::size_t kModularFrom = 12;

// The cast cuts off fractions: a limit of 1500 microseconds reads as 1.
std::string Milliseconds(const WorkBudget& budget) {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(budget.Limit()).count());
}

std::string BoundInWords(SearchTooLarge::Bound bound, const SearchLimits& limits,
                         const WorkBudget& budget) {
    using B = SearchTooLarge::Bound;
    switch (bound) {
        case B::kConstraints:
            return "предел неравенств (" + std::to_string(limits.max_constraints) + ")";
        case B::kSteps:
            return "предел пробных значений (" + std::to_string(limits.max_steps) + ")";
        case B::kBranches:
            return "предел ветвей (" + std::to_string(limits.max_branches) + ")";
        case B::kDepth:
            return "предел вложенности ветвей";
        case B::kTime:
            // The time comes from the budget, not from limits.max_time, because a caller may pass
            // a budget of another size.
            return "предел процессорного времени (" + Milliseconds(budget) + " мс)";
        case B::kSpecies:
            return "предел числа веществ";
    }
    throw std::logic_error("unknown bound");
}

template <class Int>
OrRefusal<Balanced> Solve(const Reaction& reaction, const SearchLimits& limits, WorkBudget& budget,
                          OtherWays other_ways) {
    const Matrix<Int> m = ElementMatrix<Int>(reaction);
    std::optional<std::vector<Int>> x;
    // The number of ways, where the route that found the balance has told it: the one way of
    // OneWayBalance, or what the search's elimination left free.
    std::size_t ways = 0;
    if (m.columns() >= kModularFrom) {
        x = OneWayBalance(m, budget);
        if (x) ways = 1;
    }
    if (!x) x = SmallestBalance(m, limits, budget, SearchGoal::kSmallest, &ways);
    if (!x) return Explain(reaction, Diagnose(m, limits, budget));
    // The search is exact; this check is cheap and keeps a wrong answer from ever leaving.
    for (std::size_t r = 0; r < m.rows(); ++r) {
        budget.Spend(m.columns() * WorkSteps((*x)[0]));
        Int sum = 0;
        for (std::size_t j = 0; j < m.columns(); ++j) sum += m(r, j) * (*x)[j];
        if (Sign(sum) != 0) throw std::logic_error("the balance found does not balance");
    }
    Balanced balanced;
    balanced.coefficients.reserve(x->size());
    for (const Int& c : *x) {
        if (Sign(c) <= 0) throw std::logic_error("the balance found has a coefficient below 1");
        balanced.coefficients.push_back(ToMpz(c));
    }
    // One way has no other balance to find: most reactions are spared a second elimination.
    if (other_ways == OtherWays::kFind && ways != 1) {
        OtherBalance other = FindOtherBalance(m, *x, budget);
        balanced.ways = other.ways;
        balanced.other_way = std::move(other.example);
    }
    return balanced;
}

OrRefusal<Balanced> BalanceAtoms(const Reaction& reaction, const SearchLimits& limits,
                                 WorkBudget& budget, OtherWays other_ways) {
    // Two levels are needed: an exception from the mpz_class run, thrown inside the inner handler,
    // would not reach another handler of the same try, but it does reach the outer ones.
    try {
        try {
            return Solve<CheckedInt>(reaction, limits, budget, other_ways);
        } catch (const Overflow&) {
            return Solve<mpz_class>(reaction, limits, budget, other_ways);
        }
    } catch (const BudgetPassed& passed) {
        // Other limits say nothing about the reaction itself, so they go on to the caller instead
        // of becoming a refusal.
        if (passed.limit != BudgetPassed::Limit::kWhole &&
            passed.limit != BudgetPassed::Limit::kPart) {
            throw;
        }
        return Refusal{.kind = RefusalKind::kOutOfTime,
                       .reason =
                           "на эту реакцию ушло больше процессорного времени, чем отведено "
                           "на одну (" +
                           Milliseconds(budget) + " мс)",
                       .out_of_time = true};
    } catch (const SearchTooLarge& e) {
        // The out_of_time flag is set for the time bound alone; after the other bounds
        // ExplainCharge may still try the reaction without charges.
        return Refusal{.kind = RefusalKind::kTooManyWays,
                       .reason =
                           "у этой реакции слишком много независимых способов уравнивания, "
                           "чтобы найти наименьший: поиск вышел за " +
                           BoundInWords(e.bound, limits, budget),
                       .out_of_time = e.bound == SearchTooLarge::Bound::kTime};
    }
}

// A reaction of ions whose atoms balance but whose charges do not: it names the charged species.
// Its work is charged to the reaction's budget.
OrRefusal<Balanced> ExplainCharge(const Reaction& reaction, OrRefusal<Balanced> refused,
                                  const SearchLimits& limits, WorkBudget& budget) {
    // A species on the wrong side is the more exact reason, and moving it is the fix; a refusal
    // for the budget leaves nothing to explain with.
    if (const auto* refusal = std::get_if<Refusal>(&refused);
        refusal != nullptr &&
        ((refusal->kind == RefusalKind::kMustChangeSides && !refusal->species.empty()) ||
         refusal->out_of_time)) {
        return refused;
    }
    // Setting the charges to 0 in a copy drops the charge row. For Fe2+ = Fe3+ the atoms alone
    // balance as 1, 1 while the charges 2 and 3 differ, so both ions are named.
    std::vector<std::size_t> charged;
    Reaction atoms_only = reaction;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        if (reaction.species[j].charge == 0) continue;
        charged.push_back(j);
        atoms_only.species[j].charge = 0;
    }
    // Without charged species the second run would only repeat the first. If it is refused as
    // well, for whatever reason, the first refusal stands. Other ways are left out because only
    // success matters here.
    if (charged.empty() || !std::holds_alternative<Balanced>(
                               BalanceAtoms(atoms_only, limits, budget, OtherWays::kLeaveOut))) {
        return refused;
    }
    const std::string names = NameList(reaction, charged);
    return Refusal{.kind = RefusalKind::kChargeUnbalanced,
                   .reason = "атомы уравниваются, а заряды (" + names +
                             ") — нет: не хватает электронов (e) или другого иона?",
                   .species = names};
}

}  // namespace

// The first run counts charge as well as atoms, so a success needs no further look; the second run
// is paid for by refused reactions only.
OrRefusal<Balanced> Balance(const Reaction& reaction, const SearchLimits& limits,
                            OtherWays other_ways, WorkBudget& budget) {
    OrRefusal<Balanced> balanced = BalanceAtoms(reaction, limits, budget, other_ways);
    if (std::holds_alternative<Balanced>(balanced)) return balanced;
    return ExplainCharge(reaction, std::move(balanced), limits, budget);
}

OrRefusal<Balanced> Balance(const Reaction& reaction, const SearchLimits& limits,
                            OtherWays other_ways) {
    WorkBudget budget(limits.max_time);
    // The slice must be declared after the budget it refers to, so that it is destroyed first, and
    // must live until the call below returns.
    const BudgetSlice on_this_thread(budget);
    return Balance(reaction, limits, other_ways, budget);
}

}  // namespace zentavir::balancer
