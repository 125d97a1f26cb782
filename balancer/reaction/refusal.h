#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zentavir::balancer {

/// What became of a reaction that someone asked to balance, by kind, for the service's counts.
enum class BalanceOutcome {
    kBalanced,
    kUnreadable,     ///< refused by the reader: not a reaction it can read, or past a limit
    kUnbalanceable,  ///< read, but no balance exists (atoms or charges)
    kNotShown,       ///< balanced, but with charges that the tool's page cannot show
    kSearchLimit,    ///< the search for the smallest balance passed a bound on its size
    kSearchTime,     ///< the reaction's work (its search most often) passed its processor time
};

/// Every reason the service answers without a balance. A new kind is one enumerator here and
/// one row in RefusalKindRowOf below; the enumerators keep their default values (0, 1, ...), so
/// that kRefusalKinds can list them all.
enum class RefusalKind {
    // The request itself, before any reaction.
    kBadRequest,
    // The reader: what cannot be read, or passes a limit.
    kEmpty,
    kTooLong,
    kTooManySpecies,
    kCountTooLarge,
    kNestingTooDeep,
    kUnreadable,
    kUnknownSymbol,
    kSmallLetter,
    kLeadingZero,
    kZeroCount,
    kUnknownPhase,
    kUnclearCharge,
    kMismatchedBracket,
    kUnclosedGroup,
    kNoArrow,
    kSeveralArrows,
    kEmptySide,
    // The solver: read, but no balance exists.
    kOnlyZero,
    kCannotTakePart,
    kMustChangeSides,
    kChargeUnbalanced,
    // Every species stands on both sides (or a side is left empty once they are taken out):
    // nothing changes, and an identity is no balance.
    kNothingChanges,
    // Balanced, but the tool's page cannot show charges.
    kChargesOnWebPage,
    // The search for the smallest balance passed a bound.
    kTooManyWays,
    // The reaction's work passed its budget of processor time outside a search.
    kOutOfTime,
    // The service had no room for another long search.
    kBusy,
    // The JSON API was asked with a method other than GET, HEAD and OPTIONS.
    kMethodNotAllowed,
};

/// What a kind of refusal is called for programs and what it counts as.
struct RefusalKindRow {
    /// The kind's name for programs, as "unknown-symbol": the JSON API's error code.
    std::string_view code;
    /// What the refused reaction counts as; nothing when the refusal is of the request, before
    /// any reaction (a bad request, a busy service). A search out of processor time counts as
    /// kSearchTime instead (Refusal::out_of_time).
    std::optional<BalanceOutcome> outcome;
    /// Whether the JSON API answers with it; the tool's page alone refuses charges.
    bool sent_as_json = true;
};

/// The row of `kind`. A switch without a default, so that a kind without a row does not
/// compile (-Wswitch); a value that names no kind gets an empty code.
constexpr RefusalKindRow RefusalKindRowOf(RefusalKind kind) {
    using enum RefusalKind;
    switch (kind) {
        case kBadRequest:
            return {.code = "bad-request", .outcome = std::nullopt};
        case kEmpty:
            return {.code = "empty", .outcome = BalanceOutcome::kUnreadable};
        case kTooLong:
            return {.code = "too-long", .outcome = BalanceOutcome::kUnreadable};
        case kTooManySpecies:
            return {.code = "too-many-species", .outcome = BalanceOutcome::kUnreadable};
        case kCountTooLarge:
            return {.code = "count-too-large", .outcome = BalanceOutcome::kUnreadable};
        case kNestingTooDeep:
            return {.code = "nesting-too-deep", .outcome = BalanceOutcome::kUnreadable};
        case kUnreadable:
            return {.code = "unreadable", .outcome = BalanceOutcome::kUnreadable};
        case kUnknownSymbol:
            return {.code = "unknown-symbol", .outcome = BalanceOutcome::kUnreadable};
        case kSmallLetter:
            return {.code = "small-letter", .outcome = BalanceOutcome::kUnreadable};
        case kLeadingZero:
            return {.code = "leading-zero", .outcome = BalanceOutcome::kUnreadable};
        case kZeroCount:
            return {.code = "zero-count", .outcome = BalanceOutcome::kUnreadable};
        case kUnknownPhase:
            return {.code = "unknown-phase", .outcome = BalanceOutcome::kUnreadable};
        case kUnclearCharge:
            return {.code = "unclear-charge", .outcome = BalanceOutcome::kUnreadable};
        case kMismatchedBracket:
            return {.code = "mismatched-bracket", .outcome = BalanceOutcome::kUnreadable};
        case kUnclosedGroup:
            return {.code = "unclosed-group", .outcome = BalanceOutcome::kUnreadable};
        case kNoArrow:
            return {.code = "no-arrow", .outcome = BalanceOutcome::kUnreadable};
        case kSeveralArrows:
            return {.code = "several-arrows", .outcome = BalanceOutcome::kUnreadable};
        case kEmptySide:
            return {.code = "empty-side", .outcome = BalanceOutcome::kUnreadable};
        case kOnlyZero:
            return {.code = "only-zero", .outcome = BalanceOutcome::kUnbalanceable};
        case kCannotTakePart:
            return {.code = "cannot-take-part", .outcome = BalanceOutcome::kUnbalanceable};
        case kMustChangeSides:
            return {.code = "must-change-sides", .outcome = BalanceOutcome::kUnbalanceable};
        case kChargeUnbalanced:
            return {.code = "charge-unbalanced", .outcome = BalanceOutcome::kUnbalanceable};
        case kNothingChanges:
            return {.code = "nothing-changes", .outcome = BalanceOutcome::kUnbalanceable};
        case kChargesOnWebPage:
            return {.code = "charges-on-web-page",
                    .outcome = BalanceOutcome::kNotShown,
                    .sent_as_json = false};
        case kTooManyWays:
            return {.code = "too-many-ways", .outcome = BalanceOutcome::kSearchLimit};
        case kOutOfTime:
            return {.code = "out-of-time", .outcome = BalanceOutcome::kSearchTime};
        case kBusy:
            return {.code = "busy", .outcome = std::nullopt};
        case kMethodNotAllowed:
            return {.code = "method-not-allowed", .outcome = std::nullopt};
    }
    return {.code = {}, .outcome = std::nullopt, .sent_as_json = false};
}

/// The kind's name for programs, as "unknown-symbol".
constexpr std::string_view RefusalCode(RefusalKind kind) { return RefusalKindRowOf(kind).code; }

namespace detail {

constexpr std::size_t RefusalKindCount() {
    std::size_t count = 0;
    while (!RefusalCode(static_cast<RefusalKind>(count)).empty()) ++count;
    return count;
}

}  // namespace detail

/// Every kind of refusal, in the enumeration's order.
inline constexpr std::array<RefusalKind, detail::RefusalKindCount()> kRefusalKinds = [] {
    std::array<RefusalKind, detail::RefusalKindCount()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<RefusalKind>(i);
    return kinds;
}();

static_assert(
    [] {
        for (std::size_t i = 0; i < kRefusalKinds.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (RefusalCode(kRefusalKinds[i]) == RefusalCode(kRefusalKinds[j])) return false;
            }
        }
        return true;
    }(),
    "each kind of refusal has a code of its own");

/// What a redox skeleton written without its medium lacks: water and H⁺, water and OH⁻, or water.
enum class MissingMedium { kAcid, kBase, kWater };

/// The medium's name for programs: "acid", "base", "water".
constexpr std::string_view MediumCode(MissingMedium medium) {
    switch (medium) {
        case MissingMedium::kAcid:
            return "acid";
        case MissingMedium::kBase:
            return "base";
        case MissingMedium::kWater:
            return "water";
    }
    return {};
}

/// The medium as a textbook names it: «в кислой среде», «в щелочной среде», «не хватает воды».
constexpr std::string_view MediumName(MissingMedium medium) {
    switch (medium) {
        case MissingMedium::kAcid:
            return "в кислой среде";
        case MissingMedium::kBase:
            return "в щелочной среде";
        case MissingMedium::kWater:
            return "не хватает воды";
    }
    return {};
}

/// A refused reaction completed by its medium, balanced: "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O".
struct Completion {
    MissingMedium medium;
    std::string equation;
};

/// Why the service will not balance a reaction, in words (UTF-8) that name what is wrong. Built
/// with every field named: `Refusal{.kind = RefusalKind::kEmpty, .reason = "..."}`.
struct Refusal {
    RefusalKind kind;
    std::string reason;
    std::string species = {};    ///< the species the reason is about, when there is one
    std::size_t position = 0;    ///< the 1-based character of the typed text it is about, or 0
    std::string hint = {};       ///< a likely fix of the species, as "H2O", when one is found
    std::string corrected = {};  ///< the whole reaction with that fix, when there is a hint
    bool out_of_time =
        false;  ///< the bound passed was the processor time (kTooManyWays, kOutOfTime)
    /// The reaction completed by each medium that makes it balance (acid, base, water, in that
    /// order), when a balance refused it.
    std::vector<Completion> completions = {};
};

/// A value, or the refusal that stands in its place.
template <class T>
using OrRefusal = std::variant<T, Refusal>;

}  // namespace zentavir::balancer
