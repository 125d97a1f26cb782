/*
 * Collects counts and flags from a request's header names, then turns them into the first reason
 * for refusal that applies. Add must see every name before Verdict is asked. Nothing resets the
 * tallies, so one object serves one request.
 */
#include "server/request_head_check.h"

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

void HeadCheck::Add(std::string_view name) {
    spaced_name_ = spaced_name_ || name.find_first_of(" \t") != std::string_view::npos;
    lengths_ += SameName(name, "Content-Length");
    chunked_ = chunked_ || SameName(name, "Transfer-Encoding");
    hosts_ += SameName(name, "Host");
}

std::string_view HeadCheck::Verdict(std::string_view version) const {
    // Checked first, since a name with a space escapes the counts: "Content-Length " has 15
    // characters against 14 and fails SameName on size.
    if (spaced_name_) return "a header's name holds white space";
    if (lengths_ > 1) return "the request has more than one Content-Length";
    if (lengths_ == 1 && chunked_) {
        return "the request has both Content-Length and Transfer-Encoding";
    }
    if (version == "HTTP/1.1" && hosts_ == 0) return "an HTTP/1.1 request needs a Host header";
    // HTTP/1.1 asks for exactly one; a proxy may route by the one a service does not read.
    if (hosts_ > 1) return "the request has more than one Host";
    return {};
}

}  // namespace zentavir::balancer
