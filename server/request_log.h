#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace zentavir::balancer {

/// The longest line of the request log, its line break included.
inline constexpr std::size_t kMaxLogLine = 512;

/// One line for the request log, stamped with the time it is written:
/// `TIME ADDRESS "METHOD PATH" STATUS BYTES reaction=...`, TIME in ISO 8601 UTC to the second
/// ("2026-12-01T09:15:42Z"), so that it reads the same wherever the log is read. What the client
/// sent is shown with control and non-ASCII bytes as \xNN and each field cut short (marked
/// "..."), so a request can neither forge log lines nor flood the log: a line is at most
/// kMaxLogLine bytes.
std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           unsigned status, std::size_t bytes, std::string_view reaction,
                           bool has_reaction);

/// The same line stamped with `time`.
std::string RequestLogLine(std::chrono::system_clock::time_point time, std::string_view address,
                           std::string_view method, std::string_view path, unsigned status,
                           std::size_t bytes, std::string_view reaction, bool has_reaction);

/// A line for the log from the HTTP library itself: "zentavir-service: " and `message`
/// (without its line break), shown and bounded as a request's fields are.
std::string LibraryLogLine(std::string_view message);

}  // namespace zentavir::balancer
