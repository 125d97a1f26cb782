#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentavir::balancer {

/// The web page for people: the form, and for a typed reaction (UTF-8) its balance, with charges
/// and a note when it balances in several independent ways, or the reason it was refused beside
/// the form, with a hint; examples to click and a short guide to the notation.
std::string WebPage(std::optional<std::string_view> typed);

}  // namespace zentavir::balancer
