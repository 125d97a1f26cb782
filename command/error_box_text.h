#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// The text an error box shows for an error's message: the message with a full stop appended
/// when its last character sorts after "." ("HTTP/1.1 404 Not Found" reads "HTTP/1.1 404 Not
/// Found.", while "Host not found." and a message ending in "!" or ")" stay as they are).
Text ErrorBoxText(std::string_view message);

}  // namespace zentavir
