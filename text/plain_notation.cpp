/*
 * Maps single typed code points to the notation's ASCII through switches without state. Each
 * function reports a character outside its own set as 0 or an empty view, so a caller can try them
 * in turn.
 */
#include "text/plain_notation.h"

namespace zentavir {

char FromSuperscript(char32_t code) {
    switch (code) {
        case U'⁰':
            return '0';
        case U'¹':
            return '1';
        case U'²':
            return '2';
        case U'³':
            return '3';
        case U'⁺':
            return '+';
        case U'⁻':
            return '-';
        default:
            // Superscripts 4 to 9 are consecutive code points, so '4' plus the offset works: ⁷
            // gives '4' + 3 = '7'. The others lie apart and need their own cases.
            return code >= U'⁴' && code <= U'⁹' ? static_cast<char>('4' + (code - U'⁴')) : 0;
    }
}

char PlainCharacter(char32_t code) {
    switch (code) {
        case U'→':
        case U'⟶':
        case U'⇒':
        case U'⇌':
        case U'⇄':
        case U'↔':
        case U'⟷':
            return '=';
        case U'−':
        case U'‐':
        case U'‑':
        case U'‒':
        case U'–':
        case U'—':
        case U'―':
        case U'﹣':
        case U'－':
            return '-';
        case U'∙':
        case U'⋅':
        case U'•':
            return '*';
        default:
            return code >= U'₀' && code <= U'₉' ? static_cast<char>('0' + (code - U'₀')) : 0;
    }
}

std::string_view PhaseOfMark(char32_t code) {
    if (code == U'↑') return "(g)";
    if (code == U'↓') return "(s)";
    return {};
}

}  // namespace zentavir
