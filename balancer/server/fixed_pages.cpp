#include "balancer/server/fixed_pages.h"

#include <microhttpd.h>

#include <stdexcept>
#include <utility>

#include "balancer/answer_page.h"

namespace zentavir::balancer {

MHD_Response* NewPageResponse(const std::string& page, bool copy, Caching caching) {
    MHD_Response* response =
        MHD_create_response_from_buffer(page.size(), const_cast<char*>(page.data()),
                                        copy ? MHD_RESPMEM_MUST_COPY : MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) throw std::runtime_error("cannot create a response");
    try {
        AddResponseHeaders(response, kHtmlType, caching);
    } catch (...) {
        MHD_destroy_response(response);
        throw;
    }
    return response;
}

FixedPage::FixedPage(std::string page, Caching caching)
    : html(std::move(page)), response(NewPageResponse(html, false, caching)) {}

FixedPage::~FixedPage() { MHD_destroy_response(response); }

FixedPages::FixedPages()
    : home(HomePage(), Caching::kBriefly),
      not_found(StatusPage("404 Not Found", "this service answers / and /balance.php?reaction=..."),
                Caching::kNever),
      not_allowed(StatusPage("405 Method Not Allowed", "this service answers GET requests only"),
                  Caching::kNever),
      too_large(StatusPage("413 Content Too Large",
                           "a GET request carries no body here, or only a short one"),
                Caching::kNever),
      no_reaction(RefusalPage(Refusal{"no reaction was given: the address needs ?reaction=... "
                                      "after /balance.php"},
                              ""),
                  Caching::kNever),
      bad_request(
          StatusPage("400 Bad Request", "the request's header could be read in more than one way"),
          Caching::kNever),
      busy(StatusPage("503 Service Unavailable",
                      "the service is busy with other long searches: try it again in a moment"),
           Caching::kNever),
      internal_error(StatusPage("500 Internal Server Error",
                                "this request could not be answered; the service goes on"),
                     Caching::kNever) {
    MHD_add_response_header(not_allowed.response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    // Whatever follows an ambiguous head on its connection is not read as a request.
    MHD_add_response_header(bad_request.response, MHD_HTTP_HEADER_CONNECTION, "close");
}

const FixedPage* FixedPages::Find(ServicePage page) const {
    switch (page) {
        case ServicePage::kHome:
            return &home;
        case ServicePage::kNoReaction:
            return &no_reaction;
        case ServicePage::kNotFound:
            return &not_found;
        case ServicePage::kNotAllowed:
            return &not_allowed;
        case ServicePage::kAnswer:
            return nullptr;
    }
    return nullptr;
}

}  // namespace zentavir::balancer
