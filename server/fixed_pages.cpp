#include "server/fixed_pages.h"

#include <microhttpd.h>

#include <stdexcept>
#include <utility>

#include "pages/answer_page.h"
#include "pages/web_files.h"
#include "pages/web_page.h"

namespace zentavir::balancer {

MHD_Response* NewResponse(const std::string& body, const char* content_type, bool copy,
                          Caching caching) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                        copy ? MHD_RESPMEM_MUST_COPY : MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) throw std::runtime_error("cannot create a response");
    try {
        AddResponseHeaders(response, content_type, caching);
    } catch (...) {
        MHD_destroy_response(response);
        throw;
    }
    return response;
}

void AllowAnyOrigin(MHD_Response* response) {
    if (MHD_add_response_header(response, MHD_HTTP_HEADER_ACCESS_CONTROL_ALLOW_ORIGIN, "*") !=
        MHD_YES) {
        throw std::runtime_error("cannot add the header Access-Control-Allow-Origin");
    }
}

FixedPage::FixedPage(std::string page, Caching caching, const char* content_type)
    : html(std::move(page)),
      response(NewResponse(html, content_type, false, caching)),
      closing_response(NewResponse(html, content_type, false, caching)) {
    MHD_add_response_header(closing_response, MHD_HTTP_HEADER_CONNECTION, "close");
}

FixedPage::~FixedPage() {
    MHD_destroy_response(response);
    MHD_destroy_response(closing_response);
}

void FixedPage::AddHeader(const char* name, const char* value) const {
    MHD_add_response_header(response, name, value);
    MHD_add_response_header(closing_response, name, value);
}

namespace {

std::map<std::string_view, FixedPage> FilePages() {
    std::map<std::string_view, FixedPage> files;
    for (const WebFile& file : WebFiles()) {
        const FixedPage& page = files
                                    .try_emplace(file.path, std::string(file.body),
                                                 Caching::kBriefly, file.content_type)
                                    .first->second;
        if (file.path.starts_with("/api/")) {
            AllowAnyOrigin(page.response);
            AllowAnyOrigin(page.closing_response);
        }
    }
    return files;
}

}  // namespace

FixedPages::FixedPages()
    : home(WebPage(std::nullopt), Caching::kBriefly),
      not_found(StatusPage("404 Not Found", "такой страницы здесь нет"), Caching::kNever),
      not_allowed(StatusPage("405 Method Not Allowed", "здесь отвечают только на запросы GET"),
                  Caching::kNever),
      too_large(
          StatusPage("413 Content Too Large", "у запроса GET здесь нет тела, или оно короткое"),
          Caching::kNever),
      no_reaction(RefusalPage(Refusal{.kind = RefusalKind::kEmpty,
                                      .reason = "реакция не указана: после /balance.php нужен "
                                                "?reaction=..."},
                              ""),
                  Caching::kNever),
      bad_request(StatusPage("400 Bad Request", "заголовок запроса можно прочесть по-разному"),
                  Caching::kNever),
      busy(StatusPage("503 Service Unavailable",
                      "служба занята другими долгими поисками: попробуйте ещё раз через минуту"),
           Caching::kNever),
      internal_error(StatusPage("500 Internal Server Error",
                                "на этот запрос ответить не удалось; служба работает дальше"),
                     Caching::kNever),
      files(FilePages()) {
    not_allowed.AddHeader(MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    // Whatever follows an ambiguous head on its connection is not read as a request (its
    // closing response says so already).
    MHD_add_response_header(bad_request.response, MHD_HTTP_HEADER_CONNECTION, "close");
}

const FixedPage* FixedPages::Find(ServicePage page, std::string_view path) const {
    switch (page) {
        case ServicePage::kFile: {
            const auto file = files.find(path);
            return file == files.end() ? &not_found : &file->second;
        }
        case ServicePage::kHome:
            return &home;
        case ServicePage::kNoReaction:
            return &no_reaction;
        case ServicePage::kNotFound:
            return &not_found;
        case ServicePage::kNotAllowed:
            return &not_allowed;
        case ServicePage::kAnswer:
        case ServicePage::kWebAnswer:
        case ServicePage::kJsonAnswer:
        case ServicePage::kHealth:
        case ServicePage::kMetrics:
            return nullptr;
    }
    return nullptr;
}

}  // namespace zentavir::balancer
