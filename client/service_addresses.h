#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// The path of the balance request on the balancing service.
inline constexpr std::string_view kBalancePath = "/balance.php";

/// "http://" host "/balance.php?reaction=" and the reaction as EncodeReaction wrote it.
Text BalanceAddress(std::string_view host, std::string_view encoded_reaction);

/// "http://" host "/": the home page that every press visits first.
Text HomeAddress(std::string_view host);

}  // namespace zentavir
