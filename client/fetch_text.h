#pragma once

#include <string>

#include "client/http_client.h"
#include "text/text.h"

namespace zentavir {

/// One GET of `address` through `client`; the body decoded from UTF-8 to Windows-1251 ("?" for
/// what the code page lacks). A body that is not valid UTF-8 gives an empty text, not an error.
/// Throws FetchError as HttpClient::Get does.
Text FetchText(HttpClient& client, const std::string& address);

}  // namespace zentavir
