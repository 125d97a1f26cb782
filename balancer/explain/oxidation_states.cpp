#include "balancer/explain/oxidation_states.h"

#include <algorithm>
#include <cstddef>

#include "balancer/explain/element_traits.h"

namespace zentavir::balancer::explain {
namespace {

// The verdict of the rules on one piece of a species.
enum class PieceVerdict {
    kDetermined,    // every element has its state, and they add up to the charge
    kOpen,          // the rules leave some open
    kContradicted,  // the rules give states that do not add up to the charge
};

struct PieceStates {
    PieceVerdict verdict = PieceVerdict::kDetermined;
    std::vector<std::optional<Fraction>> states;  // one per atom count given
};

// The states of `atoms` (one piece, with charge `charge`) by the rules of OxidationStates. In a
// piece of a larger compound (`in_compound`), a lone element the rules fix must have its fixed
// state: K2 left of MnO4 in K2MnO4 cannot carry +1, which is how the manganate is told apart.
PieceStates StatesInPiece(const std::vector<AtomCount>& atoms, const Fraction& charge,
                          bool in_compound);

constexpr int kHydrogen = 1;
constexpr int kBoron = 5;
constexpr int kCarbon = 6;
constexpr int kOxygen = 8;
constexpr int kFluorine = 9;
constexpr int kAluminium = 13;

struct ReadingStates {
    std::vector<Fraction> charge;  // each piece's
    std::vector<PieceStates> states;
};

// The states of every piece, or nothing when one of them contradicts the rules. `alternative`
// picks each known group's charge where it has several.
std::optional<ReadingStates> StatesOfPieces(const PieceReading& reading, std::size_t alternative) {
    std::vector<Fraction> charge(reading.pieces.size());
    std::vector<Fraction> left(reading.part_charge.begin(), reading.part_charge.end());
    for (std::size_t i = 0; i < reading.pieces.size(); ++i) {
        const Piece& piece = reading.pieces[i];
        if (piece.group == nullptr) continue;
        const auto& charges = piece.group->charges;
        charge[i] = charges[std::min(alternative, charges.size() - 1)];
        left[piece.part] -= charge[i] * piece.multiplicity;
    }
    for (std::size_t part = 0; part < reading.remainder.size(); ++part) {
        const Piece& remainder = reading.pieces[reading.remainder[part]];
        if (remainder.atoms.empty()) {
            if (sgn(left[part]) != 0) return std::nullopt;
            continue;
        }
        charge[reading.remainder[part]] = left[part] / remainder.multiplicity;
    }
    std::vector<PieceStates> states;
    states.reserve(reading.pieces.size());
    for (std::size_t i = 0; i < reading.pieces.size(); ++i) {
        states.push_back(
            StatesInPiece(reading.pieces[i].atoms, charge[i], reading.pieces.size() > 1));
        if (states.back().verdict == PieceVerdict::kContradicted) return std::nullopt;
    }
    return ReadingStates{std::move(charge), std::move(states)};
}

std::size_t Alternatives(const PieceReading& reading) {
    std::size_t most = 1;
    for (const Piece& piece : reading.pieces) {
        if (piece.group != nullptr) most = std::max(most, piece.group->charges.size());
    }
    return most;
}

// Points into the reading and its states, which outlive it: copying a fraction costs a heap
// block of GMP's.
struct Entry {
    const Piece* piece;
    const Fraction* charge;
    Whole atoms;
    const Fraction* state;
};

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

PieceStates StatesInPiece(const std::vector<AtomCount>& atoms, const Fraction& charge,
                          bool in_compound) {
    const std::size_t n = atoms.size();
    PieceStates result{PieceVerdict::kDetermined, std::vector<std::optional<Fraction>>(n)};
    auto& states = result.states;
    if (n == 0) {
        if (sgn(charge) != 0) result.verdict = PieceVerdict::kContradicted;
        return result;
    }
    if (n == 1) {
        states[0] = charge / atoms[0].atoms;
        const auto fixed = FixedState(atoms[0].element);
        if (in_compound && fixed && *states[0] != *fixed) {
            result.verdict = PieceVerdict::kContradicted;
        }
        return result;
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
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n; ++i) {
        if (!states[i]) open.push_back(i);
    }
    while (open.size() > 1) {
        const auto most = std::max_element(open.begin(), open.end(), [&](auto a, auto b) {
            return TraitsOf(atoms[a].element).electronegativity <
                   TraitsOf(atoms[b].element).electronegativity;
        });
        const ElementTraits& t = TraitsOf(atoms[*most].element);
        if (organic || t.electronegativity == 0 || !t.lowest_state) {
            result.verdict = PieceVerdict::kOpen;
            return result;
        }
        states[*most] = *t.lowest_state;
        open.erase(most);
    }
    Fraction rest = charge;
    for (std::size_t i = 0; i < n; ++i) {
        if (states[i]) rest -= *states[i] * atoms[i].atoms;
    }
    if (open.size() == 1) {
        Fraction state = rest / atoms[open[0]].atoms;
        states[open[0]] = state;
    } else if (sgn(rest) != 0) {
        result.verdict = PieceVerdict::kContradicted;
    }
    return result;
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
    std::optional<ReadingStates> states;
    for (std::size_t k = 0; k < Alternatives(reading) && !states; ++k) {
        states = StatesOfPieces(reading, k);
    }
    if (!states) {
        reading = ReadWhole(species);
        states = StatesOfPieces(reading, 0);
    }
    result.elements.reserve(totals.size());
    std::vector<Entry> entries;  // kept from one element to the next: one heap block in all
    for (const AtomCount& total : totals) {
        ElementState element{total.element, total.atoms, std::nullopt, {}};
        entries.clear();
        bool open = !states.has_value();
        for (std::size_t i = 0; states && i < reading.pieces.size(); ++i) {
            const Piece& piece = reading.pieces[i];
            for (std::size_t a = 0; a < piece.atoms.size(); ++a) {
                if (piece.atoms[a].element != total.element) continue;
                const auto& state = states->states[i].states[a];
                if (!state) {
                    open = true;
                    continue;
                }
                entries.push_back(Entry{&piece, &states->charge[i],
                                        piece.atoms[a].atoms * piece.multiplicity, &*state});
            }
        }
        const auto differs = [&](const Entry& entry) {
            return *entry.state != *entries.front().state;
        };
        if (!open && !entries.empty() &&
            std::none_of(entries.begin() + 1, entries.end(), differs)) {
            // One state for every atom of the element (the usual case): it is their average,
            // and there are no groups to tell apart. Checked on the counts, as the sum would be.
            Whole atoms = 0;
            for (const Entry& entry : entries) atoms += entry.atoms;
            if (atoms == total.atoms) {
                element.state = *entries.front().state;
                result.elements.push_back(std::move(element));
                continue;
            }
        }
        if (!open) {
            Fraction sum = 0;
            for (const Entry& entry : entries) sum += *entry.state * entry.atoms;
            element.state = sum / total.atoms;
            for (const Entry& entry : entries) {
                const auto same = std::find_if(
                    element.groups.begin(), element.groups.end(), [&](const GroupState& g) {
                        return g.group == entry.piece->label && g.state == *entry.state;
                    });
                if (same != element.groups.end()) {
                    same->atoms += entry.atoms;
                } else {
                    element.groups.push_back(
                        GroupState{entry.piece->label, *entry.charge, entry.atoms, *entry.state});
                }
            }
            const bool differ = std::any_of(
                element.groups.begin(), element.groups.end(),
                [&](const GroupState& g) { return g.state != element.groups.front().state; });
            if (!differ) element.groups.clear();
        }
        result.elements.push_back(std::move(element));
    }
    return result;
}

}  // namespace zentavir::balancer::explain
