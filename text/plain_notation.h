#pragma once

#include <string_view>

namespace zentavir {

// What people type for the reaction notation in place of its plain ASCII characters: one table,
// so that the service's reader and the tool's conversion into Windows-1251 read them alike.

/// The ASCII digit or sign that a superscript digit or sign (⁰–⁹, ⁺, ⁻) stands for, or 0. A run
/// of them is a charge: Fe³⁺ is Fe{3+}.
char FromSuperscript(char32_t code);

/// The one ASCII character that the notation reads for `code`, or 0: "=" for the arrows → ⟶ ⇒ ⇌
/// ⇄ ↔ ⟷; "-" for the minus sign − and the dashes ‐ ‑ ‒ – — ― ﹣ －; "*" for the middle dots ∙ ⋅
/// •, which join the parts of a hydrate as "·" does; a digit for a subscript digit ₀–₉.
char PlainCharacter(char32_t code);

/// The phase that the mark of a gas given off (↑, "(g)") or of a precipitate (↓, "(s)") says, or
/// empty for any other character.
std::string_view PhaseOfMark(char32_t code);

}  // namespace zentavir
