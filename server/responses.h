#pragma once

#include <string>

#include "server/reply.h"
#include "server/response_headers.h"

struct MHD_Response;

namespace zentavir::balancer {

/// How a response is to be made.
struct ResponseForm {
    const char* content_type = kHtmlType;
    Caching caching = Caching::kNever;
    bool any_origin = false;  ///< Access-Control-Allow-Origin: *
    bool closing = false;     ///< Connection: close
    const std::vector<ExtraHeader>* extra = nullptr;
};

/// A libmicrohttpd response for `body` with the header set every response carries
/// (ResponseHeaders) and what `form` asks for. `copy`: the response copies the body; otherwise
/// the body must outlive it. Every header is checked: throws std::runtime_error when
/// libmicrohttpd cannot make the response or add a header, and leaks nothing.
MHD_Response* MakeResponse(const std::string& body, const ResponseForm& form, bool copy);

/// The response for `reply`, made for one request (not a fixed page); while the service stops,
/// `closing` asks the client to close the connection after it. Throws as MakeResponse.
MHD_Response* MakeReplyResponse(const Reply& reply, bool closing);

}  // namespace zentavir::balancer
