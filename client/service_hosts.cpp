/*
 * Picks the two hosts from the environment, checking each value before it can reach an address.
 */
#include "client/service_hosts.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "client/host_and_port.h"

namespace zentavir {
namespace {

// The variable's value when it is set and not empty, otherwise empty.
Text HostFromVariable(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return {};
    if (!IsHostAndPort(value)) {
        throw std::invalid_argument(std::string(variable) +
                                    " must be a host name or address with an optional \":port\"");
    }
    return value;
}

}  // namespace

ServiceHosts ServiceHosts::FromEnvironment() {
    const Text balance = HostFromVariable("ZENTAVIR_BALANCE_HOST");
    const Text home = HostFromVariable("ZENTAVIR_HOME_HOST");
    ServiceHosts hosts;
    // Both variables are checked by now, so a bad one throws even when the other is good. With
    // only home set to "a:80", balance becomes "a:80" too, never the built-in host.
    if (!balance.empty() || !home.empty()) {
        hosts.balance = balance.empty() ? home : balance;
        hosts.home = home.empty() ? balance : home;
    }
    return hosts;
}

}  // namespace zentavir
