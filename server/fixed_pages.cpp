/*
 * Builds in advance the pages whose content does not depend on the request, each with two ready
 * libmicrohttpd responses: the ordinary one and one that closes the connection. The FixedPages
 * constructor makes them all, so answering with one needs only a lookup. Find maps a ServicePage,
 * and for files a path, to its page, and gives null for the kinds that have to be made for each
 * request. The responses belong to their FixedPage and are released with it.
 */
#include "server/fixed_pages.h"

#include <microhttpd.h>

#include <utility>

#include "pages/answer_page.h"
#include "pages/balance_json.h"
#include "pages/web_files.h"
#include "pages/web_page.h"

namespace zentavir::balancer {
namespace {

// Takes the form by value, so the caller's own form keeps its setting.
ResponseForm Closing(ResponseForm form) {
    form.closing = true;
    return form;
}

// Only the pointer to `extra` is kept in the form, so the list must live until FixedPage has
// copied it.
ResponseForm Html(Caching caching, const std::vector<ExtraHeader>* extra = nullptr) {
    return {.content_type = kHtmlType, .caching = caching, .extra = extra};
}

// The keys are views, so the path texts must outlive the map. Should two files have the same path,
// the first one stays.
std::map<std::string_view, FixedPage> FilePages() {
    std::map<std::string_view, FixedPage> files;
    // try_emplace builds each page in its map node, where it stays: a copied FixedPage would
    // release the same two responses twice.
    for (const WebFile& file : WebFiles()) {
        // The API's description, like the API, is readable from a page of any origin.
        files.try_emplace(file.path, std::string(file.body),
                          ResponseForm{.content_type = file.content_type,
                                       .caching = Caching::kBriefly,
                                       .any_origin = file.path.starts_with("/api/")});
    }
    return files;
}

const std::vector<ExtraHeader> kAllow = {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD"}};
// The API also allows OPTIONS, the method with which a browser asks before some requests from
// another origin.
const std::vector<ExtraHeader> kApiAllow = {{MHD_HTTP_HEADER_ALLOW, "GET, HEAD, OPTIONS"}};
// A page of another origin may send the headers its library adds to a GET (a JSON content type,
// X-Requested-With); the answer to its question is kept for a day.
const std::vector<ExtraHeader> kPreflight = {
    {MHD_HTTP_HEADER_ALLOW, "GET, HEAD, OPTIONS"},
    {MHD_HTTP_HEADER_ACCESS_CONTROL_ALLOW_METHODS, "GET, HEAD, OPTIONS"},
    {"Access-Control-Allow-Headers", "Content-Type, X-Requested-With"},
    {"Access-Control-Max-Age", "86400"},
};

}  // namespace

// Members are initialised in the order of their declaration, whatever the order here, so html and
// extra must be declared before the responses that use them. The headers are copied into `extra`
// first, and both responses are given that copy rather than the caller's list. A form that already
// closes, as that of bad_request, makes both responses close.
FixedPage::FixedPage(std::string page, ResponseForm form)
    : html(std::move(page)),
      extra(form.extra != nullptr ? *form.extra : std::vector<ExtraHeader>{}),
      response(MakeResponse(html,
                            {.content_type = form.content_type,
                             .caching = form.caching,
                             .any_origin = form.any_origin,
                             .closing = form.closing,
                             .extra = &extra},
                            false)),
      closing_response([&] {
          try {
              return MakeResponse(html,
                                  Closing({.content_type = form.content_type,
                                           .caching = form.caching,
                                           .any_origin = form.any_origin,
                                           .extra = &extra}),
                                  false);
          } catch (...) {
              // When a constructor throws, the destructor of its object does not run, so the
              // response already made must be released here or it would leak.
              MHD_destroy_response(response);
              throw;
          }
      }()) {}

// This gives up only the page's own reference: libmicrohttpd keeps a response that is still queued
// on a connection until it is done with it.
FixedPage::~FixedPage() {
    MHD_destroy_response(response);
    MHD_destroy_response(closing_response);
}

// Refusals and errors are marked Caching::kNever, while the home page and the files may be kept
// briefly. The page for an internal error is made here too, so it is ready even when making a
// response for a request has failed. If one page throws, those already built are destroyed and the
// exception goes on to the caller.
FixedPages::FixedPages()
    : home(WebPage(std::nullopt), Html(Caching::kBriefly)),
      not_found(StatusPage("404 Not Found", "такой страницы здесь нет"), Html(Caching::kNever)),
      not_allowed(StatusPage("405 Method Not Allowed", "здесь отвечают только на запросы GET"),
                  Html(Caching::kNever, &kAllow)),
      api_not_allowed(NotAllowedJson(), {.content_type = kJsonType,
                                         .caching = Caching::kNever,
                                         .any_origin = true,
                                         .extra = &kApiAllow}),
      api_preflight("", {.content_type = kJsonType,
                         .caching = Caching::kNever,
                         .any_origin = true,
                         .extra = &kPreflight}),
      too_large(
          StatusPage("413 Content Too Large", "у запроса GET здесь нет тела, или оно короткое"),
          Html(Caching::kNever)),
      no_reaction(RefusalPage(Refusal{.kind = RefusalKind::kEmpty,
                                      .reason = "реакция не указана: после /balance.php нужен "
                                                "?reaction=..."},
                              ""),
                  Html(Caching::kNever)),
      // Whatever follows an ambiguous head on its connection is not read as a request.
      bad_request(StatusPage("400 Bad Request", "заголовок запроса можно прочесть по-разному"),
                  Closing(Html(Caching::kNever))),
      busy(StatusPage("503 Service Unavailable",
                      "служба занята другими долгими поисками: попробуйте ещё раз через минуту"),
           Html(Caching::kNever)),
      internal_error(StatusPage("500 Internal Server Error",
                                "на этот запрос ответить не удалось; служба работает дальше"),
                     Html(Caching::kNever)),
      files(FilePages()) {}

// The page returned belongs to this object and must not be used after it is gone. too_large,
// bad_request, busy and internal_error have no case here, so Find does not lead to them.
const FixedPage* FixedPages::Find(ServicePage page, std::string_view path) const {
    switch (page) {
        case ServicePage::kFile: {
            const auto file = files.find(path);
            // An unknown path gives the 404 page rather than null, so that null keeps its one
            // meaning: this answer is not a fixed page.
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
        case ServicePage::kApiNotAllowed:
            return &api_not_allowed;
        case ServicePage::kApiPreflight:
            return &api_preflight;
        // These depend on the request or on the state of the service, so the caller has to make
        // them and must check for null.
        case ServicePage::kAnswer:
        case ServicePage::kWebAnswer:
        case ServicePage::kJsonAnswer:
        case ServicePage::kJsonCheck:
        case ServicePage::kHealth:
        case ServicePage::kMetrics:
            return nullptr;
    }
    // Reached only with a value that has no case above. Leaving out a default lets the compiler
    // warn when a new ServicePage is not handled.
    return nullptr;
}

}  // namespace zentavir::balancer
