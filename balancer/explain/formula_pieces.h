#pragma once

#include <cstddef>
#include <span>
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
    std::size_t first = 0;              ///< its atoms, in the order written: the reading's
    std::size_t size = 0;               ///< `atoms` from `first` on
    Whole multiplicity = 1;             ///< pieces like it in one formula unit
    const KnownGroup* group = nullptr;  ///< the known group it is, if it is one
    std::size_t part = 0;               ///< the hydrate part it belongs to (0: the first)
    /// A piece that is no known group is what is left of its part, the part's last piece; it
    /// holds the part's charge: the species' for the first part, 0 for the others.
    long part_charge = 0;
};

/// A species read into pieces: each hydrate part's known groups, then the part's remainder
/// (possibly without atoms), whose charge is what the part's charge leaves once its known
/// groups have theirs. The pieces' atoms stand in one list, so that a reading costs two heap
/// blocks however many pieces it has.
struct PieceReading {
    std::vector<Piece> pieces;
    std::vector<AtomCount> atoms;

    std::span<const AtomCount> AtomsOf(const Piece& piece) const {
        return std::span<const AtomCount>(atoms).subspan(piece.first, piece.size);
    }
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
