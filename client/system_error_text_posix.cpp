/*
 * Words error numbers through one "C" locale, made on first use and kept.
 */
#include <locale.h>
#include <string.h>

#include "client/system_error_text.h"

namespace zentavir {

std::string SystemErrorText(int number) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // A failed newlocale is kept too, so later calls also give "Error N".
    if (c_locale == locale_t{}) return "Error " + std::to_string(number);
    return strerror_l(number, c_locale);
}

}  // namespace zentavir
