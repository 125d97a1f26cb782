/*
 * Takes out of a reaction what does not change, comparing species by the name that
 * AppendPlainSpecies writes. One pass folds copies on the same side into the first, and a second
 * step drops the names found on both sides. NothingLeft needs the reduced reaction together with
 * the record ReduceReaction returned, so it runs after it.
 */
#include "balancer/reduce_reaction.h"

#include <algorithm>
#include <utility>

#include "balancer/plain_equation.h"
#include "balancer/typed_check.h"

namespace zentavir::balancer {
namespace {

std::string Written(const Species& species) {
    std::string out;
    AppendPlainSpecies(out, species);
    return out;
}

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

// The copy of `species` already kept on its side.
Species& KeptCopy(std::vector<Species>& kept, const Species& species) {
    // A copy must exist, since the result of the search is dereferenced unchecked. ReduceReaction
    // calls this only once the side's list holds the name, and a name enters that list together
    // with its species.
    const std::string name = Written(species);
    return *std::find_if(kept.begin(), kept.end(), [&](const Species& other) {
        return other.side == species.side && Written(other) == name;
    });
}

}  // namespace

Reduced ReduceReaction(Reaction& reaction) {
    Reduced reduced;
    std::vector<std::string> left;
    std::vector<std::string> right;
    std::vector<Species> kept;
    kept.reserve(reaction.species.size());
    for (Species& species : reaction.species) {
        // Written before the species is moved into `kept`, which would leave nothing to name.
        std::string name = Written(species);
        std::vector<std::string>& side = species.side == Side::kLeft ? left : right;
        if (Holds(side, name)) {
            // The copies' coefficients (none typed is 1) add up on the one kept, so that a check
            // of what was typed sees the amount the student wrote.
            Species& first = KeptCopy(kept, species);
            // Added as exact fractions: "H2+3H2" leaves one H2 with 1 + 3 = 4.
            const mpq_class sum =
                TypedCoefficient(first.coefficient) + TypedCoefficient(species.coefficient);
            first.coefficient = sum.get_str();
            // A third copy finds the name already listed, so each is reported once.
            if (!Holds(reduced.merged, name)) reduced.merged.push_back(std::move(name));
            continue;
        }
        side.push_back(std::move(name));
        kept.push_back(std::move(species));
    }
    // `left` holds each name once, so `removed` has no duplicates and follows the left side's
    // order.
    for (const std::string& name : left) {
        if (Holds(right, name)) reduced.removed.push_back(name);
    }
    if (!reduced.removed.empty()) {
        std::erase_if(
            kept, [&](const Species& species) { return Holds(reduced.removed, Written(species)); });
    }
    // Until this line the reaction holds moved-from species.
    reaction.species = std::move(kept);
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
