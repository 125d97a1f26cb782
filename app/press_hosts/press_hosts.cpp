/*
 * Decides where presses send their requests. The environment selects either given hosts, which
 * ForPress returns unchanged, or options for a service in this process, which the first successful
 * ForPress starts. From then on the running service is kept and its address is returned from
 * hosts_.
 */
#include "app/press_hosts/press_hosts.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/press_hosts/connect_check.h"

namespace zentavir {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as not set.
    return value != nullptr && *value != '\0';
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
            // Held in a local until the connection check passes: if that throws, the service is
            // destroyed and embedded_ stays null, so the next call starts afresh.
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
        // The options may ask for port 0, so the address takes the port the service reports.
        const std::string host = embedded_options_->bind + ":" + std::to_string(embedded_->Port());
        hosts_ = ServiceHosts{host, host};
    }
    return hosts_;
}

}  // namespace zentavir
