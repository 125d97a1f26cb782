/*
 * An empty conversion marks bytes that are not UTF-8, so an empty value is tested first.
 */
#include "balancer/reaction_from_query.h"

#include "text/code_page.h"

namespace zentavir::balancer {

std::string ReactionFromQuery(std::string_view value) {
    const bool is_utf8 = value.empty() || !Utf8ToText(value).empty();
    return is_utf8 ? std::string(value) : TextToUtf8(value);
}

}  // namespace zentavir::balancer
