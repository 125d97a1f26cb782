#pragma once

#include <string_view>

namespace zentavir::balancer {

/// Writes all of `text` to the file descriptor `fd`; gives up on an error other than an
/// interruption, since a log that cannot be written must not stop the service.
void WriteAll(int fd, std::string_view text);

}  // namespace zentavir::balancer
