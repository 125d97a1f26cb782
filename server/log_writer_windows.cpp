// The log's writes on Windows: through the C library's descriptors. A console or a pipe that
// nobody reads may hold a write up; the writer's own thread takes that wait, never a request.
#include <io.h>

#include <algorithm>
#include <string_view>

#include "server/log_writer.h"

namespace zentavir::balancer {

LogWriter::Way LogWriter::WayOf(int) { return Way::kPlain; }

bool LogWriter::WriteAll(std::string_view text) {
    while (!text.empty()) {
        // The C library's descriptors take an unsigned int of bytes at a time.
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30));
        const int written = _write(fd_, text.data(), piece);
        if (written <= 0) return false;  // a log that cannot be written must not stop the service
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace zentavir::balancer
