#include "client/service_hosts.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "client/host_and_port.h"

namespace zentavir {
namespace {

// The variable's value when it is set and not empty, otherwise `built_in`.
Text HostFromVariable(const char* variable, std::string_view built_in) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return Text{built_in};
    if (!IsHostAndPort(value)) {
        throw std::invalid_argument(std::string(variable) +
                                    " must be a host name or address with an optional \":port\"");
    }
    return value;
}

}  // namespace

ServiceHosts ServiceHosts::FromEnvironment() {
    ServiceHosts hosts;
    hosts.balance = HostFromVariable("ZENTAVIR_BALANCE_HOST", BalanceServiceHost);
    hosts.home = HostFromVariable("ZENTAVIR_HOME_HOST", HomeSiteHost);
    return hosts;
}

}  // namespace zentavir
