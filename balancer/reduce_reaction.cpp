#include "balancer/reduce_reaction.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "balancer/plain_equation.h"
#include "balancer/typed_check.h"

namespace zentavir::balancer {
namespace {

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15;  // odd, its bits spread

// Of `kept` (indices of species first on one side), the one named `name`; `none` if none.
std::size_t Named(const std::vector<std::size_t>& kept, const std::vector<std::string>& names,
                  const std::string& name, std::size_t none) {
    const auto found =
        std::find_if(kept.begin(), kept.end(), [&](std::size_t k) { return names[k] == name; });
    return found == kept.end() ? none : *found;
}

void AddToSignature(const std::vector<Part>& parts, std::uint64_t times, std::uint64_t& sum) {
    for (const Part& part : parts) {
        const std::uint64_t part_times = times * part.count;
        for (const Unit& unit : part.units) {
            const std::uint64_t unit_times = part_times * unit.count;
            if (unit.element == 0) {
                AddToSignature(unit.group, unit_times, sum);
            } else {
                sum += unit_times * (static_cast<std::uint64_t>(unit.element) * kMix | 1);
            }
        }
    }
}

// A number two species written the same always share, made of their atoms and charge (in
// arithmetic modulo 2^64), so that species whose numbers differ need not be written out to be
// told apart.
std::uint64_t Signature(const Species& species) {
    std::uint64_t sum = static_cast<std::uint64_t>(species.charge) * kMix;
    AddToSignature(species.formula, 1, sum);
    return sum;
}

// Whether no two species can be the same: most reactions, which are then left as they are
// without a species written out.
bool AllApart(const std::vector<Species>& species) {
    std::vector<std::uint64_t> signatures;
    signatures.reserve(species.size());
    for (const Species& one : species) signatures.push_back(Signature(one));
    std::sort(signatures.begin(), signatures.end());
    return std::adjacent_find(signatures.begin(), signatures.end()) == signatures.end();
}

}  // namespace

Reduced ReduceReaction(Reaction& reaction, std::optional<Reaction>* as_typed) {
    std::vector<Species>& species = reaction.species;
    if (AllApart(species)) return {};
    const std::size_t n = species.size();
    // Each species' plain string is written once; what is reduced is found from them before
    // anything changes, so that a reaction with nothing to reduce is left untouched.
    std::vector<std::string> names;
    names.reserve(n);
    for (const Species& one : species) names.push_back(PlainSpecies(one));
    std::vector<std::size_t> first(n);  // the species each one is a copy of on its side, or itself
    std::vector<std::size_t> left;
    std::vector<std::size_t> right;
    Reduced reduced;
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<std::size_t>& side = species[j].side == Side::kLeft ? left : right;
        first[j] = Named(side, names, names[j], j);
        if (first[j] != j) {
            if (!Holds(reduced.merged, names[j])) reduced.merged.push_back(names[j]);
        } else {
            side.push_back(j);
        }
    }
    std::vector<bool> out(n, false);
    for (const std::size_t k : left) {
        const std::size_t other = Named(right, names, names[k], n);
        if (other == n) continue;
        out[k] = out[other] = true;
        reduced.removed.push_back(names[k]);
    }
    if (!reduced.Any()) return reduced;
    if (as_typed != nullptr) *as_typed = reaction;
    // The copies' coefficients (none typed is 1) add up on the one kept, so that a check of what
    // was typed sees the amount the student wrote.
    for (std::size_t j = 0; j < n; ++j) {
        if (first[j] == j) continue;
        Species& kept = species[first[j]];
        const mpq_class sum =
            TypedCoefficient(kept.coefficient) + TypedCoefficient(species[j].coefficient);
        kept.coefficient = sum.get_str();
    }
    std::size_t to = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (first[j] != j || out[j]) continue;
        if (to != j) species[to] = std::move(species[j]);
        ++to;
    }
    species.erase(species.begin() + static_cast<std::ptrdiff_t>(to), species.end());
    return reduced;
}

std::optional<Refusal> NothingLeft(const Reaction& reaction, const Reduced& reduced) {
    const auto on = [&](Side side) {
        return std::any_of(reaction.species.begin(), reaction.species.end(),
                           [&](const Species& species) { return species.side == side; });
    };
    if (on(Side::kLeft) && on(Side::kRight)) return std::nullopt;
    const bool one = reduced.removed.size() == 1;
    std::string reason = Listed(reduced.removed) + (one ? " стоит" : " стоят") +
                         " в обеих частях и в реакции не " + (one ? "меняется" : "меняются") + "; ";
    // With one side still filled, the reason names the other: "H2O+C=H2O" keeps C on the left, so
    // the right side is the empty one.
    reason += reaction.species.empty()
                  ? "без них не остаётся ничего, что меняется"
                  : std::string("без них ") + (on(Side::kLeft) ? "в правой" : "в левой") +
                        " части ничего не остаётся";
    return Refusal{.kind = RefusalKind::kNothingChanges,
                   .reason = std::move(reason),
                   .species = Listed(reduced.removed)};
}

}  // namespace zentavir::balancer
