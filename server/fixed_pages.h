#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/request_route.h"
#include "server/responses.h"

struct MHD_Response;

namespace zentavir::balancer {

/// A page that never changes, with the libmicrohttpd responses that serve it; built once (with
/// every header checked) and shared by every request that gets it.
struct FixedPage {
    /// `form.closing`: even the ordinary response closes the connection.
    FixedPage(std::string page, ResponseForm form);
    ~FixedPage();
    FixedPage(const FixedPage&) = delete;
    FixedPage& operator=(const FixedPage&) = delete;

    /// The response to use: `closing` (while the service stops) asks the client to close the
    /// connection after it.
    MHD_Response* For(bool closing) const { return closing ? closing_response : response; }

    const std::string html;  // the responses point into it
    const std::vector<ExtraHeader> extra;
    MHD_Response* const response;
    MHD_Response* const closing_response;  ///< the same with "Connection: close"
};

/// The pages that never change: the home page and the refusals that do not depend on a
/// reaction.
struct FixedPages {
    FixedPages();

    /// The page for `page` at `path`, or nothing for a page made per request (an answer, the
    /// health and the metrics).
    const FixedPage* Find(ServicePage page, std::string_view path) const;

    const FixedPage home;
    const FixedPage not_found;
    const FixedPage not_allowed;      ///< carries the Allow header
    const FixedPage api_not_allowed;  ///< the JSON API's 405: Allow, and readable by any origin
    const FixedPage api_preflight;    ///< the JSON API's 204 to a CORS preflight
    const FixedPage too_large;
    const FixedPage no_reaction;
    const FixedPage bad_request;  ///< a head a proxy could read otherwise; closes the connection
    /// 503: the searches' queue is full. Its text is copied into each busy answer, which adds
    /// its own Retry-After.
    const FixedPage busy;
    const FixedPage internal_error;  ///< made ahead, so that a fault needs nothing new to answer
    /// The files served as they are, by path.
    const std::map<std::string_view, FixedPage> files;
};

}  // namespace zentavir::balancer
