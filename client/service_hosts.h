#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// Our own local balancing service, which also serves the home page.
inline constexpr std::string_view BalanceServiceHost = "127.0.0.1:8731";
inline constexpr std::string_view HomeSiteHost = "127.0.0.1:8731";

/// The hosts ("name" or "name:port") that a press talks to.
struct ServiceHosts {
    Text balance{BalanceServiceHost};
    Text home{HomeSiteHost};

    /// The hosts that ZENTAVIR_BALANCE_HOST and ZENTAVIR_HOME_HOST name (a variable that is
    /// empty counts as not set). With one of them set, the other is the same host: our service
    /// answers both the balance request and the home visit. With neither, the built-in hosts.
    /// Throws std::invalid_argument, naming the variable, when a value is anything but "host" or
    /// "host:port" (see IsHostAndPort), so that it cannot change the request.
    static ServiceHosts FromEnvironment();
};

}  // namespace zentavir
