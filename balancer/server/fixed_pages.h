#pragma once

#include <string>

#include "balancer/server/request_route.h"

struct MHD_Response;

namespace zentavir::balancer {

/// A page that never changes, with the libmicrohttpd responses that serve it; built once and
/// shared by every request that gets it.
struct FixedPage {
    explicit FixedPage(std::string page);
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

    /// The page for `page`, or nothing for a page made per request (the answer, the health and
    /// the metrics).
    const FixedPage* Find(ServicePage page) const;

    const FixedPage home;
    const FixedPage not_found;
    const FixedPage not_allowed;  ///< carries the Allow header
    const FixedPage too_large;
    const FixedPage no_reaction;
};

/// A response with `body` (copied, or pointed into when not `copy`) of `content_type`, with the
/// headers every answer carries. Throws std::runtime_error when libmicrohttpd cannot make one.
MHD_Response* NewResponse(const std::string& body, bool copy, const char* content_type);

/// NewResponse for an HTML page.
MHD_Response* NewPageResponse(const std::string& page, bool copy);

}  // namespace zentavir::balancer
