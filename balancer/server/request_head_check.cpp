/*
 * Walks a request's header lines once, gathering the names that decide where its body ends and
 * whether it names a host, then reports one reason or an empty view.
 */
#include "balancer/server/request_head_check.h"

#include "text/ascii.h"

namespace zentavir::balancer {
namespace {

bool SameName(std::string_view name, std::string_view expected) {
    if (name.size() != expected.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (AsciiLower(name[i]) != AsciiLower(expected[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view AmbiguousHead(std::string_view version, const HeaderLines& headers) {
    int lengths = 0;
    bool chunked = false;
    bool host = false;
    for (const auto& [name, value] : headers) {
        if (name.find_first_of(" \t") != std::string_view::npos) {
            return "a header's name holds white space";
        }
        // The bool adds 0 or 1, so "Content-Length" and "content-length" together give 2, even
        // when their values agree.
        lengths += SameName(name, "Content-Length");
        chunked = chunked || SameName(name, "Transfer-Encoding");
        host = host || SameName(name, "Host");
    }
    if (lengths > 1) return "the request has more than one Content-Length";
    if (lengths == 1 && chunked) return "the request has both Content-Length and Transfer-Encoding";
    // The version must match exactly: an HTTP/1.0 request passes without a Host.
    if (version == "HTTP/1.1" && !host) return "an HTTP/1.1 request needs a Host header";
    return {};
}

}  // namespace zentavir::balancer
