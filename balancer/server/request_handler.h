#pragma once

#include <microhttpd.h>

#include <cstddef>
#include <string_view>

#include "balancer/server/fixed_pages.h"

namespace zentavir::balancer {

/// Answers the service's requests: reads what libmicrohttpd hands over, routes it, and queues
/// the fixed page or the answer page for it, with one log line per request.
class RequestHandler {
  public:
    /// `log`: write one line per request on standard error.
    explicit RequestHandler(bool log = true) : log_(log) {}

    /// libmicrohttpd's access handler (MHD_AccessHandlerCallback); `self` is the handler.
    static MHD_Result Handle(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* version, const char* upload_data,
                             std::size_t* upload_data_size, void** request_state);

  private:
    MHD_Result RefuseBody(MHD_Connection* connection, std::string_view path,
                          std::string_view method);
    MHD_Result Route(MHD_Connection* connection, std::string_view path, std::string_view method);

    const FixedPages pages_;
    const bool log_;
};

}  // namespace zentavir::balancer
