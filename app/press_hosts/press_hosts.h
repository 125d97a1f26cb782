#pragma once

#include <memory>
#include <optional>

#include "client/service_hosts.h"
#include "server/balance_http_service.h"
#include "server/service_options.h"

namespace zentavir {

/// The hosts that the presses of a window or of zentavir-cli talk to: the ones the variables
/// name, or our own balancing service run inside this process on 127.0.0.1 at a port the system
/// picks. Either way each press makes real HTTP requests over a real socket; only the address
/// is decided here. A service started here lives as long as this object.
class PressHosts {
  public:
    /// With ZENTAVIR_BALANCE_HOST or ZENTAVIR_HOME_HOST set: the hosts they give (one of them
    /// names both), and nothing is started. With neither: the service inside this process,
    /// not started yet. Throws std::invalid_argument, naming the variable, for a value that is
    /// not a host.
    static PressHosts FromEnvironment();

    /// Presses talk to `hosts`; nothing is started.
    explicit PressHosts(ServiceHosts hosts);
    /// Presses talk to the service inside this process, run with `options` (which tests use to
    /// make it fail to start).
    explicit PressHosts(balancer::ServiceOptions options);

    /// The hosts for a press. Starts the service inside this process first when it is to run
    /// here and does not run yet, so that a failed start is tried again by the next press.
    /// Throws std::runtime_error with a message for the user when it cannot start.
    ServiceHosts ForPress();

    /// True when presses talk to a service inside this process.
    bool Embedded() const { return embedded_options_.has_value(); }

  private:
    ServiceHosts hosts_;
    std::optional<balancer::ServiceOptions> embedded_options_;
    std::unique_ptr<balancer::BalanceHttpService> embedded_;
};

/// How the service inside the tool runs: on 127.0.0.1, a port the system picks, no log.
balancer::ServiceOptions EmbeddedServiceOptions();

}  // namespace zentavir
