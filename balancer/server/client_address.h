#pragma once

#include <string>

struct MHD_Connection;

namespace zentavir::balancer {

/// The address of the client of `connection` as text ("127.0.0.1", "::1"), or "-".
std::string ClientAddress(MHD_Connection* connection);

}  // namespace zentavir::balancer
