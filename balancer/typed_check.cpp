/*
 * Checks the coefficients written in a reaction against its smallest balance, and rescales the
 * heat written with it to match that balance. CheckTyped turns the coefficient texts into exact
 * fractions, sums atoms and charge per side, and reports the differences when the sides disagree.
 * Once they agree, it compares the coefficients with the smallest balance and, if they are
 * proportional, keeps the factor between the two. HeatForAnswer needs that result, so it comes
 * after CheckTyped and multiplies the heat by the same factor. The arithmetic is on GMP integers
 * and fractions, so a coefficient such as 1/3 is compared without rounding.
 */
#include "balancer/typed_check.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>

#include "balancer/reaction/elements.h"
#include "text/ascii.h"

namespace zentavir::balancer {
namespace {

// Atoms of one formula unit by atomic number, `times` each; one step of the budget per unit.
void CountAtoms(const std::vector<Part>& parts, const mpz_class& times,
                std::map<int, mpz_class>& atoms, WorkBudget& budget) {
    for (const Part& part : parts) {
        for (const Unit& unit : part.units) {
            budget.Spend(1);
            // Multipliers build up on the way down: a group of count 2 passes n = 2 to its own
            // units, so an element of count 3 inside it adds 6.
            const mpz_class n = times * part.count * unit.count;
            if (unit.element == 0) {
                CountAtoms(unit.group, n, atoms, budget);
            } else {
                atoms[unit.element] += n;
            }
        }
    }
}

// The order in which elements first appear, for differences a reader can follow.
void NoteOrder(const std::vector<Part>& parts, std::vector<int>& order) {
    for (const Part& part : parts) {
        for (const Unit& unit : part.units) {
            if (unit.element == 0) {
                NoteOrder(unit.group, order);
            } else if (std::find(order.begin(), order.end(), unit.element) == order.end()) {
                // The caller passes one list for all species, so an element keeps the place of its
                // first appearance in the whole reaction.
                order.push_back(unit.element);
            }
        }
    }
}

// A decimal fraction ("0.5", "0,5", "571.6") as an exact fraction.
mpq_class DecimalValue(std::string_view digits) {
    mpz_class whole = 0;
    mpz_class scale = 1;
    bool after_point = false;
    for (const char c : digits) {
        if (c == '.' || c == ',') {
            after_point = true;
            continue;
        }
        // The point is skipped and only scales the result: "571.6" gives 5716 over 10, reduced to
        // 2858/5. Anything but digits and separators must be kept out by the caller, since each
        // other character is taken as a digit.
        whole = whole * 10 + (c - '0');
        if (after_point) scale *= 10;
    }
    mpq_class value(whole, scale);
    value.canonicalize();
    return value;
}

// Whether `value` has a finite decimal form: its denominator has no factor but 2 and 5.
bool HasDecimalForm(const mpq_class& value) {
    // Relies on a reduced fraction: 7/20 leaves 1 and passes, 1/3 leaves 3 and fails, but an
    // unreduced 3/6 would fail too.
    mpz_class d = value.get_den();
    for (const int p : {2, 5}) {
        while (mpz_divisible_ui_p(d.get_mpz_t(), static_cast<unsigned long>(p)) != 0) d /= p;
    }
    return d == 1;
}

// A non-negative fraction in decimals where it has a finite form ("1143.2", with `point` as the
// separator), else as "p/q".
std::string QuantityText(const mpq_class& value, char point) {
    if (!HasDecimalForm(value)) return value.get_str();
    mpz_class scale = 1;
    std::size_t places = 0;
    // Finds the least power of ten that the denominator divides; it ends only because
    // HasDecimalForm held. For 1/8 that is 1000, so three places and the digits 125.
    while (!mpz_divisible_p(scale.get_mpz_t(), value.get_den().get_mpz_t())) {
        scale *= 10;
        ++places;
    }
    const mpz_class scaled = value.get_num() * (scale / value.get_den());
    std::string digits = scaled.get_str();
    if (places == 0) return digits;
    // Pads so that a digit stands before the point: 1/20 gives "5" with two places, padded to
    // "005" and shown as "0.05".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, point);
    return digits;
}

// A heat as read ("+572кДж", "-Q", ",ΔH=-286кДж", ";ΔH°=-286кДж/моль") scaled by `times`:
// nothing when it is not in one of these forms.
std::optional<std::string> ScaledHeat(std::string_view heat, const mpq_class& times) {
    if (!heat.empty() && (heat.front() == ',' || heat.front() == ';')) heat.remove_prefix(1);
    std::string named;  // "ΔH = " before an enthalpy
    if (const std::size_t equals = heat.find('='); equals != std::string_view::npos) {
        named = std::string(heat.substr(0, equals)) + " = ";
        heat.remove_prefix(equals + 1);
    }
    if (heat.empty() || (heat.front() != '+' && heat.front() != '-')) return std::nullopt;
    const char sign = heat.front();
    heat.remove_prefix(1);
    std::size_t end = 0;
    // A separator belongs to the number only with a digit after it and something of the number
    // before it, so a trailing one falls to the unit.
    while (end < heat.size() &&
           (IsAsciiDigit(heat[end]) || ((heat[end] == '.' || heat[end] == ',') && end > 0 &&
                                        end + 1 < heat.size() && IsAsciiDigit(heat[end + 1])))) {
        ++end;
    }
    const std::string_view number = heat.substr(0, end);
    const std::string_view unit = heat.substr(end);
    // The result keeps the separator that was typed; a whole number that becomes a fraction gets a
    // point, as 143 halved gives 71.5.
    const char point = number.find(',') != std::string_view::npos ? ',' : '.';
    const mpq_class value = (number.empty() ? mpq_class(1) : DecimalValue(number)) * times;
    std::string shown = named;
    if (!named.empty() || sign == '-') shown += sign == '-' ? "-" : "";
    if (named.empty() && sign == '+') shown += '+';
    // A bare Q counts as 1 Q, and a factor of 1 is left unwritten: "-Q" halved becomes "-0.5Q",
    // while "+2Q" halved becomes "+Q".
    if (unit == "Q") {
        if (value != 1) shown += QuantityText(value, point);
        shown += 'Q';
        return shown;
    }
    if (number.empty() || unit.empty()) return std::nullopt;
    shown += QuantityText(value, point);
    shown += ' ';
    shown += unit;
    return shown;
}

// Fallback for a heat that ScaledHeat cannot read: the text stays as typed, less its leading
// separator.
std::string SignedText(const std::string& typed) {
    std::string text = typed;
    if (!text.empty() && (text.front() == ',' || text.front() == ';')) text.erase(0, 1);
    return text;
}

}  // namespace

bool HasTypedCoefficients(const Reaction& reaction) {
    for (const Species& species : reaction.species) {
        // Looks at the text, not the value, so a written "1" counts as typed although it equals an
        // omitted coefficient.
        if (!species.coefficient.empty()) return true;
    }
    return false;
}

mpq_class TypedCoefficient(const std::string& typed) {
    if (typed.empty()) return 1;
    if (const std::size_t slash = typed.find('/'); slash != std::string::npos) {
        mpq_class value(mpz_class(typed.substr(0, slash)), mpz_class(typed.substr(slash + 1)));
        // GMP compares fractions correctly only in lowest terms, so "2/4" must become 1/2 here.
        value.canonicalize();
        return value;
    }
    return DecimalValue(typed);
}

TypedCheck CheckTyped(const Reaction& reaction, const Balanced& smallest, WorkBudget& budget) {
    return CheckTyped(reaction, reaction, smallest, budget);
}

// The two reactions have separate roles: `reaction` supplies the atoms and charges to sum, while
// `reduced` supplies the coefficients set against `smallest`, whose entries must therefore follow
// the species of `reduced`.
TypedCheck CheckTyped(const Reaction& reduced, const Reaction& reaction, const Balanced& smallest,
                      WorkBudget& budget) {
    budget.Look();  // a budget the balance has spent checks nothing
    TypedCheck check;
    std::vector<mpq_class> as_typed;
    as_typed.reserve(reaction.species.size());
    for (const Species& species : reaction.species) {
        as_typed.push_back(TypedCoefficient(species.coefficient));
    }
    check.typed.reserve(reduced.species.size());
    for (const Species& species : reduced.species) {
        check.typed.push_back(TypedCoefficient(species.coefficient));
    }

    // Each side's atoms and charge under the typed coefficients, exactly.
    std::map<int, mpq_class> left;
    std::map<int, mpq_class> right;
    mpq_class left_charge = 0;
    mpq_class right_charge = 0;
    std::vector<int> order;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        const Species& species = reaction.species[j];
        std::map<int, mpz_class> atoms;
        CountAtoms(species.formula, 1, atoms, budget);
        NoteOrder(species.formula, order);
        auto& side = species.side == Side::kLeft ? left : right;
        for (const auto& [element, count] : atoms) side[element] += as_typed[j] * count;
        (species.side == Side::kLeft ? left_charge : right_charge) += as_typed[j] * species.charge;
    }
    for (const int element : order) {
        // Indexing a map adds a missing element as 0, so an element found on one side only shows
        // up as a difference.
        if (left[element] != right[element]) {
            check.differences.push_back(
                {std::string(ElementSymbol(element)), left[element], right[element]});
        }
    }
    if (left_charge != right_charge) {
        check.differences.push_back({"charge", left_charge, right_charge});
    }
    if (!check.differences.empty()) {
        check.verdict = CheckVerdict::kUnbalanced;
        return check;
    }

    // Balanced: a multiple of the smallest balance, or another of a reaction of several ways.
    const std::vector<mpz_class>& s = smallest.coefficients;
    // A zero first coefficient is ruled out here because it is the divisor of to_smallest below.
    check.proportional = !s.empty() && check.typed.front() != 0;
    for (std::size_t j = 0; check.proportional && j < s.size(); ++j) {
        // Cross-multiplied to avoid dividing: typed 4, 2, 4 against smallest 2, 1, 2 gives 2 * 2
        // == 4 * 1 for the second species.
        check.proportional = check.typed[j] * s.front() == check.typed.front() * s[j];
    }
    if (!check.proportional) {
        check.verdict = CheckVerdict::kOtherWay;
        return check;
    }
    check.to_smallest = mpq_class(s.front()) / check.typed.front();
    if (check.to_smallest == 1) {
        check.verdict = CheckVerdict::kCorrect;
    } else if (check.to_smallest.get_num() == 1) {
        // Whole typed coefficients over a smallest balance of divisor 1: a whole divisor.
        check.verdict = CheckVerdict::kReducible;
        // Typed 4, 2, 4 over smallest 2, 1, 2 has the factor 1/2, so the divisor is 2.
        check.divisor = check.to_smallest.get_den();
    } else {
        check.verdict = CheckVerdict::kFractional;
        // Typed 1, 1/2, 1 over smallest 2, 1, 2 has the factor 2, by which the typed coefficients
        // are to be multiplied.
        check.multiplier = check.to_smallest;
    }
    return check;
}

std::optional<AnswerHeat> HeatForAnswer(const Reaction& reaction, const TypedCheck& check) {
    if (reaction.heat.empty()) return std::nullopt;
    std::string as_typed = ScaledHeat(reaction.heat, 1).value_or(SignedText(reaction.heat));
    AnswerHeat heat{
        .typed = reaction.heat, .as_typed = as_typed, .value = as_typed, .for_answer = false};
    // Without proportional coefficients no single factor leads to the smallest balance, so the
    // heat stays as typed and is not marked for the answer.
    if (!check.proportional) return heat;
    // With the factor 1/2, "+1143.2кДж" becomes "+571.6 кДж". A heat in no known form keeps its
    // typed text, and for_answer stays false.
    if (std::optional<std::string> scaled = ScaledHeat(reaction.heat, check.to_smallest)) {
        heat.value = std::move(*scaled);
        heat.for_answer = true;
    }
    return heat;
}

}  // namespace zentavir::balancer
