#pragma once

#include <iosfwd>

#include "app/cli/press_reaction.h"

namespace zentavir {

/// Balances each line of `in` on its own, one press per line that is not blank, all on the one
/// `IdHTTP1` and so on its kept connection. Writes exactly one line to `out` per line read (the
/// equation, "Fail", or an empty line for a blank line or a failed request, each written as
/// soon as it is known) and each error or reason to `err` as "line N: ...". A byte-order mark
/// at the start of a line is dropped; a line longer than a service reads is not sent ("line N:
/// longer than 4096 bytes", an error). Returns the highest result: kBalanced when every press
/// balanced.
PressResult RunWorksheet(std::istream& in, std::ostream& out, std::ostream& err,
                         HttpClient& IdHTTP1, const ServiceHosts& hosts);

}  // namespace zentavir
