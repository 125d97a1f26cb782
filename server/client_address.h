#pragma once

#include <string>

struct MHD_Connection;

namespace zentavir::balancer {

class TrustedProxies;

/// The address of the client of `connection` as text ("127.0.0.1", "::1"), or "-".
std::string ClientAddress(MHD_Connection* connection);

/// The address of the client behind the request on `connection`: when the connection comes
/// from one of `trusted`, the one its forwarding headers name (see ForwardedClient); otherwise,
/// or when they name none, the connection's own. "-" when neither is known.
std::string ClientAddress(MHD_Connection* connection, const TrustedProxies& trusted);

}  // namespace zentavir::balancer
