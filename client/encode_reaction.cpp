#include "client/encode_reaction.h"

#include "text/ascii.h"

namespace zentavir {
namespace {

bool IsUnreserved(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void AppendPercentEncoded(Text& out, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

}  // namespace

Text EncodeReaction(std::string_view reaction) {
    Text encoded;
    encoded.reserve(reaction.size() * 3);
    for (const char byte : reaction) {
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
            case ' ':
                break;
            // The "+" around the code is a form-encoded space: the service reads " + " and " = ".
            case '+':
                encoded += "+%2B+";
                break;
            case '=':
                encoded += "+%3D+";
                break;
            default:
                // Everything else that is not unreserved is escaped, so that no typed byte can
                // end the query ("#"), add a parameter ("&"), be rewritten ("\"), split the
                // request (a line break) or make it invalid (a tab, a byte above 127).
                if (IsUnreserved(byte)) {
                    encoded += byte;
                } else {
                    AppendPercentEncoded(encoded, c);
                }
        }
    }
    return encoded;
}

}  // namespace zentavir
