#include "balancer/explain/oxidation_states.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "balancer/explain/element_traits.h"

namespace zentavir::balancer::explain {
namespace {

// The verdict of the rules on one piece of a species.
enum class PieceVerdict {
    kDetermined,    // every element has its state, and they add up to the charge
    kOpen,          // the rules leave some open
    kContradicted,  // the rules give states that do not add up to the charge
};

// The states of `atoms` (one piece, with charge `charge`) by the rules of OxidationStates, into
// `states` (one per atom count, none given yet). In a piece of a larger compound
// (`in_compound`), a lone element the rules fix must have its fixed state: K2 left of MnO4 in
// K2MnO4 cannot carry +1, which is how the manganate is told apart.
PieceVerdict StatesInPiece(std::span<const AtomCount> atoms, const Fraction& charge,
                           bool in_compound, std::span<std::optional<Fraction>> states);

constexpr int kHydrogen = 1;
constexpr int kBoron = 5;
constexpr int kCarbon = 6;
constexpr int kOxygen = 8;
constexpr int kFluorine = 9;
constexpr int kAluminium = 13;

struct ReadingStates {
    std::vector<Fraction> charge;                 // each piece's
    std::vector<std::optional<Fraction>> states;  // each of the reading's atom counts'
};

// The states of every piece into `out` (its blocks kept from one try to the next), or false when
// one of them contradicts the rules. `alternative` picks each known group's charge where it has
// several.
bool StatesOfPieces(const PieceReading& reading, std::size_t alternative, ReadingStates& out) {
    out.charge.assign(reading.pieces.size(), Fraction());
    out.states.assign(reading.atoms.size(), std::nullopt);
    // A part's groups stand before its remainder, which takes what they leave of its charge.
    Fraction left = 0;
    for (std::size_t i = 0; i < reading.pieces.size(); ++i) {
        const Piece& piece = reading.pieces[i];
        if (piece.group != nullptr) {
            const auto& charges = piece.group->charges;
            out.charge[i] = charges[std::min(alternative, charges.size() - 1)];
            left -= out.charge[i] * piece.multiplicity;
            continue;
        }
        left += piece.part_charge;
        if (piece.size == 0) {
            if (sgn(left) != 0) return false;
        } else {
            out.charge[i] = left / piece.multiplicity;
        }
        left = 0;
    }
    const std::span<std::optional<Fraction>> states(out.states);
    for (std::size_t i = 0; i < reading.pieces.size(); ++i) {
        const Piece& piece = reading.pieces[i];
        if (StatesInPiece(reading.AtomsOf(piece), out.charge[i], reading.pieces.size() > 1,
                          states.subspan(piece.first, piece.size)) == PieceVerdict::kContradicted) {
            return false;
        }
    }
    return true;
}

std::size_t Alternatives(const PieceReading& reading) {
    std::size_t most = 1;
    for (const Piece& piece : reading.pieces) {
        if (piece.group != nullptr) most = std::max(most, piece.group->charges.size());
    }
    return most;
}

// The state the rules fix for an element whatever its partners: F, the alkali and
// alkaline-earth metals, Al.
std::optional<int> FixedState(int element) {
    const ElementTraits& t = TraitsOf(element);
    if (element == kFluorine) return -1;
    if (t.alkali) return 1;
    if (t.alkaline_earth) return 2;
    if (element == kAluminium) return 3;
    return std::nullopt;
}

PieceVerdict StatesInPiece(std::span<const AtomCount> atoms, const Fraction& charge,
                           bool in_compound, std::span<std::optional<Fraction>> states) {
    const std::size_t n = atoms.size();
    if (n == 0) return sgn(charge) != 0 ? PieceVerdict::kContradicted : PieceVerdict::kDetermined;
    if (n == 1) {
        states[0] = charge / atoms[0].atoms;
        const auto fixed = FixedState(atoms[0].element);
        if (in_compound && fixed && *states[0] != *fixed) return PieceVerdict::kContradicted;
        return PieceVerdict::kDetermined;
    }
    const auto has = [&](int element) {
        return std::any_of(atoms.begin(), atoms.end(),
                           [&](const AtomCount& a) { return a.element == element; });
    };
    const bool organic = has(kCarbon) && has(kHydrogen);
    const auto others_all = [&](std::size_t i, auto&& test) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i && !test(j)) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto fixed = FixedState(atoms[i].element)) states[i] = *fixed;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (atoms[i].element != kHydrogen) continue;
        const bool hydride = others_all(i, [&](std::size_t j) {
            return TraitsOf(atoms[j].element).metal || atoms[j].element == kBoron;
        });
        states[i] = hydride ? -1 : 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (atoms[i].element != kOxygen) continue;
        // With every other element fixed, oxygen takes what they leave: peroxides, superoxides,
        // OF2. Otherwise −2.
        if (!others_all(i, [&](std::size_t j) { return states[j].has_value(); })) states[i] = -2;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int e = atoms[i].element;
        if (!TraitsOf(e).halogen || states[i]) continue;
        const std::size_t other = i == 0 ? 1 : 0;
        const int partner = TraitsOf(atoms[other].element).electronegativity;
        const bool binary_with_less_electronegative =
            n == 2 && partner > 0 && partner < TraitsOf(e).electronegativity;
        if (organic || binary_with_less_electronegative) states[i] = -1;
    }
    std::size_t open = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!states[i]) ++open;
    }
    for (; open > 1; --open) {
        // The first of the most electronegative open elements.
        std::size_t most = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (states[i]) continue;
            if (most == n || TraitsOf(atoms[most].element).electronegativity <
                                 TraitsOf(atoms[i].element).electronegativity) {
                most = i;
            }
        }
        const ElementTraits& t = TraitsOf(atoms[most].element);
        if (organic || t.electronegativity == 0 || !t.lowest_state) return PieceVerdict::kOpen;
        states[most] = *t.lowest_state;
    }
    Fraction rest = charge;
    std::size_t last_open = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (states[i]) {
            rest -= *states[i] * atoms[i].atoms;
        } else {
            last_open = i;
        }
    }
    if (open == 1) {
        states[last_open] = rest / atoms[last_open].atoms;
    } else if (sgn(rest) != 0) {
        return PieceVerdict::kContradicted;
    }
    return PieceVerdict::kDetermined;
}

}  // namespace

bool SpeciesStates::Determined() const {
    return std::all_of(elements.begin(), elements.end(),
                       [](const ElementState& e) { return e.state.has_value(); });
}

SpeciesStates OxidationStates(const Species& species) {
    return OxidationStates(species, CountAtoms(species.formula));
}

SpeciesStates OxidationStates(const Species& species, const std::vector<AtomCount>& totals) {
    SpeciesStates result;
    if (species.formula.empty()) return result;
    PieceReading reading = ReadPieces(species);
    ReadingStates states;
    bool found = false;
    for (std::size_t k = 0; k < Alternatives(reading) && !found; ++k) {
        found = StatesOfPieces(reading, k, states);
    }
    if (!found) {
        reading = ReadWhole(species);
        found = StatesOfPieces(reading, 0, states);
    }
    // Calls `visit(piece, charge, atoms, state)` for each atom count of `element` with a state,
    // in the order of the pieces; returns whether every one of them has its state.
    const auto each_count = [&](int element, auto&& visit) {
        bool determined = true;
        for (std::size_t i = 0; i < reading.pieces.size(); ++i) {
            const Piece& piece = reading.pieces[i];
            for (std::size_t a = piece.first; a < piece.first + piece.size; ++a) {
                if (reading.atoms[a].element != element) continue;
                const std::optional<Fraction>& state = states.states[a];
                if (!state) {
                    determined = false;
                    continue;
                }
                visit(piece, states.charge[i], reading.atoms[a].atoms * piece.multiplicity, *state);
            }
        }
        return determined;
    };
    result.elements.reserve(totals.size());
    for (const AtomCount& total : totals) {
        ElementState element{total.element, total.atoms, std::nullopt, {}};
        if (!found) {
            result.elements.push_back(std::move(element));
            continue;
        }
        // One state for every atom of the element (the usual case): it is their average, and
        // there are no groups to tell apart. Checked on the counts, as the sum would be.
        const Fraction* first = nullptr;
        bool same = true;
        Whole atoms = 0;
        const bool determined = each_count(
            total.element,
            [&](const Piece&, const Fraction&, const Whole& count, const Fraction& state) {
                if (first == nullptr) {
                    first = &state;
                } else if (same && state != *first) {
                    same = false;
                }
                atoms += count;
            });
        if (!determined) {
            result.elements.push_back(std::move(element));
            continue;
        }
        if (first != nullptr && same && atoms == total.atoms) {
            element.state = *first;
            result.elements.push_back(std::move(element));
            continue;
        }
        Fraction sum = 0;
        each_count(total.element, [&](const Piece& piece, const Fraction& charge,
                                      const Whole& count, const Fraction& state) {
            sum += state * count;
            const auto group = std::find_if(
                element.groups.begin(), element.groups.end(),
                [&](const GroupState& g) { return g.group == piece.label && g.state == state; });
            if (group != element.groups.end()) {
                group->atoms += count;
            } else {
                element.groups.push_back(GroupState{piece.label, charge, count, state});
            }
        });
        element.state = sum / total.atoms;
        const bool differ = std::any_of(
            element.groups.begin(), element.groups.end(),
            [&](const GroupState& g) { return g.state != element.groups.front().state; });
        if (!differ) element.groups.clear();
        result.elements.push_back(std::move(element));
    }
    return result;
}

}  // namespace zentavir::balancer::explain
