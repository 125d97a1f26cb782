#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/press_reaction.h"
#include "client/http_client.h"
#include "client/service_hosts.h"

namespace zentavir {

/// The address of the balancing service's JSON API that checks the coefficients typed in
/// `equation` (UTF-8, percent-encoded as ExplainAddress does): "http://" host
/// "/api/v1/check?equation=...".
std::string CheckAddress(std::string_view host, std::string_view equation);

/// A teacher's verdict on one equation, for the terminal.
struct CliCheck {
    /// kBalanced for coefficients that are right, kFail for any other verdict or an equation the
    /// service refuses, kError for a request that failed or an answer without a verdict.
    PressResult result = PressResult::kError;
    /// The verdict line in Russian ("верно", "можно сократить на 2", "не уравнено: O 8 слева, 4
    /// справа", "уравнено иначе, наименьшие коэффициенты: ..."), or the service's reason for a
    /// refusal; empty after an error. Safe to print.
    std::string line;
    /// For standard error after an error. Safe to print.
    std::string message;
};

/// The verdict line for the JSON API's answer of a check (its body as sent), or nothing when the
/// body holds no verdict.
std::optional<std::string> VerdictLine(std::string_view body);

/// Asks the JSON API of the balancing service the press uses (`hosts.balance`) to check the
/// coefficients of `equation`. Errors are results.
CliCheck CheckEquation(std::string_view equation, HttpClient& client, const ServiceHosts& hosts);

/// Checks each line of `in`, one request per line that is not blank, on the one `client`: writes
/// exactly one line to `out` per line read (the verdict, or empty for a blank line or a failed
/// request) and each error to `err` as "line N: ...". Returns the highest result: kBalanced when
/// every equation's coefficients are right.
PressResult RunCheckWorksheet(std::istream& in, std::ostream& out, std::ostream& err,
                              HttpClient& client, const ServiceHosts& hosts);

}  // namespace zentavir
