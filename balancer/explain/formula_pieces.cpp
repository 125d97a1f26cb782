#include "balancer/explain/formula_pieces.h"

#include <array>
#include <optional>
#include <span>

#include "balancer/explain/element_traits.h"
#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// Adds to the atoms from `from` on, which are one piece's.
void AddAtoms(std::vector<AtomCount>& atoms, std::size_t from, int element, const Whole& count) {
    for (std::size_t i = from; i < atoms.size(); ++i) {
        if (atoms[i].element == element) {
            atoms[i].atoms += count;
            return;
        }
    }
    atoms.push_back(AtomCount{element, count});
}

void AddFormula(std::vector<AtomCount>& atoms, const Formula& formula, const Whole& times) {
    for (const Part& part : formula) {
        const Whole part_times = times * Whole(part.count);
        for (const Unit& unit : part.units) {
            const Whole unit_times = part_times * Whole(unit.count);
            if (unit.element != 0) {
                AddAtoms(atoms, 0, unit.element, unit_times);
            } else {
                AddFormula(atoms, unit.group, unit_times);
            }
        }
    }
}

std::string LabelOf(std::span<const AtomCount> atoms) {
    std::string label;
    for (const AtomCount& atom : atoms) {
        label += ElementSymbol(atom.element);
        if (atom.atoms != 1) label += atom.atoms.get_str();
    }
    return label;
}

// The known group a bracketed group is, when it holds only plain atoms written as one.
const KnownGroup* KnownGroupIn(const Formula& group) {
    if (group.size() != 1) return nullptr;
    const std::vector<Unit>& units = group.front().units;
    // No known group is written with more elements than this.
    std::array<GroupAtom, 8> atoms;
    if (units.size() > atoms.size()) return nullptr;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i].element == 0) return nullptr;
        atoms[i] = GroupAtom{units[i].element, units[i].count};
    }
    return FindKnownGroup(std::span<const GroupAtom>(atoms.data(), units.size()));
}

bool SameAtom(const Unit& unit, const GroupAtom& atom) {
    return unit.element != 0 && unit.element == atom.element && unit.count == atom.count;
}

const KnownGroup& Disulfide() {
    static const KnownGroup disulfide{"S2", {{16, 2}}, GroupRole::kAnion, {-2}};
    return disulfide;
}

class PieceReader {
  public:
    explicit PieceReader(PieceReading& reading) : reading_(reading) {}

    void ReadPart(const Part& part, std::size_t index, long charge) {
        part_ = index;
        copies_ = part.count;
        remainder_first_ = reading_.atoms.size();
        const std::size_t first_group = reading_.pieces.size();
        const std::vector<Unit>& units = part.units;
        std::size_t from = 0;
        std::size_t to = units.size();
        bool cation = false;
        // A salt of ammonium starts with NH4 written plainly: NH4NO3, NH4Cl.
        if (units.size() > 2 && units[0].element == 7 && units[0].count == 1 &&
            units[1].element == 1 && units[1].count == 4) {
            static const KnownGroup* const ammonium = [] {
                const GroupAtom atoms[] = {{7, 1}, {1, 4}};
                return FindKnownGroup(atoms);
            }();
            AddGroup(ammonium, 1);
            from = 2;
            cation = true;
        }
        if (const KnownGroup* anion = TrailingAnion(units, from, cation)) {
            AddGroup(anion, 1);
            to -= anion->atoms.size();
        }
        for (std::size_t i = from; i < to; ++i) ReadUnit(units[i], 1);
        std::vector<AtomCount>& atoms = reading_.atoms;
        const std::size_t remainder_size = atoms.size() - remainder_first_;
        Piece remainder{
            LabelOf(std::span<const AtomCount>(atoms).subspan(remainder_first_, remainder_size)),
            remainder_first_,
            remainder_size,
            copies_,
            nullptr,
            index,
            charge};
        // The remainder's atoms gather while its groups are met, so the groups' follow them.
        for (std::size_t i = first_group; i < reading_.pieces.size(); ++i) {
            Piece& piece = reading_.pieces[i];
            piece.first = atoms.size();
            for (const GroupAtom& atom : piece.group->atoms) {
                AddAtoms(atoms, piece.first, atom.element, Whole(atom.count));
            }
            piece.size = atoms.size() - piece.first;
        }
        reading_.pieces.push_back(std::move(remainder));
    }

  private:
    // The anion a salt's formula ends with, written plainly (K2Cr2O7, NaHCO3, H2SO4), where what
    // stands before it is a cation: metals, hydrogen, NH4 or groups in brackets. CH3COOH does not
    // end with the hydroxide ion.
    const KnownGroup* TrailingAnion(const std::vector<Unit>& units, std::size_t from,
                                    bool cation) const {
        const auto cation_before = [&](std::size_t end) {
            bool any = cation;
            for (std::size_t i = from; i < end; ++i) {
                const Unit& unit = units[i];
                if (unit.element != 0 && unit.element != 1 && !TraitsOf(unit.element).metal) {
                    return false;
                }
                any = true;
            }
            return any;
        };
        for (const KnownGroup* anion : AnionsLongestFirst()) {
            const std::size_t length = anion->atoms.size();
            if (units.size() - from < length) continue;
            const std::size_t start = units.size() - length;
            bool same = true;
            for (std::size_t k = 0; k < length && same; ++k) {
                same = SameAtom(units[start + k], anion->atoms[k]);
            }
            if (same && cation_before(start)) return anion;
        }
        // Pyrite and its kin hold the disulfide ion: FeS2 is Fe(+2) and S2(2−).
        if (!cation && units.size() - from == 2 && units[from].element != 0 &&
            units[from].count == 1 && FormsDisulfide(units[from].element) &&
            SameAtom(units[from + 1], GroupAtom{16, 2})) {
            return &Disulfide();
        }
        return nullptr;
    }

    // `times`: how many of `unit` one copy of the part holds beyond its own count.
    void ReadUnit(const Unit& unit, const Whole& times) {
        const Whole count = times * Whole(unit.count);
        if (unit.element != 0) {
            AddAtoms(reading_.atoms, remainder_first_, unit.element, count);
            return;
        }
        if (const KnownGroup* group = KnownGroupIn(unit.group)) {
            AddGroup(group, count);
            return;
        }
        // A bracket that is no known group ([Fe(CN)6]): its own atoms stay with the part, the
        // known groups inside it (CN) are taken out.
        for (const Part& inner : unit.group) {
            for (const Unit& inner_unit : inner.units) {
                ReadUnit(inner_unit, count * Whole(inner.count));
            }
        }
    }

    // `times`: how many of the group one copy of the part holds. Its atoms are added once the
    // part is read.
    void AddGroup(const KnownGroup* group, const Whole& times) {
        reading_.pieces.push_back(
            Piece{std::string(group->text), 0, 0, copies_ * times, group, part_, 0});
    }

    PieceReading& reading_;
    std::size_t remainder_first_ = 0;  // where the part's remainder's atoms start
    std::size_t part_ = 0;
    Whole copies_ = 1;  // the part's own count: 5 in CuSO4*5H2O
};

}  // namespace

std::vector<AtomCount> CountAtoms(const Formula& formula) {
    std::vector<AtomCount> atoms;
    atoms.reserve(4);
    AddFormula(atoms, formula, 1);
    return atoms;
}

PieceReading ReadPieces(const Species& species) {
    PieceReading reading;
    // Enough for the common formulas: a part is rarely more than a cation, a group and a few
    // elements.
    reading.pieces.reserve(2 * species.formula.size() + 1);
    reading.atoms.reserve(4 * species.formula.size() + 4);
    PieceReader reader(reading);
    for (std::size_t i = 0; i < species.formula.size(); ++i) {
        reader.ReadPart(species.formula[i], i, i == 0 ? species.charge : 0);
    }
    return reading;
}

PieceReading ReadWhole(const Species& species) {
    PieceReading reading;
    reading.atoms = CountAtoms(species.formula);
    reading.pieces.push_back(
        Piece{LabelOf(reading.atoms), 0, reading.atoms.size(), 1, nullptr, 0, species.charge});
    return reading;
}

}  // namespace zentavir::balancer::explain
