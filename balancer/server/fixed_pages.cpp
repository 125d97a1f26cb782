#include "balancer/server/fixed_pages.h"

#include <microhttpd.h>

#include <stdexcept>
#include <utility>

#include "balancer/answer_page.h"

namespace zentavir::balancer {

MHD_Response* NewPageResponse(const std::string& page, bool copy) {
    MHD_Response* response =
        MHD_create_response_from_buffer(page.size(), const_cast<char*>(page.data()),
                                        copy ? MHD_RESPMEM_MUST_COPY : MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) throw std::runtime_error("cannot create a response");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    return response;
}

FixedPage::FixedPage(std::string page)
    : html(std::move(page)), response(NewPageResponse(html, false)) {}

FixedPage::~FixedPage() { MHD_destroy_response(response); }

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
    MHD_add_response_header(not_allowed.response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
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
