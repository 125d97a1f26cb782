#include "balancer/explain/balance_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "balancer/explain/rational_text.h"
#include "balancer/reaction/elements.h"

namespace zentavir::balancer::explain {
namespace {

constexpr std::string_view kMinus = "\xE2\x88\x92";  // −, as a notebook writes "− 2e"
constexpr std::string_view kArrow = "\xE2\x86\x92";  // →
constexpr std::string_view kDash = "\xE2\x80\x94";   // —

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string PaddedTo(std::string text, std::size_t width) {
    const std::size_t length = CodePoints(text);
    if (length < width) text.append(width - length, ' ');
    return text;
}

std::string Count(const Whole& count) { return count == 1 ? "" : count.get_str(); }

std::string Atoms(int element, const Whole& atoms, const Fraction& state) {
    return Count(atoms) + std::string(ElementSymbol(element)) + "(" + StateText(state) + ")";
}

std::string Electrons(const Fraction& electrons) { return electrons.get_str() + "e"; }

// "электрон", "электрона", "электронов" as the number before it needs.
std::string ElectronsWord(const Fraction& count) {
    if (!count.IsWhole()) return "электрона";
    const std::int64_t last_two = (abs(count.Numerator()) % 100).SmallValue();
    const std::int64_t last = last_two % 10;
    if (last_two >= 11 && last_two <= 14) return "электронов";
    if (last == 1) return "электрон";
    if (last >= 2 && last <= 4) return "электрона";
    return "электронов";
}

std::string KindText(RedoxKind kind) {
    switch (kind) {
        case RedoxKind::kIntermolecular:
            return "межмолекулярная окислительно-восстановительная реакция";
        case RedoxKind::kIntramolecular:
            return "внутримолекулярная окислительно-восстановительная реакция";
        case RedoxKind::kDisproportionation:
            return "реакция диспропорционирования";
        case RedoxKind::kComproportionation:
            return "реакция конпропорционирования";
        case RedoxKind::kHalfReaction:
            return "полуреакция, записанная с электронами";
    }
    return {};
}

std::string Terms(const std::vector<HalfTerm>& terms) {
    std::string text;
    for (const HalfTerm& term : terms) {
        if (!text.empty()) text += " + ";
        text += Count(term.coefficient) + term.species;
    }
    return text;
}

// Lines of cells, each column but the last padded to its widest cell, set off by "| ": the
// bar stands two spaces after the widest row, as in a notebook.
std::string Table(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::size_t> widths;
    for (const auto& cells : lines) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], CodePoints(cells[c]));
        }
    }
    std::string text;
    for (const auto& cells : lines) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c == 0) {
                text += PaddedTo(cells[c], widths[c] + 2);
            } else {
                text +=
                    "| " + (c + 1 < cells.size() ? PaddedTo(cells[c], widths[c]) + " " : cells[c]);
            }
        }
        text += "\n";
    }
    return text;
}

}  // namespace

std::string BalanceRowText(const BalanceRow& row) {
    std::string from, to;
    for (const BalanceTerm& term : row.terms) {
        if (!from.empty()) {
            from += " + ";
            to += " + ";
        }
        from += Atoms(term.element, term.atoms, term.from);
        to += Atoms(term.element, term.atoms, term.to);
    }
    if (!row.simple_from.empty()) from = row.simple_from + "(" + StateText(row.terms[0].from) + ")";
    if (!row.simple_to.empty()) to = row.simple_to + "(" + StateText(row.terms[0].to) + ")";
    const std::string sign = row.oxidation ? std::string(kMinus) : "+";
    return from + " " + sign + " " + Electrons(row.electrons) + " " + std::string(kArrow) + " " +
           to;
}

std::string HalfReactionText(const HalfReaction& half) {
    const std::string sign = sgn(half.electrons) < 0 ? std::string(kMinus) : "+";
    return Terms(half.left) + " " + sign + " " + Electrons(abs(half.electrons)) + " = " +
           Terms(half.right);
}

std::string StatesText(const SpeciesStates& states) {
    std::string text;
    for (const ElementState& element : states.elements) {
        if (!text.empty()) text += ", ";
        text += std::string(ElementSymbol(element.element)) + " ";
        if (!element.state) {
            text += "?";
        } else if (element.groups.empty()) {
            text += StateText(*element.state);
        } else {
            for (std::size_t g = 0; g < element.groups.size(); ++g) {
                if (g > 0) text += ", ";
                text += StateText(element.groups[g].state) + " (" + element.groups[g].group + ")";
            }
        }
    }
    return text;
}

std::string MolarMassText(const MolarMass& mass) {
    std::string text = DecimalText(mass.grams_per_mole) + " г/моль";
    if (mass.Standard()) return text;
    std::string symbols;
    for (const int element : mass.without_standard_weight) {
        symbols += (symbols.empty() ? "" : ", ") + std::string(ElementSymbol(element));
    }
    const bool one = mass.without_standard_weight.size() == 1;
    return text + " (у " + symbols +
           (one ? " нет стандартной атомной массы: взято массовое число"
                : " нет стандартных атомных масс: взяты массовые числа") +
           " самого долгоживущего изотопа)";
}

std::string ElectronBalanceText(const Reaction& reaction, const Explanation& explanation) {
    if (explanation.verdict == RedoxVerdict::kNotRedox) {
        return "Степени окисления не меняются: реакция не окислительно-восстановительная.\n";
    }
    if (explanation.verdict == RedoxVerdict::kUndetermined) {
        std::string names;
        for (std::size_t i = 0; i < explanation.species.size(); ++i) {
            if (explanation.species[i].states.Determined()) continue;
            names += (names.empty() ? "" : ", ") + reaction.species[i].written;
        }
        return "Степени окисления в " + names +
               " правила не определяют: электронный баланс не составлен.\n";
    }
    const ElectronBalance& balance = *explanation.redox;
    std::vector<std::vector<std::string>> rows;
    for (const BalanceRow& row : balance.rows) {
        const std::string& name = reaction.species[row.species].written;
        rows.push_back(
            {BalanceRowText(row), row.multiplier.get_str(),
             row.oxidation ? "окисление, " + name + " " + std::string(kDash) + " восстановитель"
                           : "восстановление, " + name + " " + std::string(kDash) + " окислитель"});
    }
    std::string text = Table(rows);
    text += "Наименьшее общее кратное: " + balance.common_multiple.get_str() +
            "; уравнение передаёт " + balance.electrons.get_str() + " " +
            ElectronsWord(balance.electrons) + ".\n";
    text += "Тип: " + KindText(balance.kind) + ".\n";
    if (explanation.half_reactions) {
        const HalfReactions& halves = *explanation.half_reactions;
        text += halves.medium == Medium::kAcid ? "Полуреакции (кислая среда):\n"
                                               : "Полуреакции (щелочная среда):\n";
        std::vector<std::vector<std::string>> lines;
        for (const HalfReaction& half : halves.reactions) {
            lines.push_back({HalfReactionText(half), half.multiplier.get_str()});
        }
        text += Table(lines);
    }
    return text;
}

}  // namespace zentavir::balancer::explain
