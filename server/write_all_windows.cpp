#include <io.h>

#include <algorithm>

#include "server/write_all.h"

namespace zentavir::balancer {

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // The C library's descriptors take an unsigned int of bytes at a time.
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
        const int written = _write(fd, text.data(), piece);
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace zentavir::balancer
