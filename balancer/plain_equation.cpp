/*
 * Turns a parsed reaction and its coefficients back into one line of ASCII text. Each function
 * appends to a string the caller owns, so a whole equation grows in a single buffer. PlainEquation
 * walks the species in order, writing sign, coefficient and species; a species is its parts,
 * written recursively, then its charge.
 */
#include "balancer/plain_equation.h"

#include <charconv>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer {
void AppendDigits(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion always fits; it writes no
    // terminator, and the returned end pointer bounds the append.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendCoefficient(std::string& out, const mpz_class& coefficient) {
    if (coefficient.fits_ulong_p()) {
        AppendDigits(out, coefficient.get_ui());
    } else {
        out += coefficient.get_str();
    }
}

namespace {

void AppendCount(std::string& out, std::uint32_t count) {
    if (count != 1) AppendDigits(out, count);
}

void AppendParts(std::string& out, const std::vector<Part>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Hydrate and adduct parts after the first become groups: CuSO4*5H2O is CuSO4(H2O)5.
        if (i > 0) out += '(';
        for (const Unit& unit : parts[i].units) {
            // Element 0 marks a group, whose own parts go through this same function, so nesting
            // depth is recursion depth.
            if (unit.element == 0) {
                out += '(';
                AppendParts(out, unit.group);
                out += ')';
            } else {
                out += ElementSymbol(unit.element);
            }
            AppendCount(out, unit.count);
        }
        // The count moves from before the part to behind its bracket. The first part's count is
        // not written; the reader always sets it to 1.
        if (i > 0) {
            out += ')';
            AppendCount(out, parts[i].count);
        }
    }
}

void AppendCharge(std::string& out, long charge) {
    if (charge == 0) return;
    out += '{';
    if (charge > 1 || charge < -1) {
        // Negating after the cast to unsigned keeps even the lowest long defined: -3 gives 3, then
        // the sign follows, as {3-}.
        AppendDigits(out, charge > 0 ? static_cast<unsigned long>(charge)
                                     : 0UL - static_cast<unsigned long>(charge));
    }
    out += charge > 0 ? '+' : '-';
    out += '}';
}

}  // namespace

void AppendPlainSpecies(std::string& out, const Species& species) {
    // An electron has no formula; returning here leaves its charge of -1 unwritten.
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
    // Room at once for what most equations hold: each species about as long as it was written.
    std::size_t room = 0;
    for (const Species& species : reaction.species) room += species.written.size() + 4;
    out.reserve(room);
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        // Relies on all left species coming before the right ones: the one change of side becomes
        // the "=".
        if (j > 0) out += reaction.species[j].side != reaction.species[j - 1].side ? '=' : '+';
        // Coefficients are matched to species by index, so there must be at least as many.
        if (coefficients[j] != 1) AppendCoefficient(out, coefficients[j]);
        AppendPlainSpecies(out, reaction.species[j]);
    }
    return out;
}

std::string PlainEquation(const Reaction& reaction, const Balanced& balanced) {
    return PlainEquation(reaction, balanced.coefficients);
}

}  // namespace zentavir::balancer
