#include "app/press_hosts/press_hosts.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace zentavir {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Listening is not enough where loopback is down (a network namespace without it): the first
// press would then fail with a bare socket error. One connection, made and dropped at once,
// tells it here instead. Throws std::runtime_error.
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
    const int error = errno;
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    if (connected != 0) {
        throw std::runtime_error("cannot connect to " + address + " port " + std::to_string(port) +
                                 ": " + std::strerror(error));
    }
}

}  // namespace

balancer::ServiceOptions EmbeddedServiceOptions() {
    balancer::ServiceOptions options;
    options.bind = "127.0.0.1";
    options.port = 0;
    // Its requests are the tool's own: a log line for each would only clutter the terminal.
    options.log = false;
    return options;
}

PressHosts PressHosts::FromEnvironment() {
    if (IsSet("ZENTAVIR_BALANCE_HOST") || IsSet("ZENTAVIR_HOME_HOST")) {
        return PressHosts(ServiceHosts::FromEnvironment());
    }
    return PressHosts(EmbeddedServiceOptions());
}

PressHosts::PressHosts(ServiceHosts hosts) : hosts_(std::move(hosts)) {}

PressHosts::PressHosts(balancer::ServiceOptions options) : embedded_options_(std::move(options)) {}

ServiceHosts PressHosts::ForPress() {
    if (embedded_options_ && !embedded_) {
        try {
            auto service = std::make_unique<balancer::BalanceHttpService>(*embedded_options_);
            CheckConnects(embedded_options_->bind, service->Port());
            embedded_ = std::move(service);
        } catch (const std::exception& error) {
            throw std::runtime_error(
                std::string("The balancing service inside Zentavir could not start (") +
                error.what() +
                "). Set ZENTAVIR_BALANCE_HOST and ZENTAVIR_HOME_HOST to the address of a "
                "running zentavir-service instead");
        }
        const std::string host = embedded_options_->bind + ":" + std::to_string(embedded_->Port());
        hosts_ = ServiceHosts{host, host};
    }
    return hosts_;
}

}  // namespace zentavir
