/*
 * Builds request addresses by plain joining, so hosts must arrive checked and the reaction
 * encoded.
 */
#include "client/service_addresses.h"

namespace zentavir {

Text BalanceAddress(std::string_view host, std::string_view encoded_reaction) {
    Text address = "http://";
    address += host;
    address += kBalancePath;
    address += "?reaction=";
    // Nothing is escaped here: a raw "&" would end the value early.
    address += encoded_reaction;
    return address;
}

Text HomeAddress(std::string_view host) {
    Text address = "http://";
    address += host;
    address += '/';
    return address;
}

}  // namespace zentavir
