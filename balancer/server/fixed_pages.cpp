/*
 * Builds the unchanging pages once, each with two responses that point into its HTML, one of them
 * asking the client to close the connection. Find maps a route to its page and gives null for
 * pages made per request. The pages must outlive their use by the daemon, as the HTML is not
 * copied.
 */
#include "balancer/server/fixed_pages.h"

#include <microhttpd.h>

#include <stdexcept>
#include <utility>

#include "balancer/answer_page.h"

namespace zentavir::balancer {

// The caller owns the result and releases it with MHD_destroy_response. When copy is false, body
// must stay alive and unchanged as long as the response.
MHD_Response* NewResponse(const std::string& body, bool copy, const char* content_type) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                        copy ? MHD_RESPMEM_MUST_COPY : MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) throw std::runtime_error("cannot create a response");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, content_type);
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    return response;
}

MHD_Response* NewPageResponse(const std::string& page, bool copy) {
    return NewResponse(page, copy, "text/html; charset=utf-8");
}

// Members are initialized in declaration order, so html must stay declared before the responses
// that take its address.
FixedPage::FixedPage(std::string page)
    : html(std::move(page)),
      response(NewPageResponse(html, false)),
      closing_response(NewPageResponse(html, false)) {
    MHD_add_response_header(closing_response, MHD_HTTP_HEADER_CONNECTION, "close");
}

FixedPage::~FixedPage() {
    MHD_destroy_response(response);
    MHD_destroy_response(closing_response);
}

// Only the responses change, not the pointers, so this can be const and work on the const members
// of FixedPages.
void FixedPage::AddHeader(const char* name, const char* value) const {
    MHD_add_response_header(response, name, value);
    MHD_add_response_header(closing_response, name, value);
}

FixedPages::FixedPages()
    : home(HomePage()),
      not_found(
          StatusPage("404 Not Found", "this service answers / and /balance.php?reaction=...")),
      not_allowed(StatusPage("405 Method Not Allowed", "this service answers GET requests only")),
      too_large(StatusPage("413 Content Too Large",
                           "a GET request carries no body here, or only a short one")),
      no_reaction(RefusalPage(
          Refusal{"no reaction was given: the address needs ?reaction=... after /balance.php"},
          "")) {
    not_allowed.AddHeader(MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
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
        // These are made per request. The too_large page has no case here:
        // RequestHandler::RefuseBody uses it directly.
        case ServicePage::kAnswer:
        case ServicePage::kHealth:
        case ServicePage::kMetrics:
            return nullptr;
    }
    return nullptr;
}

}  // namespace zentavir::balancer
