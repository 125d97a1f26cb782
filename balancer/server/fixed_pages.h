#pragma once

#include <string>

#include "balancer/server/request_route.h"

struct MHD_Response;

namespace zentavir::balancer {

/// A page that never changes, with the libmicrohttpd response that serves it; built once and
/// shared by every request that gets it.
struct FixedPage {
    explicit FixedPage(std::string page);
    ~FixedPage();
    FixedPage(const FixedPage&) = delete;
    FixedPage& operator=(const FixedPage&) = delete;

    const std::string html;  // the response points into it
    MHD_Response* const response;
};

/// The pages that never change: the home page and the refusals that do not depend on a
/// reaction.
struct FixedPages {
    FixedPages();

    /// The page for `page`, or nothing for a page made per request (the answer).
    const FixedPage* Find(ServicePage page) const;

    const FixedPage home;
    const FixedPage not_found;
    const FixedPage not_allowed;  ///< carries the Allow header
    const FixedPage too_large;
    const FixedPage no_reaction;
};

/// A response for `page` with the headers every page carries. Throws std::runtime_error when
/// libmicrohttpd cannot make one.
MHD_Response* NewPageResponse(const std::string& page, bool copy);

}  // namespace zentavir::balancer
