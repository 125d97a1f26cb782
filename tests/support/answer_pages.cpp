/*
 * Wraps the given text in a small fixed HTML page for tests; the text goes in as it is, without
 * escaping.
 */
#include "tests/support/answer_pages.h"

namespace zentavir::support {

std::string BalancedPage(std::string_view markup) {
    return "<!DOCTYPE html>\n<html><body><p>Balanced equation:<br>" + std::string(markup) +
           "<br><span class=\"balanced big\"></span></p></body></html>\n";
}

std::string RefusalPage(std::string_view reason) {
    return "<!DOCTYPE html>\n<html><body><p>" + std::string(reason) + "</p></body></html>\n";
}

}  // namespace zentavir::support
