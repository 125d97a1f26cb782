/*
 * Converts between element symbols and atomic numbers. One ordered list of symbols is the source
 * for both directions: number to symbol indexes it directly, and symbol to number uses a letter
 * table built from it at compile time.
 */
#include "balancer/reaction/elements.h"

#include <array>

namespace zentavir::balancer {
namespace {

// Order matters: a symbol's index plus one is its atomic number.
constexpr std::array<std::string_view, kElementCount> kSymbols = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
    "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og",
};

// Atomic numbers by capital letter and second letter (0: none), so a lookup is one index.
constexpr auto kByLetters = [] {
    // Column 0 is for one-letter symbols, 1 to 26 for a second letter a to z.
    std::array<std::array<unsigned char, 27>, 26> table{};
    for (std::size_t i = 0; i < kSymbols.size(); ++i) {
        const std::string_view s = kSymbols[i];
        // "Fe" has i = 25, so row 5, column 5 receives 26.
        table[s[0] - 'A'][s.size() == 2 ? s[1] - 'a' + 1 : 0] = static_cast<unsigned char>(i + 1);
    }
    return table;
}();

}  // namespace

int AtomicNumber(std::string_view symbol) {
    // These range checks must precede the lookups, which index the table unchecked.
    if (symbol.empty() || symbol.size() > 2 || symbol[0] < 'A' || symbol[0] > 'Z') return 0;
    if (symbol.size() == 1) return kByLetters[symbol[0] - 'A'][0];
    if (symbol[1] < 'a' || symbol[1] > 'z') return 0;
    return kByLetters[symbol[0] - 'A'][symbol[1] - 'a' + 1];
}

std::string_view ElementSymbol(int number) {
    // Zero or a negative number wraps to a huge index, so at() throws std::out_of_range, as it
    // does above 118.
    return kSymbols.at(static_cast<std::size_t>(number - 1));
}

}  // namespace zentavir::balancer
