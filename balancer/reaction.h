#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zentavir::balancer {

struct Part;

/// One element with its count ("O2"), or a group with its count ("(NH4)2"): `element` is 0 and
/// `group` holds the group's parts.
struct Unit {
    int element = 0;
    std::uint32_t count = 1;
    std::vector<Part> group;
};

/// A stretch of units; in a hydrate or adduct, the parts after the first carry their leading
/// count ("CuSO4*5H2O": the parts "CuSO4" (count 1) and "H2O" (count 5)).
struct Part {
    std::uint32_t count = 1;
    std::vector<Unit> units;
};

/// A formula as it was written, groups and hydrate parts kept, phase mark and coefficient left out.
using Formula = std::vector<Part>;

enum class Side { kLeft, kRight };

struct Species {
    Formula formula;
    Side side = Side::kLeft;
    std::string written;  ///< the formula as typed (UTF-8), for reasons that name it
};

struct Reaction {
    std::vector<Species> species;  ///< left side first, then right side, in the order typed
};

/// What kind of refusal it is, for the service's counts.
enum class RefusalKind {
    kUnreadable,     ///< not a reaction the reader takes, or past one of its limits
    kUnbalanceable,  ///< read, but no balance exists
    kSearchLimit,    ///< the search for the smallest balance passed its bound
};

/// Why the service will not balance a reaction, in words (UTF-8) that name what is wrong.
struct Refusal {
    std::string reason;
    RefusalKind kind = RefusalKind::kUnreadable;
};

template <class T>
using Outcome = std::variant<T, Refusal>;

}  // namespace zentavir::balancer
