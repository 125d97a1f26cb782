#include "balancer/typed_balance.h"

#include <chrono>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "balancer/charge_reading.h"
#include "balancer/reaction/read_reaction.h"
#include "text/ascii.h"

namespace zentavir::balancer {
namespace {

// Bounds on the search for a hint, so that a refusal never costs much more than an answer.
constexpr std::size_t kMostTries = 8;
constexpr std::chrono::milliseconds kTryTime{20};

bool EndsSpecies(char c) { return c == ' ' || c == '+' || c == '=' || c == '<' || c == '>'; }

// The species of `text` around byte `at`.
std::string SpeciesAround(const std::string& text, std::size_t at) {
    std::size_t start = at;
    while (start > 0 && !EndsSpecies(text[start - 1])) --start;
    std::size_t end = at;
    while (end < text.size() && !EndsSpecies(text[end])) ++end;
    return text.substr(start, end - start);
}

// The first candidate of ZeroForOCandidates that lets the reaction balance.
void FindZeroForO(std::string_view typed, Refusal& refusal) {
    for (ZeroForO& candidate : ZeroForOCandidates(typed)) {
        SearchLimits limits;
        limits.max_time = kTryTime;
        if (std::holds_alternative<Balanced>(BalanceText(candidate.text, limits))) {
            refusal.hint = SpeciesAround(candidate.text, candidate.at);
            refusal.corrected = std::move(candidate.text);
            return;
        }
    }
}

}  // namespace

Outcome<Balanced> BalanceText(std::string_view text, const SearchLimits& limits) {
    Outcome<Reaction> reaction = ReadReaction(text);
    if (auto* refusal = std::get_if<Refusal>(&reaction)) return std::move(*refusal);
    return Balance(std::get<Reaction>(reaction), limits);
}

std::vector<ZeroForO> ZeroForOCandidates(std::string_view typed) {
    std::vector<ZeroForO> candidates;
    for (std::size_t i = 1; i < typed.size() && candidates.size() < kMostTries; ++i) {
        if (typed[i] != '0' || !(IsAsciiLetter(typed[i - 1]) || IsAsciiDigit(typed[i - 1]))) {
            continue;
        }
        std::string text(typed);
        text[i] = 'O';
        candidates.push_back({std::move(text), i});
    }
    return candidates;
}

Outcome<TypedBalance> BalanceTyped(std::string_view typed, OtherWays other_ways,
                                   const SearchLimits& limits) {
    Outcome<Reaction> reaction = ReadReaction(typed);
    if (auto* refusal = std::get_if<Refusal>(&reaction)) {
        if (refusal->code == "unclear-charge") {
            FindChargeReading(typed, *refusal);
        } else if (refusal->hint.empty() && refusal->code != "too-long") {
            FindZeroForO(typed, *refusal);
        }
        return std::move(*refusal);
    }
    Outcome<Balanced> balanced = Balance(std::get<Reaction>(reaction), limits, other_ways);
    if (auto* refusal = std::get_if<Refusal>(&balanced)) {
        if (refusal->code != "too-many-ways") FindZeroForO(typed, *refusal);
        return std::move(*refusal);
    }
    return TypedBalance{std::move(std::get<Reaction>(reaction)),
                        std::move(std::get<Balanced>(balanced))};
}

}  // namespace zentavir::balancer
