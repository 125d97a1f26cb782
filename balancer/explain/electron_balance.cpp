/*
 * Works out which atoms change oxidation state between the two sides of a balanced equation and
 * lays out the electrons they move as rows with smallest whole multipliers. The entry point checks
 * its input and hands it to a single-use object, which pairs each element's atoms by state and
 * collects the pairs that differ in one list of changes. Agents, kind of reaction and rows are all
 * derived from that list, so matching has to finish for every element first: the later steps
 * compare changes with one another.
 */
#include "balancer/explain/electron_balance.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// Atoms of an element in one state in one species: all of them in the equation. Points into
// the species' states, which outlive it: a copied fraction or name costs a heap block.
struct Occurrence {
    const Fraction* state;
    std::size_t species = 0;
    std::string_view group;
    Whole count;  // in the equation: coefficient × the atoms in one formula unit
};

// Adds to `side` where the element's atoms are in species `species`: one occurrence for the
// element's state, or one per group where its groups differ.
void AddOccurrences(std::vector<Occurrence>& side, const ElementState& element, std::size_t species,
                    const Whole& coefficient) {
    // With no groups the single state must be set; BalanceElectrons refuses undetermined species
    // before any of this runs.
    if (element.groups.empty()) {
        side.push_back(Occurrence{&*element.state, species, {}, coefficient * element.atoms});
        return;
    }
    for (const GroupState& group : element.groups) {
        side.push_back(Occurrence{&group.state, species, group.group, coefficient * group.atoms});
    }
}

bool Before(const Occurrence& a, const Occurrence& b) {
    if (*a.state != *b.state) return *a.state < *b.state;
    return a.species < b.species;
}

// The element's atoms, if a species holds nothing else: 2 for Cl2, Fe{2+} 1; 0 otherwise.
Whole SingleElementAtoms(const SpeciesStates& states, int element) {
    if (states.elements.size() != 1 || states.elements[0].element != element) return 0;
    return states.elements[0].atoms;
}

std::string SimpleSubstance(int element, const Whole& atoms) {
    std::string text(ElementSymbol(element));
    if (atoms != 1) text += atoms.get_str();
    return text;
}

// Whether d divides n. Zero divides only zero here, which keeps the remainder from being taken by
// zero.
bool Divides(const Whole& d, const Whole& n) { return sgn(d) == 0 ? sgn(n) == 0 : sgn(n % d) == 0; }

// Atoms of the element per formula unit. An element without groups gives its whole count without
// comparing `state`; with groups, the first one in that state counts, and an empty `group` accepts
// any name.
Whole AtomsInState(const SpeciesStates& states, int element, const Fraction& state,
                   const std::string& group) {
    for (const ElementState& e : states.elements) {
        if (e.element != element) continue;
        if (e.groups.empty()) return e.atoms;
        for (const GroupState& g : e.groups) {
            if (g.state == state && (group.empty() || g.group == group)) return g.atoms;
        }
    }
    // Nothing matched: 1 rather than 0, since the count becomes a row's unit and a row's electrons
    // are divided by later.
    return 1;
}

// Keeps references to the caller's data, which must outlive it, and serves one call of Make:
// changes_ is filled there and not cleared.
class BalanceMaker {
  public:
    BalanceMaker(const Reaction& reaction, const std::vector<Whole>& coefficients,
                 const std::vector<SpeciesStates>& states)
        : reaction_(reaction), coefficients_(coefficients), states_(states) {}

    std::optional<ElectronBalance> Make() {
        for (const int element : Elements()) MatchElement(element);
        if (changes_.empty()) return std::nullopt;
        ElectronBalance balance;
        Fraction rise = 0, fall = 0;
        for (const StateChange& change : changes_) {
            const bool rises = change.to > change.from;
            (rises ? balance.oxidized : balance.reduced).push_back(change);
            // A reactant whose atoms rise in state gives electrons up and so is a reducing agent.
            // One species can be in both lists, as Cl2 is when it disproportionates.
            auto& agents = rises ? balance.reducing_agents : balance.oxidizing_agents;
            if (std::find(agents.begin(), agents.end(), change.from_species) == agents.end()) {
                agents.push_back(change.from_species);
            }
            (rises ? rise : fall) += abs(change.to - change.from) * change.atoms;
        }
        // Equal, but for a half reaction written with electrons, which only gives or takes.
        balance.electrons = std::max(rise, fall);
        std::sort(balance.oxidizing_agents.begin(), balance.oxidizing_agents.end());
        std::sort(balance.reducing_agents.begin(), balance.reducing_agents.end());
        balance.kind = Kind(balance);
        MakeRows(balance);
        return balance;
    }

  private:
    // Lists each element once, in order of first appearance, which fixes the order in which
    // changes are found.
    std::vector<int> Elements() const {
        std::vector<int> elements;
        for (const SpeciesStates& species : states_) {
            for (const ElementState& e : species.elements) {
                if (std::find(elements.begin(), elements.end(), e.element) == elements.end()) {
                    elements.push_back(e.element);
                }
            }
        }
        return elements;
    }

    // Pairs the element's atoms on the left with those on the right, both in order of state:
    // in one dimension that pairing makes the total change smallest.
    void MatchElement(int element) {
        std::vector<Occurrence>& left = left_;
        std::vector<Occurrence>& right = right_;
        left.clear();
        right.clear();
        for (std::size_t i = 0; i < states_.size(); ++i) {
            for (const ElementState& e : states_[i].elements) {
                if (e.element != element) continue;
                AddOccurrences(reaction_.species[i].side == Side::kLeft ? left : right, e, i,
                               coefficients_[i]);
            }
        }
        std::sort(left.begin(), left.end(), Before);
        std::sort(right.begin(), right.end(), Before);
        // For 2KMnO4 + 16HCl → 2KCl + 2MnCl2 + 5Cl2 + 8H2O the left has 16 Cl(-1), the right 2 and
        // 4 Cl(-1), then 10 Cl(0). The steps take 2, 4 and 10 atoms, and only the last, between
        // unequal states, is recorded as a change.
        std::size_t l = 0, r = 0;
        while (l < left.size() && r < right.size()) {
            // Has to be a copy: std::min returns a reference to one of the two counts, and the
            // subtraction below would turn that count to zero before the other is reduced.
            const Whole taken = std::min(left[l].count, right[r].count);
            if (*left[l].state != *right[r].state) {
                AddChange(element, left[l], right[r], taken);
            }
            left[l].count -= taken;
            right[r].count -= taken;
            // The smaller count has just reached zero, so at least one side moves on and the loop
            // ends; equal counts move both.
            if (left[l].count == 0) ++l;
            if (right[r].count == 0) ++r;
        }
        if (l != left.size() || r != right.size()) {
            throw std::invalid_argument("the coefficients do not balance " +
                                        std::string(ElementSymbol(element)));
        }
    }

    void AddChange(int element, const Occurrence& from, const Occurrence& to, const Whole& atoms) {
        // The same move from the same reactant into several products is one change: in 4FeS2 +
        // 11O2 → 2Fe2O3 + 8SO2 the 22 O(0) of O2 go 6 to Fe2O3 and 16 to SO2, both as O(-2), and
        // are stored once with two products.
        for (StateChange& change : changes_) {
            if (change.element == element && change.from_species == from.species &&
                change.from_group == from.group && change.from == *from.state &&
                change.to == *to.state) {
                change.atoms += atoms;
                if (std::find(change.to_species.begin(), change.to_species.end(), to.species) ==
                    change.to_species.end()) {
                    change.to_species.push_back(to.species);
                    std::sort(change.to_species.begin(), change.to_species.end());
                }
                return;
            }
        }
        // The group name is copied out of the view here, because the change is returned in the
        // balance and may outlive the states.
        changes_.push_back(StateChange{element,
                                       *from.state,
                                       *to.state,
                                       from.species,
                                       std::string(from.group),
                                       {to.species},
                                       atoms});
    }

    // The order of the tests decides where several would fit. A shared starting state comes first
    // (Cl2 to Cl(-1) and Cl(+5)), then a shared final state (H2S and SO2 to S), then one-sided
    // changes, and last whether all changes start in one reactant, as in 2KClO3 → 2KCl + 3O2.
    RedoxKind Kind(const ElectronBalance& balance) const {
        const auto any_pair = [&](auto&& same) {
            for (const StateChange& up : balance.oxidized) {
                for (const StateChange& down : balance.reduced) {
                    if (up.element == down.element && same(up, down)) return true;
                }
            }
            return false;
        };
        if (any_pair([](const auto& up, const auto& down) { return up.from == down.from; })) {
            return RedoxKind::kDisproportionation;
        }
        if (any_pair([](const auto& up, const auto& down) { return up.to == down.to; })) {
            return RedoxKind::kComproportionation;
        }
        // Must precede the test for one reactant, which a half reaction with a single changing
        // species would also pass, as intramolecular.
        if (balance.oxidized.empty() || balance.reduced.empty()) return RedoxKind::kHalfReaction;
        const std::size_t first = changes_.front().from_species;
        const bool one_species = std::all_of(changes_.begin(), changes_.end(), [&](const auto& c) {
            return c.from_species == first;
        });
        return one_species ? RedoxKind::kIntramolecular : RedoxKind::kIntermolecular;
    }

    // A simple substance of `element` (Cl2, Fe; not the ion Fe{2+}): its atoms, or 0.
    Whole SimpleAtoms(std::size_t species, int element) const {
        if (reaction_.species[species].charge != 0) return 0;
        return SingleElementAtoms(states_[species], element);
    }

    // The atoms in one unit of a row of a single element: a simple substance on either side
    // sets it (2Cl(-1) → Cl2, 2I(-1) → I2), otherwise the reactant's atoms, or the product's
    // where they are a multiple of those (2Fe(+2) → 2Fe(+3) for FeSO4 → Fe2(SO4)3; 2Cr(+6) →
    // 2Cr(+3) for Cr2O7{2-} → Cr{3+}).
    Whole UnitAtoms(const StateChange& change, BalanceRow& row) const {
        // Besides returning the unit, this method fills in the row's simple substance name, on the
        // left here or on the right below. A result of 0 from SimpleAtoms means the species is no
        // simple substance of this element.
        if (const Whole from = SimpleAtoms(change.from_species, change.element); from != 0) {
            row.simple_from = SimpleSubstance(change.element, from);
            return from;
        }
        Whole unit = 0;
        for (const std::size_t to : change.to_species) {
            if (const Whole alone = SimpleAtoms(to, change.element); alone != 0) {
                // Several simple products need a unit that fits them all: O2 and O3 give 6. The
                // name is set only for a sole product, since a row has room for one.
                unit = unit == 0 ? alone : lcm(unit, alone);
                if (change.to_species.size() == 1) {
                    row.simple_to = SimpleSubstance(change.element, alone);
                }
            }
        }
        if (unit != 0) return unit;
        unit = AtomsInState(states_[change.from_species], change.element, change.from,
                            change.from_group);
        for (const std::size_t to : change.to_species) {
            // A product that holds a multiple of the reactant's atoms sets the unit; one that
            // holds atoms from elsewhere too (Na2O2 → Na2CO3, whose third O comes from CO2; N2O
            // of NH4NO3, one N from NH4 and one from NO3) leaves the reactant's.
            if (ReachedFromElsewhere(change, to)) continue;
            const Whole product = AtomsInState(states_[to], change.element, change.to, {});
            // Each product is tested against the unit as raised so far: starting from 1, products
            // with 2 and then 3 atoms leave it at 2.
            if (Divides(unit, product)) unit = product;
        }
        return unit;
    }

    // Whether atoms of the element that another change brings also reach product `to`.
    bool ReachedFromElsewhere(const StateChange& change, std::size_t to) const {
        return std::any_of(changes_.begin(), changes_.end(), [&](const StateChange& other) {
            // Compared by address, so `change` must be the element of changes_ itself; a copy
            // would find its own original and count it as another change.
            return &other != &change && other.element == change.element &&
                   std::find(other.to_species.begin(), other.to_species.end(), to) !=
                       other.to_species.end();
        });
    }

    // Goes through the species in the reaction's order, reductions before oxidations within each.
    // totals[i] belongs to rows[i], so both are appended together.
    void MakeRows(ElectronBalance& balance) const {
        std::vector<Fraction> totals;
        for (std::size_t species = 0; species < reaction_.species.size(); ++species) {
            for (const bool oxidation : {false, true}) {
                std::vector<const StateChange*> found;
                for (const StateChange& change : changes_) {
                    if (change.from_species == species && (change.to > change.from) == oxidation) {
                        found.push_back(&change);
                    }
                }
                if (found.empty()) continue;
                // Elements changing together in one reactant make one row (FeS2); an element
                // that reaches several states makes a row for each.
                bool repeated = false;
                for (std::size_t i = 0; i < found.size(); ++i) {
                    for (std::size_t j = 0; j < i; ++j) {
                        repeated |= found[i]->element == found[j]->element;
                    }
                }
                const auto add_row = [&](const std::vector<const StateChange*>& changes) {
                    BalanceRow row;
                    row.oxidation = oxidation;
                    row.species = species;
                    Fraction total = 0;
                    for (const StateChange* change : changes) {
                        // A lone change may pick a unit that suits its product, but elements
                        // sharing a row have to be counted per formula unit: FeS2 gives 1 * 1e
                        // from Fe and 2 * 5e from S, 11e in all.
                        const Whole unit = changes.size() == 1
                                               ? UnitAtoms(*change, row)
                                               : AtomsInState(states_[species], change->element,
                                                              change->from, change->from_group);
                        row.terms.push_back(
                            BalanceTerm{change->element, unit, change->from, change->to});
                        row.electrons += abs(change->to - change->from) * unit;
                        total += abs(change->to - change->from) * change->atoms;
                        for (const std::size_t to : change->to_species) {
                            if (std::find(row.products.begin(), row.products.end(), to) ==
                                row.products.end()) {
                                row.products.push_back(to);
                            }
                        }
                    }
                    std::sort(row.products.begin(), row.products.end());
                    // How many times the row happens in the equation: 4FeS2 move 44 electrons, and
                    // 44 / 11 = 4. The divisor relies on changes being recorded only between
                    // unequal states.
                    totals.push_back(total / row.electrons);
                    balance.rows.push_back(std::move(row));
                };
                if (repeated) {
                    for (const StateChange* change : found) add_row({change});
                } else {
                    add_row(found);
                }
            }
        }
        const std::vector<Whole> multipliers = SmallestWholeMultipliers(totals);
        Fraction given = 0, taken = 0;
        for (std::size_t i = 0; i < balance.rows.size(); ++i) {
            BalanceRow& row = balance.rows[i];
            row.multiplier = multipliers[i];
            (row.oxidation ? given : taken) += row.electrons * row.multiplier;
        }
        // The larger sum is taken because a half reaction has rows in one direction only and
        // leaves the other sum at zero.
        balance.common_multiple = std::max(given, taken);
    }

    const Reaction& reaction_;
    const std::vector<Whole>& coefficients_;
    const std::vector<SpeciesStates>& states_;
    std::vector<StateChange> changes_;
    // Each element's atoms on either side, kept from one element to the next.
    std::vector<Occurrence> left_;
    std::vector<Occurrence> right_;
};

}  // namespace

std::string_view KindName(RedoxKind kind) {
    switch (kind) {
        case RedoxKind::kIntermolecular:
            return "intermolecular";
        case RedoxKind::kIntramolecular:
            return "intramolecular";
        case RedoxKind::kDisproportionation:
            return "disproportionation";
        case RedoxKind::kComproportionation:
            return "comproportionation";
        case RedoxKind::kHalfReaction:
            return "half-reaction";
    }
    return "intermolecular";
}

// Scales the ratios to the smallest whole numbers in the same proportion: 5/2 and 1/2 have the
// common denominator 2, become 5 and 1, and their divisor 1 leaves them so. An empty list gives an
// empty list.
std::vector<Whole> SmallestWholeMultipliers(const std::vector<Fraction>& ratios) {
    Whole denominators = 1;
    for (const Fraction& r : ratios) denominators = lcm(denominators, r.Denominator());
    std::vector<Whole> whole;
    whole.reserve(ratios.size());
    // gcd(0, x) is x, so the first number sets the divisor. It stays 0 if every ratio is zero, and
    // the test below then skips the division.
    Whole divisor = 0;
    for (const Fraction& r : ratios) {
        whole.push_back(r.Numerator() * (denominators / r.Denominator()));
        divisor = gcd(divisor, whole.back());
    }
    if (divisor > 1) {
        for (Whole& w : whole) w /= divisor;
    }
    return whole;
}

std::optional<ElectronBalance> BalanceElectrons(const Reaction& reaction,
                                                const std::vector<Whole>& coefficients,
                                                const std::vector<SpeciesStates>& states) {
    if (coefficients.size() != reaction.species.size() ||
        states.size() != reaction.species.size()) {
        throw std::invalid_argument("one coefficient and one set of states per species");
    }
    for (const SpeciesStates& species : states) {
        if (!species.Determined()) {
            throw std::invalid_argument("an electron balance needs every state determined");
        }
    }
    return BalanceMaker(reaction, coefficients, states).Make();
}

}  // namespace zentavir::balancer::explain
