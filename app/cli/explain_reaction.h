#pragma once

#include <string>
#include <string_view>

#include "client/http_client.h"
#include "client/service_hosts.h"

namespace zentavir {

/// `text` (UTF-8) with every byte but letters, digits and "-._~" percent-encoded, for a query.
std::string PercentEncoded(std::string_view text);

/// The address of the balancing service's JSON API that explains `reaction` (UTF-8, every byte
/// but letters, digits and "-._~" percent-encoded): "http://" host
/// "/api/v1/balance?reaction=...&explain=1".
std::string ExplainAddress(std::string_view host, std::string_view reaction);

/// What the explanation of a balanced reaction adds for the terminal.
struct CliExplanation {
    bool ok = false;
    /// The electron balance as a student copies it into a notebook (Russian, UTF-8, one line a
    /// row, ending in a line break), or the note of a service that ran out of time for it; safe
    /// to print. Empty when not ok.
    std::string notebook;
    /// Why there is none, for standard error; safe to print.
    std::string message;
};

/// Asks the JSON API of the balancing service the press uses (`hosts.balance`) to explain
/// `reaction`, and reads the notebook text out of its answer. Errors are results, as a press's.
CliExplanation ExplainReaction(std::string_view reaction, HttpClient& client,
                               const ServiceHosts& hosts);

}  // namespace zentavir
