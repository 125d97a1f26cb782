#pragma once

#include <span>
#include <string_view>

namespace zentavir::balancer {

/// A file the service serves as it is.
struct WebFile {
    std::string_view path;     ///< as requested: "/style.css"
    const char* content_type;  ///< a whole literal, so that it can be a header as it is
    std::string_view body;
};

/// The style sheet and icons of the web page, and the OpenAPI description of the JSON API.
std::span<const WebFile> WebFiles();

}  // namespace zentavir::balancer
