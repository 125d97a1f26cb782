#pragma once

#include <string_view>

#include "balancer/explain/amounts.h"
#include "balancer/reaction/reaction.h"

namespace zentavir::balancer::explain {

/// A quantity as a request gives it, read against `reaction`:
///
///   given := species ':' value unit     e.g. KMnO4:15.8g, Al:0,2mol, Fe{3+}:1моль
///   unit  := 'g' | 'г' | 'mol' | 'моль'
///
/// the species as it stands in the reaction as read (ReadReaction's `written`: look-alike
/// letters made Latin), spaces left out; the value as ParseDecimal reads it. Throws AmountsError
/// saying why (in Russian) for anything else.
GivenQuantity ReadGiven(const Reaction& reaction, std::string_view text);

}  // namespace zentavir::balancer::explain
