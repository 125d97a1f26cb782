#include "balancer/plain_equation.h"

#include "balancer/reaction/elements.h"

namespace zentavir::balancer {
namespace {

void AppendCount(std::string& out, std::uint32_t count) {
    if (count != 1) out += std::to_string(count);
}

void AppendParts(std::string& out, const std::vector<Part>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Hydrate and adduct parts after the first become groups: CuSO4*5H2O is CuSO4(H2O)5.
        if (i > 0) out += '(';
        for (const Unit& unit : parts[i].units) {
            if (unit.element == 0) {
                out += '(';
                AppendParts(out, unit.group);
                out += ')';
            } else {
                out += ElementSymbol(unit.element);
            }
            AppendCount(out, unit.count);
        }
        if (i > 0) {
            out += ')';
            AppendCount(out, parts[i].count);
        }
    }
}

void AppendCharge(std::string& out, long charge) {
    if (charge == 0) return;
    out += '{';
    if (charge > 1 || charge < -1) out += std::to_string(charge > 0 ? charge : -charge);
    out += charge > 0 ? '+' : '-';
    out += '}';
}

}  // namespace

void AppendPlainSpecies(std::string& out, const Species& species) {
    if (species.formula.empty()) {
        out += 'e';
        return;
    }
    AppendParts(out, species.formula);
    AppendCharge(out, species.charge);
}

std::string PlainSpecies(const Species& species) {
    std::string out;
    AppendPlainSpecies(out, species);
    return out;
}

std::string PlainEquation(const Reaction& reaction, const std::vector<mpz_class>& coefficients) {
    std::string out;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        if (j > 0) out += reaction.species[j].side != reaction.species[j - 1].side ? '=' : '+';
        if (coefficients[j] != 1) out += coefficients[j].get_str();
        AppendPlainSpecies(out, reaction.species[j]);
    }
    return out;
}

std::string PlainEquation(const Reaction& reaction, const Balanced& balanced) {
    return PlainEquation(reaction, balanced.coefficients);
}

}  // namespace zentavir::balancer
