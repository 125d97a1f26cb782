#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "balancer/reaction/refusal.h"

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
    /// The coefficient typed before it ("2", "1/2", "0.5"), empty when none; never used by the
    /// balance, which finds its own.
    std::string coefficient;
    /// The marks typed after the formula ("(конц.)", "(г)", "↑", "(aq)"), white space left out;
    /// shown beside the species, never part of the balance.
    std::string marks;
};

struct Reaction {
    std::vector<Species> species;  ///< left side first, then right side, in the order typed
    /// What stands on or beside the arrow ("t°", "(кат. Pt)", "эл. ток"), as typed; never
    /// part of the balance.
    std::vector<std::string> conditions;
    /// The heat written after a side ("+572 кДж", "-Q", "ΔH = -286 кДж"), as read; never part
    /// of the balance.
    std::string heat;
};

}  // namespace zentavir::balancer
