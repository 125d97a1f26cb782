/*
 * Renders finished explanation data as Russian notebook text in UTF-8 and works out no chemistry
 * itself. Small helpers append terms, electrons and states to a string, and the texts of rows and
 * half reactions are built from them. The full text first answers the two verdicts that have no
 * balance, then sends rows and half reactions through one shared table layout, which measures
 * width in characters, not bytes. Functions work from their arguments alone, so no state is shared
 * between calls.
 */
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

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). The arrow is three
// bytes, E2 86 92, of which only the first counts, so it is one character wide; counting bytes
// would push the bars out of line.
std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Pads by the difference in code points; a text already at or past the width is returned whole,
// never cut.
std::string PaddedTo(std::string text, std::size_t width) {
    const std::size_t length = CodePoints(text);
    if (length < width) text.append(width - length, ' ');
    return text;
}

// A count of 1 is left unwritten, as in Mn(+7) rather than 1Mn(+7).
void AppendCount(std::string& out, const Whole& count) {
    if (count != 1) out += count.get_str();
}

// "2Cl(-1)"
void AppendAtoms(std::string& out, int element, const Whole& atoms, const Fraction& state) {
    AppendCount(out, atoms);
    out += ElementSymbol(element);
    out += '(';
    out += StateText(state);
    out += ')';
}

// " − 5e → ", " + 1e = ": the sign, the electrons and what follows them.
void AppendElectrons(std::string& out, bool given_up, const Fraction& electrons,
                     std::string_view then) {
    out += ' ';
    out += given_up ? kMinus : "+";
    out += ' ';
    // Not through AppendCount, so a single electron still shows its number: "1e".
    out += electrons.get_str();
    out += "e ";
    out += then;
    out += ' ';
}

// "электрон", "электрона", "электронов" as the number before it needs.
std::string ElectronsWord(const Fraction& count) {
    // Russian puts the noun after a fraction in the genitive singular.
    if (!count.IsWhole()) return "электрона";
    const std::int64_t last_two = (abs(count.Numerator()) % 100).SmallValue();
    const std::int64_t last = last_two % 10;
    // 11 to 14 go by the last two digits and must be caught before the last digit is looked at: 11
    // and 112 take "электронов", while 21 takes "электрон" and 22 "электрона".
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
    // A kind with no case above gives an empty text.
    return {};
}

void AppendTerms(std::string& out, const std::vector<HalfTerm>& terms) {
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k > 0) out += " + ";
        AppendCount(out, terms[k].coefficient);
        out += terms[k].species;
    }
}

// Lines of cells, each column but the last padded to its widest cell, set off by "| ": the
// bar stands two spaces after the widest row, as in a notebook.
std::string Table(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::size_t> widths;
    for (const auto& cells : lines) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // Lines may differ in length, so a column is added when a cell first reaches it.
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
                // A cell that ends its line here is not padded, which keeps trailing spaces out of
                // the copied text.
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
    // One side of the row: a simple substance stands for its atoms (Cl2(0)), else each term.
    const auto append_side = [&row](std::string& out, bool from) {
        const std::string& simple = from ? row.simple_from : row.simple_to;
        if (!simple.empty()) {
            out += simple;
            out += '(';
            // The name already carries the atom count, so only the state is added. Reading
            // terms[0] relies on a row with a simple substance having a term; BalanceMaker sets
            // these names only for rows of a single change.
            out += StateText(from ? row.terms[0].from : row.terms[0].to);
            out += ')';
            return;
        }
        for (std::size_t t = 0; t < row.terms.size(); ++t) {
            if (t > 0) out += " + ";
            const BalanceTerm& term = row.terms[t];
            AppendAtoms(out, term.element, term.atoms, from ? term.from : term.to);
        }
    };
    std::string text;
    text.reserve(64);
    append_side(text, true);
    AppendElectrons(text, row.oxidation, row.electrons, kArrow);
    append_side(text, false);
    return text;
}

std::string HalfReactionText(const HalfReaction& half) {
    std::string text;
    text.reserve(64);
    AppendTerms(text, half.left);
    // A negative count means electrons leave the left side; the sign is written apart, so
    // AppendElectrons gets the magnitude: -1 becomes "− 1e".
    AppendElectrons(text, sgn(half.electrons) < 0, abs(half.electrons), "=");
    AppendTerms(text, half.right);
    return text;
}

std::string StatesText(const SpeciesStates& states) {
    std::string text;
    for (const ElementState& element : states.elements) {
        if (!text.empty()) text += ", ";
        text += std::string(ElementSymbol(element.element)) + " ";
        // Tested first, because the branch for a single state dereferences it.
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
    // The wording has to agree in number with the list of symbols: one element takes the singular,
    // several the plural.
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
    // Both verdicts without a balance have returned by now; past this point redox must hold a
    // value.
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
    // The two numbers can differ. In 3Cl2 + 6NaOH → 5NaCl + NaClO3 + 3H2O the rows take 2e and
    // give 10e per Cl2, so the common multiple is 10, while the equation as written transfers 5.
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
