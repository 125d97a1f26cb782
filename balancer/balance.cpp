/*
 * Balances a reaction by turning it into a matrix of atom counts and searching for its smallest
 * whole-number balance. Balance runs Solve with CheckedInt first and again with mpz_class on
 * overflow; Solve builds the matrix, searches, and either verifies the balance or has the failure
 * diagnosed and put into words. Refusals are returned as values, while a result that fails
 * verification throws std::logic_error.
 */
#include "balancer/balance.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "balancer/elements.h"
#include "balancer/read_reaction.h"
#include "balancer/unbalanceable.h"

namespace zentavir::balancer {
namespace {

template <class Int>
using Atoms = std::vector<std::pair<int, Int>>;  // (atomic number, how many), few per formula

// Element 0 marks a group, which is entered with the counts multiplied so far: Fe2(SO4)3 gives Fe
// 2, S 3, O 12. Counts of a repeated element are summed into one entry, which ElementMatrix relies
// on because it assigns each cell instead of adding to it.
template <class Int>
void AddAtoms(const std::vector<Part>& parts, const Int& multiplier, Atoms<Int>& atoms) {
    for (const Part& part : parts) {
        const Int part_multiplier = multiplier * Int(part.count);
        for (const Unit& unit : part.units) {
            const Int times = part_multiplier * Int(unit.count);
            if (unit.element == 0) {
                AddAtoms(unit.group, times, atoms);
                continue;
            }
            auto it = atoms.begin();
            while (it != atoms.end() && it->first != unit.element) ++it;
            if (it == atoms.end()) {
                atoms.emplace_back(unit.element, times);
            } else {
                it->second += times;
            }
        }
    }
}

// Elements × species; the products' columns are negated, so a balance is a null vector.
template <class Int>
Matrix<Int> ElementMatrix(const Reaction& reaction) {
    // Maps an atomic number to its row, -1 while it has none; rows are numbered as elements first
    // appear. For H2+O2=H2O, H gets row 0 with (2, 0, -2) and O row 1 with (0, 2, -1), which the
    // coefficients 2, 1, 2 bring to zero.
    std::array<int, kElementCount + 1> row_of;
    row_of.fill(-1);
    std::vector<Atoms<Int>> atoms(reaction.species.size());
    std::size_t rows = 0;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        AddAtoms(reaction.species[j].formula, Int(1), atoms[j]);
        for (const auto& [element, count] : atoms[j]) {
            if (row_of[element] < 0) row_of[element] = static_cast<int>(rows++);
        }
    }
    Matrix<Int> m(rows, reaction.species.size());
    for (std::size_t j = 0; j < atoms.size(); ++j) {
        const bool product = reaction.species[j].side == Side::kRight;
        for (const auto& [element, count] : atoms[j]) {
            m(static_cast<std::size_t>(row_of[element]), j) = product ? -count : count;
        }
    }
    return m;
}

std::string NameList(const Reaction& reaction, const std::vector<std::size_t>& species) {
    std::string names;
    for (std::size_t i = 0; i < species.size(); ++i) {
        // Three names come out as "A, B and C".
        if (i > 0) names += i + 1 == species.size() ? " and " : ", ";
        names += reaction.species[species[i]].written;
    }
    return names;
}

Refusal Explain(const Reaction& reaction, const Unbalanceable& why) {
    const std::string names = NameList(reaction, why.species);
    const bool one = why.species.size() == 1;
    switch (why.why) {
        case Unbalanceable::Why::kOnlyZero:
            return {
                "no balance exists: only zero coefficients balance the atoms of this "
                "reaction (is a formula mistyped?)"};
        case Unbalanceable::Why::kCannotTakePart:
            return {names + " cannot take part in this reaction: every balance gives " +
                    (one ? "it" : "them") + " the coefficient 0"};
        case Unbalanceable::Why::kMustChangeSides:
            if (why.species.empty()) {
                return {
                    "no balance keeps every species on its side: some would have to move "
                    "to the other side"};
            }
            if (one) {
                const bool left = reaction.species[why.species[0]].side == Side::kLeft;
                return {names + " would have to move to the " + (left ? "right" : "left") +
                        " side: no balance keeps it where it is"};
            }
            return {names +
                    " would have to move to the other side: no balance keeps them "
                    "where they are"};
    }
    // Reached only by a value outside the cases above, since each of them returns.
    throw std::logic_error("unknown reason");
}

template <class Int>
Outcome<Balanced> Solve(const Reaction& reaction, const SearchLimits& limits) {
    const Matrix<Int> m = ElementMatrix<Int>(reaction);
    const auto x = SmallestBalance(m, limits);
    if (!x) {
        // Diagnose works on the same matrix, so the column numbers it reports index
        // reaction.species directly.
        Refusal refusal = Explain(reaction, Diagnose(m, limits));
        refusal.kind = RefusalKind::kUnbalanceable;
        return refusal;
    }
    // The search is exact; this check is cheap and keeps a wrong answer from ever leaving.
    for (std::size_t r = 0; r < m.rows(); ++r) {
        Int sum = 0;
        for (std::size_t j = 0; j < m.columns(); ++j) sum += m(r, j) * (*x)[j];
        if (Sign(sum) != 0) throw std::logic_error("the balance found does not balance");
    }
    Balanced balanced;
    balanced.coefficients.reserve(x->size());
    for (const Int& c : *x) {
        if (Sign(c) <= 0) throw std::logic_error("the balance found has a coefficient below 1");
        // Converted to mpz_class whichever Int was used, so callers see one type of coefficient.
        balanced.coefficients.push_back(ToMpz(c));
    }
    return balanced;
}

}  // namespace

Outcome<Balanced> Balance(const Reaction& reaction, const SearchLimits& limits) {
    // One deadline serves both attempts, so the retry with mpz_class gets no fresh time. `bounded`
    // points to this local object and must not outlive the call.
    SearchDeadline deadline(limits.max_time);
    SearchLimits bounded = limits;
    bounded.deadline = &deadline;
    try {
        try {
            return Solve<CheckedInt>(reaction, bounded);
        } catch (const Overflow&) {
            // Starts again from the reaction, as nothing of the overflowed attempt is kept. The
            // outer try also covers this handler, so SearchTooLarge from either attempt becomes
            // the refusal below.
            return Solve<mpz_class>(reaction, bounded);
        }
    } catch (const SearchTooLarge&) {
        return Refusal{
            "this reaction balances in too many independent ways to search for its "
            "smallest balance",
            RefusalKind::kSearchLimit};
    }
}

Outcome<Balanced> BalanceText(std::string_view text, const SearchLimits& limits) {
    Outcome<Reaction> reaction = ReadReaction(text);
    if (auto* refusal = std::get_if<Refusal>(&reaction)) return std::move(*refusal);
    return Balance(std::get<Reaction>(reaction), limits);
}

}  // namespace zentavir::balancer
