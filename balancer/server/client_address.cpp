/*
 * Turns the peer address libmicrohttpd holds for a connection into text; behind a proxy, that is
 * the proxy's address.
 */
#include "balancer/server/client_address.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

namespace zentavir::balancer {

std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "-";
    // INET6_ADDRSTRLEN has room for either family's longest text and its terminator. The "-"
    // remains for a family that is neither IPv4 nor IPv6.
    char text[INET6_ADDRSTRLEN] = "-";
    const sockaddr* address = info->client_addr;
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

}  // namespace zentavir::balancer
