#pragma once

#include <string>
#include <string_view>

#include "client/http_client.h"
#include "client/service_hosts.h"

namespace zentavir {

/// How a press ended, each with the exit status it gives the command line; where several
/// presses run, the highest of them is the status of the whole.
enum class PressResult { kBalanced = 0, kFail = 1, kError = 2 };

struct CliPress {
    PressResult result = PressResult::kError;
    /// The line for standard output: the balanced equation, "Fail", or empty after an error.
    std::string shown;
    /// For standard error: the error, or the service's reason for "Fail" (empty when its page
    /// gives none). UTF-8, safe to print.
    std::string message;
    /// For standard error after the reason: the service's hint to a "Fail" ("Может быть, вы
    /// имели в виду H2O?"), empty when its page gives none. UTF-8, safe to print.
    std::string hint;
};

/// One press of the window's button for `reaction` (UTF-8), with boxes of its own: an error is
/// a result here, not an exception, and so is an answer that holds no equation.
CliPress PressReaction(std::string_view reaction, HttpClient& IdHTTP1, const ServiceHosts& hosts);

}  // namespace zentavir
