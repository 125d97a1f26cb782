/*
 * Fetches raw bytes, then decodes them; a FetchError skips the decoding.
 */
#include "client/fetch_text.h"

#include "text/code_page.h"

namespace zentavir {

Text FetchText(HttpClient& client, const std::string& address) {
    return Utf8ToText(client.Get(address));
}

}  // namespace zentavir
