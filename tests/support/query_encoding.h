#pragma once

#include <string>
#include <string_view>

namespace zentavir::support {

/// `bytes` as a query value that leaves nothing to the server's leniency: every byte but ASCII
/// letters, digits and "-._~" as %XX (upper-case hex).
std::string PercentEncoded(std::string_view bytes);

/// A query value decoded as a form field: "+" is a space and "%XX" a byte; anything else is
/// taken as it stands.
std::string FormDecoded(std::string_view query);

/// What the service reads from the query the tool sends for `typed` (Windows-1251 bytes):
/// EncodeReaction's query value, form-decoded.
std::string AsTheServiceReadsIt(std::string_view typed);

}  // namespace zentavir::support
