#pragma once

namespace zentavir::balancer {

/// Where the request handler calls a fault hook.
enum class FaultSite {
    kAnswer,    ///< about to read and balance the reaction
    kResponse,  ///< about to make the response for a page
};

/// Called at each FaultSite; a test throws from it to force that fault. The service itself has
/// none.
using FaultHook = void (*)(FaultSite);

}  // namespace zentavir::balancer
