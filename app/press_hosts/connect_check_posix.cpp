/*
 * Tries one TCP connection with POSIX sockets: the numeric address is parsed without a name
 * lookup, a socket connects and is closed, and a failed step becomes an exception.
 */
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/press_hosts/connect_check.h"

namespace zentavir {

void CheckConnects(const std::string& address, unsigned port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        throw std::runtime_error("no address " + address);
    }
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int connected = fd < 0 ? -1 : connect(fd, found->ai_addr, found->ai_addrlen);
    // Saved before close and freeaddrinfo, which may change errno. Where socket() failed, connect
    // was skipped, so this is the error of socket().
    const int error = errno;
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    if (connected != 0) {
        throw std::runtime_error("cannot connect to " + address + " port " + std::to_string(port) +
                                 ": " + std::strerror(error));
    }
}

}  // namespace zentavir
