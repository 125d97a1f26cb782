#pragma once

#include <string_view>

namespace zentavir::balancer {

/// Number of the chemical elements, hydrogen (1) to oganesson (118).
inline constexpr int kElementCount = 118;

/// The atomic number of `symbol` ("Fe" → 26), or 0 when it is no element's symbol.
int AtomicNumber(std::string_view symbol);

/// The symbol of the element with atomic number `number` (1 to 118).
std::string_view ElementSymbol(int number);

}  // namespace zentavir::balancer
