/*
 * Turns a libmicrohttpd connection into the text of its client's address. The address of the
 * socket's peer always comes first; the forwarding headers are read only once that peer is found
 * among the trusted proxies, so a client that connects directly cannot pick its own address by
 * sending them. Without a peer address the answer is "-" and no header is looked at.
 */
#include "server/client_address.h"

#include <microhttpd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "server/forwarded_client.h"
#include "text/ascii.h"

namespace zentavir::balancer {
namespace {

// The four-iterator std::equal compares lengths too, so a name that merely begins with the other
// does not match.
bool SameNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::optional<IpAddress> PeerAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr) return std::nullopt;
    return IpAddress::FromSocketAddress(info->client_addr);
}

// Every X-Forwarded-For line of the request joined by ",", as one header would hold them.
std::string ForwardedFor(MHD_Connection* connection) {
    std::string joined;
    // The callback captures nothing, as a C function pointer requires, so `joined` reaches it
    // through `out`. Lines "a" and "b, c" become "a,b, c".
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* out, MHD_ValueKind, const char* key, const char* value) {
            if (SameNoCase(key, "X-Forwarded-For") && value != nullptr) {
                auto& text = *static_cast<std::string*>(out);
                if (!text.empty()) text += ',';
                text += value;
            }
            // Anything but MHD_YES would end the iteration at this header and lose later
            // X-Forwarded-For lines.
            return MHD_YES;
        },
        &joined);
    return joined;
}

}  // namespace

std::string ClientAddress(MHD_Connection* connection) {
    const std::optional<IpAddress> peer = PeerAddress(connection);
    return peer ? peer->Text() : "-";
}

std::string ClientAddress(MHD_Connection* connection, const TrustedProxies& trusted) {
    const std::optional<IpAddress> peer = PeerAddress(connection);
    if (!peer) return "-";
    if (!trusted.Contains(*peer)) return peer->Text();
    const char* real_ip = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Real-IP");
    return ForwardedClient(*peer, ForwardedFor(connection), real_ip != nullptr ? real_ip : "",
                           trusted);
}

}  // namespace zentavir::balancer
