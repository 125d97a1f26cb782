#include "balancer/server/balance_work.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "balancer/elements.h"
#include "balancer/read_reaction.h"
#include "balancer/typed_balance.h"

namespace zentavir::balancer {
namespace {

// The number of independent ways to balance is the number of species less the rank of the
// element matrix. The rank is taken modulo a prime: it can come out smaller than the true
// rank (so more ways), never larger, so a reaction is never wrongly taken for quick work.
constexpr std::uint64_t kPrime = 2'147'483'647;  // 2^31 - 1: products fit in 64 bits
constexpr std::uint64_t kLargestQuickCount = (std::uint64_t{1} << 32) - 1;

std::uint64_t Power(std::uint64_t base, std::uint64_t exponent) {
    std::uint64_t result = 1;
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = result * base % kPrime;
        base = base * base % kPrime;
    }
    return result;
}

// One species' atoms: for each element, its count modulo kPrime and exactly (or past
// kLargestQuickCount, which is all that matters).
struct AtomCounts {
    std::array<std::uint64_t, kElementCount + 1> modular{};
    std::array<std::uint64_t, kElementCount + 1> exact{};
    bool too_large = false;

    void Add(const std::vector<Part>& parts, std::uint64_t modular_times,
             std::uint64_t exact_times) {
        for (const Part& part : parts) {
            const std::uint64_t part_modular = modular_times * (part.count % kPrime) % kPrime;
            const std::uint64_t part_exact = Times(exact_times, part.count);
            for (const Unit& unit : part.units) {
                const std::uint64_t unit_modular = part_modular * (unit.count % kPrime) % kPrime;
                const std::uint64_t unit_exact = Times(part_exact, unit.count);
                if (unit.element == 0) {
                    Add(unit.group, unit_modular, unit_exact);
                    continue;
                }
                const auto e = static_cast<std::size_t>(unit.element);
                modular[e] = (modular[e] + unit_modular) % kPrime;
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

// The rank of `rows` (each a row of residues modulo kPrime), by elimination.
std::size_t RankModPrime(std::vector<std::vector<std::uint64_t>> rows, std::size_t columns) {
    std::size_t rank = 0;
    for (std::size_t c = 0; c < columns && rank < rows.size(); ++c) {
        std::size_t pivot = rank;
        while (pivot < rows.size() && rows[pivot][c] == 0) ++pivot;
        if (pivot == rows.size()) continue;
        std::swap(rows[rank], rows[pivot]);
        const std::uint64_t inverse = Power(rows[rank][c], kPrime - 2);
        for (std::size_t r = rank + 1; r < rows.size(); ++r) {
            if (rows[r][c] == 0) continue;
            const std::uint64_t factor = rows[r][c] * inverse % kPrime;
            for (std::size_t k = c; k < columns; ++k) {
                rows[r][k] = (rows[r][k] + (kPrime - factor) * rows[rank][k]) % kPrime;
            }
        }
        ++rank;
    }
    return rank;
}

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
    // A product's sign makes no difference to the rank.
    std::vector<std::vector<std::uint64_t>> rows;
    for (std::size_t e = 1; e <= kElementCount; ++e) {
        if (!present[e]) continue;
        std::vector<std::uint64_t>& row = rows.emplace_back(species);
        for (std::size_t j = 0; j < species; ++j) row[j] = counts[j].modular[e];
    }
    // Charge is conserved like an element: one more row (a half reaction is one way, not two).
    std::vector<std::uint64_t> charges(species);
    for (std::size_t j = 0; j < species; ++j) {
        const long charge = reaction.species[j].charge;
        const std::uint64_t size = charge < 0 ? 0 - static_cast<std::uint64_t>(charge)
                                              : static_cast<std::uint64_t>(charge);
        charges[j] = charge < 0 ? (kPrime - size % kPrime) % kPrime : size % kPrime;
    }
    if (std::any_of(charges.begin(), charges.end(), [](std::uint64_t c) { return c != 0; })) {
        rows.push_back(std::move(charges));
    }
    return species - RankModPrime(std::move(rows), species) <= 1;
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
    return std::all_of(candidates.begin(), candidates.end(),
                       [&](const ZeroForO& candidate) { return quick(candidate.text); });
}

}  // namespace zentavir::balancer
