#include "balancer/explain/molar_mass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "balancer/explain/atomic_weights.h"
#include "balancer/explain/formula_pieces.h"
#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

// The table's weights have at most four decimals (4.0026), so a mass is a whole number of
// ten-thousandths of a g/mol: added on machine words, it costs no GMP temporaries. A weight
// with more decimals, or a sum that overflows, is added with GMP.
constexpr std::int64_t kUnitsPerGram = 10000;

// Each element's weight in ten-thousandths of a g/mol (index: atomic number − 1), or none.
const std::array<std::optional<std::int64_t>, kElementCount>& WeightUnits() {
    static const std::array<std::optional<std::int64_t>, kElementCount> units = [] {
        std::array<std::optional<std::int64_t>, kElementCount> table;
        for (int number = 1; number <= kElementCount; ++number) {
            const mpq_class scaled =
                AtomicWeightOf(number).value * static_cast<long>(kUnitsPerGram);
            if (scaled.get_den() == 1 && scaled.get_num().fits_slong_p()) {
                table[static_cast<std::size_t>(number - 1)] = scaled.get_num().get_si();
            }
        }
        return table;
    }();
    return units;
}

std::optional<Fraction> MassOnMachineWords(const std::vector<AtomCount>& atoms) {
    std::int64_t total = 0;
    for (const AtomCount& atom : atoms) {
        const auto& units = WeightUnits().at(static_cast<std::size_t>(atom.element - 1));
        if (!units || !atom.atoms.Small()) return std::nullopt;
        std::int64_t product = 0;
        if (__builtin_mul_overflow(*units, atom.atoms.SmallValue(), &product) ||
            __builtin_add_overflow(total, product, &total)) {
            return std::nullopt;
        }
    }
    return Fraction(Whole(total), Whole(kUnitsPerGram));
}

}  // namespace

MolarMass MolarMassOf(const Species& species) { return MolarMassOf(CountAtoms(species.formula)); }

MolarMass MolarMassOf(const std::vector<AtomCount>& atoms) {
    MolarMass mass;
    for (const AtomCount& atom : atoms) {
        if (!AtomicWeightOf(atom.element).standard)
            mass.without_standard_weight.push_back(atom.element);
    }
    if (auto fast = MassOnMachineWords(atoms)) {
        mass.grams_per_mole = std::move(*fast);
        return mass;
    }
    mpq_class grams_per_mole;
    for (const AtomCount& atom : atoms) {
        grams_per_mole += AtomicWeightOf(atom.element).value * atom.atoms.ToMpz();
    }
    mass.grams_per_mole = Fraction(grams_per_mole);
    return mass;
}

MassBalance MassBalanceOf(const Reaction& reaction, const std::vector<Whole>& coefficients,
                          const std::vector<MolarMass>& masses) {
    MassBalance balance;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const Fraction mass = masses[i].grams_per_mole * Fraction(coefficients[i]);
        (reaction.species[i].side == Side::kLeft ? balance.left : balance.right) += mass;
    }
    return balance;
}

}  // namespace zentavir::balancer::explain
