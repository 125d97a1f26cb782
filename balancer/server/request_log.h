#pragma once

#include <string>
#include <string_view>

namespace zentavir::balancer {

/// One line for the request log: `ADDRESS "METHOD PATH" STATUS BYTES reaction=...`. What the
/// client sent is shown with control and non-ASCII bytes as \xNN and cut to a bounded length,
/// so a request can neither forge log lines nor flood the log.
std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           unsigned status, std::size_t bytes, std::string_view reaction,
                           bool has_reaction);

/// Writes a line on standard error in one write, so lines of parallel requests never mix.
void WriteLogLine(const std::string& line);

}  // namespace zentavir::balancer
