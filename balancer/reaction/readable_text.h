#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentavir::balancer {

/// A typed reaction with what people type in place of the reader's notation made plain, and
/// where each byte of it came from, so that a reason can point at what was typed.
struct ReadableText {
    std::string text;
    /// For each byte of `text`, and once more for its end: the byte of the typed text that
    /// starts the character it came from. Empty where nothing was changed (each byte came from
    /// itself): most reactions are typed in ASCII.
    std::vector<std::size_t> origin;

    /// The byte of the typed text that byte `byte` of `text` (at most its end) came from.
    std::size_t Origin(std::size_t byte) const { return origin.empty() ? byte : origin[byte]; }
};

/// Makes a reaction typed in UTF-8 readable:
/// - the Cyrillic capitals А В Е К М Н О Р С Т Х, which look like Latin ones, become those
///   Latin letters (Н2О is H2O);
/// - the Cyrillic small letters а е к о р с у become Latin only where no other reading exists:
///   right after a capital when the two make an element symbol (Nа is Na), and е standing
///   alone as the electron; anywhere else they stay, and the reader refuses them;
/// - the arrows → ⟶ ⇒ ⇌ ⇄ ↔ ⟷ become "=", the minus sign − and the dashes "-", the middle
///   dots ∙ ⋅ • "*", and subscript digits ₀–₉ digits (H₂O is H2O): text/plain_notation.h;
/// - a run of superscript digits and signs becomes a charge in braces (Fe³⁺ is Fe{3+}).
/// Everything else, bytes that are not UTF-8 included, is kept as it is.
ReadableText MakeReadable(std::string_view typed);

}  // namespace zentavir::balancer
