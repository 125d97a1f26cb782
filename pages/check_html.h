#pragma once

#include <string>

#include "balancer/typed_balance.h"

namespace zentavir::balancer {

/// The web page's word on the coefficients a student typed, above the answer: whether they are
/// right and what is off. Nothing when the reaction was not checked (none typed, no heat).
void AppendTypedCheck(std::string& out, const TypedBalance& balance);

/// What the student wrote beside the species, under the answer: the conditions on the arrow,
/// and the heat with the equation it belongs to. Nothing when neither was written.
void AppendTextbookNotes(std::string& out, const TypedBalance& balance);

}  // namespace zentavir::balancer
