#include "balancer/explain/explain.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// Throws std::invalid_argument unless `coefficients` balance `reaction`, whose species hold the
// atoms `atoms_of` (CountAtoms of each).
void RequireBalance(const Reaction& reaction, const std::vector<Whole>& coefficients,
                    const std::vector<std::vector<AtomCount>>& atoms_of) {
    if (coefficients.size() != reaction.species.size()) {
        throw std::invalid_argument("one coefficient per species is needed");
    }
    for (const Whole& coefficient : coefficients) {
        if (sgn(coefficient) <= 0) throw std::invalid_argument("a coefficient is not positive");
    }
    // What the reaction leaves of each element's atoms and of the charge.
    std::vector<AtomCount> left;
    Whole charge;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const Species& species = reaction.species[i];
        const Whole signed_coefficient =
            species.side == Side::kLeft ? coefficients[i] : -coefficients[i];
        for (const AtomCount& atom : atoms_of[i]) {
            auto sum = std::find_if(left.begin(), left.end(),
                                    [&](const AtomCount& a) { return a.element == atom.element; });
            if (sum == left.end()) sum = left.insert(left.end(), AtomCount{atom.element, 0});
            sum->atoms += signed_coefficient * atom.atoms;
        }
        charge += signed_coefficient * Whole(species.charge);
    }
    // The unbalanced element named is the lightest, whatever the order of the formulas.
    const AtomCount* unbalanced = nullptr;
    for (const AtomCount& sum : left) {
        if (sgn(sum.atoms) != 0 && (unbalanced == nullptr || sum.element < unbalanced->element)) {
            unbalanced = &sum;
        }
    }
    if (unbalanced != nullptr) {
        throw std::invalid_argument("the coefficients do not balance " +
                                    std::string(ElementSymbol(unbalanced->element)));
    }
    if (sgn(charge) != 0) throw std::invalid_argument("the coefficients do not balance the charge");
}

}  // namespace

Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                    WorkBudget& budget) {
    // A budget already spent by the balance explains nothing: one look at the wall clock.
    budget.Look();
    // Each species' atoms counted once, for the balance check, its states and its mass.
    std::vector<std::vector<AtomCount>> atoms_of;
    atoms_of.reserve(reaction.species.size());
    for (const Species& species : reaction.species) atoms_of.push_back(CountAtoms(species.formula));
    const std::vector<Whole> wholes(coefficients.begin(), coefficients.end());
    RequireBalance(reaction, wholes, atoms_of);
    Explanation explanation;
    std::vector<SpeciesStates> states;
    std::vector<MolarMass> masses;
    states.reserve(reaction.species.size());
    masses.reserve(reaction.species.size());
    explanation.species.reserve(reaction.species.size());
    bool determined = true;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        states.push_back(OxidationStates(reaction.species[i], atoms_of[i]));
        masses.push_back(MolarMassOf(atoms_of[i]));
        budget.Spend(kStepsPerSpecies + kStepsPerElement * states.back().elements.size());
        determined = determined && states.back().Determined();
    }
    explanation.mass_balance = MassBalanceOf(reaction, wholes, masses);
    if (!determined) {
        explanation.verdict = RedoxVerdict::kUndetermined;
    } else if ((explanation.redox = BalanceElectrons(reaction, wholes, states))) {
        explanation.verdict = RedoxVerdict::kRedox;
        // The half reactions eliminate over a few columns of fractions: too uneven to count.
        budget.Look();
        explanation.half_reactions = BalanceHalfReactions(reaction, *explanation.redox);
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        explanation.species.push_back(
            SpeciesExplanation{std::move(states[i]), std::move(masses[i])});
    }
    return explanation;
}

Explanation Explain(const Reaction& reaction, const std::vector<mpz_class>& coefficients) {
    WorkBudget unlimited;
    return Explain(reaction, coefficients, unlimited);
}

}  // namespace zentavir::balancer::explain
