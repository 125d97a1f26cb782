#include "pages/web_files.h"

#include <array>

namespace zentavir::embedded {
extern const std::string_view kStyleCss;
extern const std::string_view kFaviconSvg;
extern const std::string_view kFaviconPng;
extern const std::string_view kOpenApiJson;
}  // namespace zentavir::embedded

namespace zentavir::balancer {

std::span<const WebFile> WebFiles() {
    using namespace zentavir::embedded;
    // Browsers take a PNG served as /favicon.ico; the SVG is the one they prefer.
    static const std::array<WebFile, 4> files = {{
        {"/style.css", "text/css; charset=utf-8", kStyleCss},
        {"/favicon.svg", "image/svg+xml", kFaviconSvg},
        {"/favicon.ico", "image/png", kFaviconPng},
        {"/api/v1/openapi.json", "application/json", kOpenApiJson},
    }};
    return files;
}

}  // namespace zentavir::balancer
