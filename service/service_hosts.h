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

    /// The built-in hosts, each replaced by ZENTAVIR_BALANCE_HOST or ZENTAVIR_HOME_HOST when set.
    static ServiceHosts FromEnvironment();
};

}  // namespace zentavir
