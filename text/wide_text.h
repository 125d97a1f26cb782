#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace zentavir {

/// UTF-16 text (what Windows' wide functions give and take) as Windows-1251, through the one
/// code page table of Utf8ToText: "?" for a character the code page lacks, and for a surrogate
/// without its pair (which an edit control holds as the user pasted it).
Text WideToText(std::u16string_view wide);

/// UTF-16 text that a person typed for a reaction, as Windows-1251: what the notation writes in
/// plain ASCII (subscripts, superscripts, arrows, dashes, middle dots) in that form first, as
/// TypedUtf8ToText does, so that "H₂O" reaches the service as "H2O" rather than "H?O".
Text TypedWideToText(std::u16string_view wide);

/// Windows-1251 bytes as UTF-16. Every byte has a character, so nothing is lost.
std::u16string TextToWide(std::string_view text);

}  // namespace zentavir
