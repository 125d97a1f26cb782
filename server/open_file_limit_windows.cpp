#include "server/open_file_limit.h"

namespace zentavir::balancer {

// Sockets are no files of the C library on Windows, and the service polls them with WSAPoll,
// which takes any number: there is no limit to raise or to fit under.
OpenFileFit FitOpenFiles(std::size_t connections, std::size_t /*other_files*/) {
    return {connections, ""};
}

}  // namespace zentavir::balancer
