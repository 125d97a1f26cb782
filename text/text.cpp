/*
 * Finds and cuts text by 1-based byte positions, adding 1 to the offset that find gives so that 0
 * can mean "not found".
 */
#include "text/text.h"

namespace zentavir {

std::size_t PositionOf(std::string_view x, std::string_view t) {
    if (x.empty() || t.empty()) return 0;
    const std::size_t at = t.find(x);
    return at == std::string_view::npos ? 0 : at + 1;
}

Text Piece(std::string_view t, long long start, long long length) {
    if (start < 1) start = 1;
    if (length <= 0) return {};
    const auto from = static_cast<unsigned long long>(start - 1);
    // This check comes before substr, which throws for a start past the end but trims an overlong
    // length itself.
    if (from >= t.size()) return {};
    return Text(t.substr(from, static_cast<unsigned long long>(length)));
}

}  // namespace zentavir
