#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace zentavir {

/// The byte the code page writes for a character it lacks.
inline constexpr char kDefaultCharacter = '?';

/// Decodes UTF-8 bytes and converts them to Windows-1251. Characters the code page lacks become
/// "?" (a four-byte sequence is one character, so one "?"). Bytes that are not UTF-8 (a stray
/// continuation byte, a lead byte that no sequence starts with, F5 to FF included, a sequence
/// broken or cut off by the end, an overlong form, a surrogate, a code point past U+10FFFF) make
/// the whole result empty.
Text Utf8ToText(std::string_view utf8);

/// A reaction as a person typed it (UTF-8) in Windows-1251, for the service: what the code page
/// holds is converted as Utf8ToText does; a character it lacks that has a plain equivalent the
/// service reads is written as that equivalent (see text/plain_notation.h: a run of superscripts
/// as a charge in braces, "H₂O" as "H2O", an arrow as "=", "↑" as "(g)"), and only the rest
/// becomes "?". Text that is not UTF-8 gives an empty result.
Text TypedUtf8ToText(std::string_view utf8);

/// Windows-1251 bytes as UTF-8. Every byte has a character, so nothing is lost.
std::string TextToUtf8(std::string_view text);

}  // namespace zentavir
