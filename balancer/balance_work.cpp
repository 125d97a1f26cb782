#include "balancer/balance_work.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "balancer/charge_reading.h"
#include "balancer/reaction/elements.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/solver/residue_matrix.h"
#include "balancer/typed_balance.h"

namespace zentavir::balancer {
namespace {

// The number of independent ways to balance is the number of species less the rank of the
// element matrix. The rank is taken modulo a prime (ResidueMatrix): it can come out smaller than
// the true rank (so more ways), never larger, so a reaction is never wrongly taken for quick work.
constexpr std::uint64_t kLargestQuickCount = (std::uint64_t{1} << 32) - 1;

// One species' atoms: for each element, its count modulo the prime and exactly (or past
// kLargestQuickCount, which is all that matters).
struct AtomCounts {
    std::array<std::uint64_t, kElementCount + 1> modular{};
    std::array<std::uint64_t, kElementCount + 1> exact{};
    bool too_large = false;

    void Add(const std::vector<Part>& parts, std::uint64_t modular_times,
             std::uint64_t exact_times) {
        for (const Part& part : parts) {
            const std::uint64_t part_modular = ResidueMultiply(modular_times, Residue(part.count));
            const std::uint64_t part_exact = Times(exact_times, part.count);
            for (const Unit& unit : part.units) {
                const std::uint64_t unit_modular =
                    ResidueMultiply(part_modular, Residue(unit.count));
                const std::uint64_t unit_exact = Times(part_exact, unit.count);
                if (unit.element == 0) {
                    Add(unit.group, unit_modular, unit_exact);
                    continue;
                }
                const auto e = static_cast<std::size_t>(unit.element);
                modular[e] = ResidueAdd(modular[e], unit_modular);
                exact[e] = exact[e] + unit_exact;  // both at most 2^32: no overflow
                if (exact[e] > kLargestQuickCount) too_large = true;
                exact[e] = std::min(exact[e], kLargestQuickCount + 1);
            }
        }
    }

    // The product, held at kLargestQuickCount + 1 once it passes kLargestQuickCount.
    static std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
        if (a != 0 && b > (kLargestQuickCount + 1) / a) return kLargestQuickCount + 1;
        return std::min(a * b, kLargestQuickCount + 1);
    }
};

}  // namespace

bool IsQuickToBalance(const Reaction& reaction) {
    const std::size_t species = reaction.species.size();
    if (species > kQuickSpecies) return false;
    std::vector<AtomCounts> counts(species);
    std::array<bool, kElementCount + 1> present{};
    for (std::size_t j = 0; j < species; ++j) {
        counts[j].Add(reaction.species[j].formula, 1, 1);
        if (counts[j].too_large) return false;
        for (std::size_t e = 1; e <= kElementCount; ++e) present[e] |= counts[j].modular[e] != 0;
    }
    // Charge is conserved like an element: one more row (a half reaction is one way, not two).
    const bool charged = std::any_of(reaction.species.begin(), reaction.species.end(),
                                     [](const Species& s) { return s.charge != 0; });
    const auto elements =
        static_cast<std::size_t>(std::count(present.begin(), present.end(), true));
    // A product's sign makes no difference to the rank.
    ResidueMatrix rows(elements + (charged ? 1 : 0), species);
    std::size_t row = 0;
    for (std::size_t e = 1; e <= kElementCount; ++e) {
        if (!present[e]) continue;
        for (std::size_t j = 0; j < species; ++j) rows.at(row, j) = counts[j].modular[e];
        ++row;
    }
    if (charged) {
        for (std::size_t j = 0; j < species; ++j) {
            rows.at(row, j) = Residue(std::int64_t{reaction.species[j].charge});
        }
    }
    return species - rows.Reduce().size() <= 1;
}

bool IsQuickToAnswer(std::string_view typed) {
    const auto quick = [](std::string_view text) {
        const Outcome<Reaction> reaction = ReadReaction(text);
        const auto* read = std::get_if<Reaction>(&reaction);
        return read == nullptr || IsQuickToBalance(*read);
    };
    if (!quick(typed)) return false;
    // A refusal looks for a hint by balancing other texts: each must be quick work too.
    const std::vector<ZeroForO> candidates = ZeroForOCandidates(typed);
    const std::vector<ChargeReadingCandidate> readings = ChargeReadingCandidates(typed);
    return std::all_of(candidates.begin(), candidates.end(),
                       [&](const ZeroForO& candidate) { return quick(candidate.text); }) &&
           std::all_of(readings.begin(), readings.end(),
                       [&](const ChargeReadingCandidate& reading) { return quick(reading.text); });
}

}  // namespace zentavir::balancer
