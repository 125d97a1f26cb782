#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "balancer/explain/exact_number.h"
#include "balancer/explain/known_groups.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// An element and how many of its atoms there are.
struct AtomCount {
    int element = 0;
    Whole atoms;
};

/// A part of a formula that textbooks give states of its own: a known ion or molecule (NH4 and
/// NO3 in NH4NO3, CN in K4[Fe(CN)6], NH3 in [Cu(NH3)4]SO4), a hydrate or adduct part (FeO and
/// Fe2O3 in FeO*Fe2O3), or what is left of a part once its known groups are taken out (K4Fe).
struct Piece {
    std::string label;                  ///< "NH4", "FeO", or the atoms left, "K4Fe"
    std::vector<AtomCount> atoms;       ///< in one piece, in the order written
    Whole multiplicity = 1;             ///< pieces like it in one formula unit
    const KnownGroup* group = nullptr;  ///< the known group it is, if it is one
    std::size_t part = 0;               ///< the hydrate part it belongs to (0: the first)
};

/// A species read into pieces. Each hydrate part has one remainder piece (possibly without
/// atoms), whose charge is what the part's charge leaves once its known groups have theirs.
struct PieceReading {
    std::vector<Piece> pieces;
    /// For each part: the index of its remainder piece in `pieces`, and the part's charge (the
    /// species' charge for the first part, 0 for the others).
    std::vector<std::size_t> remainder;
    std::vector<long> part_charge;
};

/// Reads `species` into its pieces as a textbook does. A formula without known groups or parts
/// is one remainder piece.
PieceReading ReadPieces(const Species& species);

/// The whole species as one piece (every group and part dissolved), for when the pieces
/// contradict the rules.
PieceReading ReadWhole(const Species& species);

/// The atoms of a formula by element, in the order each element first appears.
std::vector<AtomCount> CountAtoms(const Formula& formula);

}  // namespace zentavir::balancer::explain
