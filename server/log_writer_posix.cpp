// The log's writes on POSIX: each kind of file written without waiting for its reader.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

#include "server/log_writer.h"

namespace zentavir::balancer {
namespace {

// How long the writer waits for room in the file at a time.
constexpr int kRoomWaitMs = 100;

}  // namespace

LogWriter::Way LogWriter::WayOf(int fd) {
    struct stat file {};
    if (fstat(fd, &file) != 0) return Way::kPlain;
    if (S_ISSOCK(file.st_mode)) return Way::kSocket;
    if (S_ISREG(file.st_mode)) return Way::kPlain;
    return Way::kNoWait;
}

bool LogWriter::WriteAll(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = -1;
        switch (way_) {
            case Way::kSocket:
                written = send(fd_, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                break;
            case Way::kNoWait: {
                iovec part{const_cast<char*>(text.data()), text.size()};
                written = pwritev2(fd_, &part, 1, -1, RWF_NOWAIT);
                if (written < 0 && errno == EOPNOTSUPP) {
                    // A named pipe, a terminal: waited for by poll instead.
                    way_ = Way::kPolled;
                    continue;
                }
                break;
            }
            case Way::kPolled: {
                pollfd room{fd_, POLLOUT, 0};
                if (poll(&room, 1, kRoomWaitMs) <= 0) {
                    if (GivesUp()) return false;
                    continue;
                }
                written = write(fd_, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
                break;
            }
            case Way::kPlain:
                written = write(fd_, text.data(), text.size());
                break;
        }
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (GivesUp()) return false;
            pollfd room{fd_, POLLOUT, 0};
            poll(&room, 1, kRoomWaitMs);
            continue;
        }
        return false;  // a log that cannot be written must not stop the service
    }
    return true;
}

}  // namespace zentavir::balancer
