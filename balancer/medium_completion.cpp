/*
 * Picks out the refusals that a missing medium could explain, builds copies of the reaction with
 * water, H⁺ or OH⁻ added, and ranks the balances found for them. Nothing is balanced here: the
 * candidates go back to the caller. The added species start as fixed templates whose side is a
 * mere placeholder, set when each is placed in a copy. The given reaction is left unchanged.
 */
#include "balancer/medium_completion.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "balancer/plain_equation.h"
#include "balancer/reaction/elements.h"

namespace zentavir::balancer {
namespace {

Species Water() {
    const int hydrogen = AtomicNumber("H");
    const int oxygen = AtomicNumber("O");
    return Species{.formula = {Part{.count = 1,
                                    .units = {Unit{.element = hydrogen, .count = 2, .group = {}},
                                              Unit{.element = oxygen, .count = 1, .group = {}}}}},
                   .side = Side::kLeft,
                   .written = "H2O",
                   .charge = 0,
                   .coefficient = {},
                   .marks = {}};
}

// The formula holds just the H; the + stands in `charge`, which is what lets this species close a
// charge.
Species Proton() {
    return Species{
        .formula = {Part{.count = 1,
                         .units = {Unit{.element = AtomicNumber("H"), .count = 1, .group = {}}}}},
        .side = Side::kLeft,
        .written = "H{+}",
        .charge = 1,
        .coefficient = {},
        .marks = {}};
}

Species Hydroxide() {
    return Species{
        .formula = {Part{.count = 1,
                         .units = {Unit{.element = AtomicNumber("O"), .count = 1, .group = {}},
                                   Unit{.element = AtomicNumber("H"), .count = 1, .group = {}}}}},
        .side = Side::kLeft,
        .written = "OH{-}",
        .charge = -1,
        .coefficient = {},
        .marks = {}};
}

// Looks through both sides, so water typed as a product counts as held too. Names are compared as
// PlainSpecies gives them, not as `written`.
bool Holds(const Reaction& reaction, const Species& added) {
    const std::string name = PlainSpecies(added);
    return std::any_of(reaction.species.begin(), reaction.species.end(),
                       [&](const Species& species) { return PlainSpecies(species) == name; });
}

// `reaction` with `added` put at the end of its side, each side kept together.
Reaction WithSpecies(Reaction out, Species added, Side side) {
    // Relies on the left species standing before the right ones: the first right one, or the end
    // if there is none, is where the left side stops. Water added on the left of A + B = C gives
    // A, B, H2O, C.
    added.side = side;
    const auto right = std::find_if(out.species.begin(), out.species.end(),
                                    [](const Species& s) { return s.side == Side::kRight; });
    if (side == Side::kLeft) {
        out.species.insert(right, std::move(added));
    } else {
        out.species.push_back(std::move(added));
    }
    return out;
}

void AddCandidates(const Reaction& reaction, MissingMedium medium, std::vector<Species> added,
                   std::vector<MediumCandidate>& candidates) {
    // What the reaction already holds is dropped first, which also halves the placements: with
    // water typed, the acid medium is left with H⁺ alone and two candidates.
    std::erase_if(added, [&](const Species& species) { return Holds(reaction, species); });
    // Without this, 2^0 = 1 placement would add the unchanged reaction as a candidate.
    if (added.empty()) return;
    // Every side for every added species: 2^n placements, n at most 2.
    for (unsigned placement = 0; placement < (1U << added.size()); ++placement) {
        Reaction completed = reaction;
        for (std::size_t i = 0; i < added.size(); ++i) {
            // Bit i of `placement` is the side of added[i]: for water and H⁺, placement 2 (binary
            // 10) puts water left and H⁺ right.
            const Side side = (placement >> i & 1U) != 0 ? Side::kRight : Side::kLeft;
            completed = WithSpecies(std::move(completed), added[i], side);
        }
        candidates.push_back({medium, std::move(completed)});
    }
}

}  // namespace

// The kind alone is not enough: a refusal marked out_of_time answers false even for the four kinds
// listed, and any other kind falls to the default.
bool MediumMayBeMissing(const Refusal& refusal) {
    switch (refusal.kind) {
        case RefusalKind::kOnlyZero:
        case RefusalKind::kCannotTakePart:
        case RefusalKind::kMustChangeSides:
        case RefusalKind::kChargeUnbalanced:
            return !refusal.out_of_time;
        default:
            return false;
    }
}

std::vector<MediumCandidate> MediumCandidates(const Reaction& reaction) {
    std::vector<MediumCandidate> candidates;
    const bool ionic = std::any_of(reaction.species.begin(), reaction.species.end(),
                                   [](const Species& species) { return species.charge != 0; });
    // An H⁺ or OH⁻ typed already names the medium: what may be missing then is water alone.
    const bool medium_typed = Holds(reaction, Proton()) || Holds(reaction, Hydroxide());
    if (ionic && !medium_typed) {
        // With nothing held yet, acid and base give four candidates each and water two, ten in
        // all.
        AddCandidates(reaction, MissingMedium::kAcid, {Water(), Proton()}, candidates);
        AddCandidates(reaction, MissingMedium::kBase, {Water(), Hydroxide()}, candidates);
    }
    // Tried for ionic and molecular reactions alike; it adds nothing when water is already there.
    AddCandidates(reaction, MissingMedium::kWater, {Water()}, candidates);
    return candidates;
}

bool BetterCompletion(const std::vector<mpz_class>& coefficients,
                      const std::vector<mpz_class>& than) {
    // The mpz_class start value makes the whole sum run in GMP, so large coefficients cannot
    // overflow it.
    const mpz_class sum = std::accumulate(coefficients.begin(), coefficients.end(), mpz_class(0));
    const mpz_class than_sum = std::accumulate(than.begin(), than.end(), mpz_class(0));
    // Strictly smaller: equal sums answer false whichever way round they are passed.
    return sum < than_sum;
}

}  // namespace zentavir::balancer
