#pragma once

#include <string>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// Appends the formula of `species` for people in the student's own notation: counts in <sub>,
/// each group in the brackets typed for it ("[Cu(NH3)4]SO4" stays square, where the written
/// formula shows them; round otherwise), hydrate and adduct parts after a middle dot with their
/// count before them ("CuSO4·5H2O"); the electron as "e". No charge.
void AppendTypedFormulaMarkup(std::string& out, const Species& species);

}  // namespace zentavir::balancer
