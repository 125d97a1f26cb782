/*
 * Finishes an error message for display, judging by its last byte alone.
 */
#include "command/error_box_text.h"

namespace zentavir {

Text ErrorBoxText(std::string_view message) {
    Text text(message);
    // Unsigned, so that Windows-1251 letters from 0x80 up sort after "." where char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace zentavir
