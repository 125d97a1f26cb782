#pragma once

#include <cstddef>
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
    Formula formula;  ///< empty for the electron
    Side side = Side::kLeft;
    std::string written;  ///< the formula as read (look-alike letters made Latin), for reasons
    long charge = 0;      ///< in elementary charges: Fe{3+} is 3, the electron -1
};

struct Reaction {
    std::vector<Species> species;  ///< left side first, then right side, in the order typed
};

/// Why the service will not balance a reaction, in words (UTF-8) that name what is wrong.
struct Refusal {
    std::string reason;
    std::string code;          ///< the kind of refusal for programs, as "unknown-symbol"
    std::string species;       ///< the species the reason is about, when there is one
    std::size_t position = 0;  ///< the 1-based character of the typed text it is about, or 0
    std::string hint;          ///< a likely fix of the species, as "H2O", when one is found
    std::string corrected;     ///< the whole reaction with that fix, when there is a hint
    bool out_of_time = false;  ///< "too-many-ways": the bound passed was the processor time
};

template <class T>
using Outcome = std::variant<T, Refusal>;

}  // namespace zentavir::balancer
