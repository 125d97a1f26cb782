/*
 * Turns one or two given quantities into the extent of the reaction and scales that extent by the
 * coefficients to get the moles and grams of every species. Each check on the request stands
 * before the division or lookup that relies on it, so a zero molar mass or coefficient of a given
 * species is refused before it becomes a divisor. All figures stay exact fractions.
 */
#include "balancer/explain/amounts.h"

#include <string>

namespace zentavir::balancer::explain {
namespace {

[[noreturn]] void Refuse(const std::string& why) { throw AmountsError(why); }

}  // namespace

AmountsResult Amounts(const Reaction& reaction, const std::vector<mpz_class>& coefficients,
                      const std::vector<GivenQuantity>& given) {
    const std::size_t count = reaction.species.size();
    if (coefficients.size() != count) Refuse("коэффициентов не столько, сколько веществ");
    if (given.empty() || given.size() > 2) {
        Refuse("дайте массу или количество одного вещества или двух исходных веществ");
    }
    // Amounts divide by what is typed, so they are worked out with GMP's fractions throughout.
    std::vector<mpq_class> grams_per_mole;
    for (const Species& species : reaction.species) {
        grams_per_mole.push_back(MolarMassOf(species).grams_per_mole.ToMpq());
    }
    std::vector<mpq_class> moles;
    for (const GivenQuantity& g : given) {
        if (g.species >= count) {
            Refuse("в реакции нет вещества номер " + std::to_string(g.species + 1));
        }
        if (sgn(g.value) <= 0) Refuse("масса и количество вещества должны быть больше нуля");
        if (sgn(coefficients[g.species]) <= 0) Refuse("коэффициенты должны быть больше нуля");
        if (g.unit == QuantityUnit::kGrams) {
            // A species of zero molar mass, the electron, has to be refused before the division
            // below; its amount in moles is still accepted.
            if (sgn(grams_per_mole[g.species]) == 0) {
                Refuse("массу электрона в расчёте не учитывают: дайте количество вещества");
            }
            moles.push_back(g.value / grams_per_mole[g.species]);
        } else {
            moles.push_back(g.value);
        }
    }
    // Stands after the loop because it indexes the species with numbers whose range the loop has
    // checked.
    if (given.size() == 2 && (given[0].species == given[1].species ||
                              reaction.species[given[0].species].side != Side::kLeft ||
                              reaction.species[given[1].species].side != Side::kLeft)) {
        Refuse("два данных вещества должны быть разными исходными веществами");
    }
    AmountsResult result;
    std::vector<mpq_class> extents;
    for (std::size_t k = 0; k < given.size(); ++k) {
        extents.push_back(moles[k] / coefficients[given[k].species]);
    }
    std::size_t decides = 0;
    // The smaller extent wins. For 2H2 + O2 with 3 mol H2 and 1 mol O2 the extents are 3/2 and 1,
    // so O2 decides; equal extents keep index 0 and name no limiting species.
    if (given.size() == 2 && extents[1] != extents[0]) {
        decides = extents[1] < extents[0] ? 1 : 0;
        result.limiting = given[decides].species;
    }
    result.extent = extents[decides];
    for (std::size_t i = 0; i < count; ++i) {
        SpeciesAmount amount;
        amount.moles = result.extent * coefficients[i];
        amount.grams = amount.moles * grams_per_mole[i];
        result.species.push_back(amount);
    }
    for (std::size_t k = 0; k < given.size(); ++k) {
        SpeciesAmount& amount = result.species[given[k].species];
        amount.given = true;
        // Zero for the species that decided; in the same example H2 keeps 3 - 2 * 1 = 1 mol.
        amount.excess_moles = moles[k] - amount.moles;
        amount.excess_grams = amount.excess_moles * grams_per_mole[given[k].species];
    }
    return result;
}

}  // namespace zentavir::balancer::explain
