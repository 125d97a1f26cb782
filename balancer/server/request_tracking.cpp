#include "balancer/server/request_tracking.h"

#include <new>
#include <string_view>

#include "balancer/server/client_address.h"
#include "balancer/server/log_writer.h"
#include "balancer/server/request_log.h"
#include "balancer/server/request_state.h"

namespace zentavir::balancer {
namespace {

// More than a log line shows of a path.
constexpr std::size_t kKeptTarget = 256;

}  // namespace

void* StartRequest(void* /*log*/, const char* uri, MHD_Connection* /*connection*/) {
    try {
        auto* state = new RequestState;
        state->target = std::string_view(uri).substr(0, kKeptTarget);
        return state;
    } catch (...) {
        return nullptr;  // the handler answers 500 for a request without a state
    }
}

void EndRequest(void* log, MHD_Connection* connection, void** request_state,
                MHD_RequestTerminationCode /*why*/) {
    auto* state = static_cast<RequestState*>(*request_state);
    *request_state = nullptr;
    if (state != nullptr && !state->logged && log != nullptr) {
        try {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
            // 0: nothing was sent, because the client left or fell silent first.
            const unsigned status = info != nullptr ? info->http_status : 0;
            static_cast<LogWriter*>(log)->Write(RequestLogLine(
                ClientAddress(connection), "-", state->target, status, 0, "", false));
        } catch (...) {
            // A line that cannot be made is not written; the request is over either way.
        }
    }
    delete state;
}

}  // namespace zentavir::balancer
