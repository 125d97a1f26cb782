#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// Rebuilds a plain equation ("2H2+O2=2H2O") from the balancing service's markup
/// ("<br>2 H<sub>2</sub> + O<sub>2</sub> = 2 H<sub>2</sub>O<br>").
///
/// Not an HTML parser: one pass over the bytes that copies capitals, the first small letter after
/// a capital, digits and parentheses, and re-creates each "+" and "=" from the element symbol or
/// tag bracket that stands one character away from it. The markup must be lower-case and hold
/// nothing but the equation.
Text ConvertEquationMarkup(std::string_view cut);

}  // namespace zentavir
