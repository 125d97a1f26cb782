/*
 * Writes a text with POSIX write, retrying after interruptions.
 */
#include <unistd.h>

#include <cerrno>

#include "server/write_all.h"

namespace zentavir::balancer {

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        // write may take fewer bytes than offered; the loop offers the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace zentavir::balancer
