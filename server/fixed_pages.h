#pragma once

#include <map>
#include <string>
#include <string_view>

#include "server/request_route.h"
#include "server/response_headers.h"

struct MHD_Response;

namespace zentavir::balancer {

/// A page that never changes, with the libmicrohttpd responses that serve it; built once and
/// shared by every request that gets it.
struct FixedPage {
    FixedPage(std::string page, Caching caching, const char* content_type = kHtmlType);
    ~FixedPage();
    FixedPage(const FixedPage&) = delete;
    FixedPage& operator=(const FixedPage&) = delete;

    /// The response to use: `closing` (while the service stops) asks the client to close the
    /// connection after it.
    MHD_Response* For(bool closing) const { return closing ? closing_response : response; }
    /// Adds a header to both responses.
    void AddHeader(const char* name, const char* value) const;

    const std::string html;  // the responses point into it
    MHD_Response* const response;
    MHD_Response* const closing_response;  ///< the same with "Connection: close"
};

/// The pages that never change: the home page and the refusals that do not depend on a
/// reaction.
struct FixedPages {
    FixedPages();

    /// The page for `page` at `path`, or nothing for a page made per request (an answer, the health
    /// and the metrics).
    const FixedPage* Find(ServicePage page, std::string_view path) const;

    const FixedPage home;
    const FixedPage not_found;
    const FixedPage not_allowed;  ///< carries the Allow header
    const FixedPage too_large;
    const FixedPage no_reaction;
    const FixedPage bad_request;  ///< a head a proxy could read otherwise; closes the connection
    const FixedPage busy;  ///< 503: the searches' queue is full; Retry-After is added per answer
    const FixedPage internal_error;  ///< made ahead, so that a fault needs nothing new to answer
    /// The files served as they are, by path.
    const std::map<std::string_view, FixedPage> files;
};

/// A response for `body` of `content_type` with the headers every response carries. Throws
/// std::runtime_error when libmicrohttpd cannot make one.
MHD_Response* NewResponse(const std::string& body, const char* content_type, bool copy,
                          Caching caching);

/// Lets a page in a browser read the response from any origin (CORS): for the JSON API, which
/// holds nothing private.
void AllowAnyOrigin(MHD_Response* response);

}  // namespace zentavir::balancer
