#pragma once

#include <cstddef>
#include <string>

namespace zentavir::balancer {

/// What FitOpenFiles found.
struct OpenFileFit {
    std::size_t connections = 0;  ///< the connection limit that fits
    std::string note;             ///< for the log when the limit had to be lowered, else ""
};

/// Raises this process's soft limit of open files to its hard limit, and lowers `connections`
/// when they and `other_files` (listening sockets, polling and logs) still do not fit in it.
OpenFileFit FitOpenFiles(std::size_t connections, std::size_t other_files);

}  // namespace zentavir::balancer
