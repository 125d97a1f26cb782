/*
 * Turns a body and a form into a libmicrohttpd response with all its headers. MakeReplyResponse
 * translates a Reply into a ResponseForm and calls MakeResponse, which creates the response and
 * has AddHeaders fill it. The caller gets a raw pointer and must release it with
 * MHD_destroy_response.
 */
#include "server/responses.h"

#include <microhttpd.h>

#include <stdexcept>

namespace zentavir::balancer {
namespace {

void AddHeader(MHD_Response* response, const char* name, const char* value) {
    if (MHD_add_response_header(response, name, value) != MHD_YES) {
        throw std::runtime_error(std::string("cannot add the header ") + name);
    }
}

void AddHeaders(MHD_Response* response, const ResponseForm& form) {
    AddResponseHeaders(response, form.content_type, form.caching);
    if (form.any_origin) AddHeader(response, MHD_HTTP_HEADER_ACCESS_CONTROL_ALLOW_ORIGIN, "*");
    if (form.extra != nullptr) {
        for (const ExtraHeader& header : *form.extra) {
            AddHeader(response, header.name, header.value.c_str());
        }
    }
    if (form.closing) AddHeader(response, MHD_HTTP_HEADER_CONNECTION, "close");
}

}  // namespace

MHD_Response* MakeResponse(const std::string& body, const ResponseForm& form, bool copy) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                        copy ? MHD_RESPMEM_MUST_COPY : MHD_RESPMEM_PERSISTENT);
    if (response == nullptr) throw std::runtime_error("cannot create a response");
    try {
        AddHeaders(response, form);
    } catch (...) {
        // Nothing else holds the response yet, so it has to be destroyed here before the exception
        // goes on.
        MHD_destroy_response(response);
        throw;
    }
    return response;
}

MHD_Response* MakeReplyResponse(const Reply& reply, bool closing) {
    // The body is copied, since the reply may be gone before libmicrohttpd has sent it; `extra` is
    // read only during this call, so a pointer into the reply is enough.
    return MakeResponse(reply.body,
                        {.content_type = reply.content_type,
                         .caching = reply.caching,
                         .any_origin = reply.any_origin,
                         .closing = closing,
                         .extra = &reply.extra},
                        true);
}

}  // namespace zentavir::balancer
