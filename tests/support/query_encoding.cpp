/*
 * Percent-encodes bytes for a query and decodes form values, also running EncodeReaction's output
 * through the decoder to show what a server would read.
 */
#include "tests/support/query_encoding.h"

#include "client/encode_reaction.h"
#include "text/ascii.h"

namespace zentavir::support {
namespace {

int HexValue(char c) {
    if (IsAsciiDigit(c)) return c - '0';
    if (IsAsciiHexDigit(c)) return AsciiLower(c) - 'a' + 10;
    return -1;
}

}  // namespace

std::string PercentEncoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value;
    for (const char c : bytes) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            value += c;
        } else {
            // Without the unsigned cast a byte from 0x80 up could be negative and index before
            // kHex; 0xD3 gives 13 and 3, so "%D3".
            const auto byte = static_cast<unsigned char>(c);
            value += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return value;
}

std::string FormDecoded(std::string_view query) {
    std::string decoded;
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '+') {
            decoded += ' ';
        } else if (query[i] == '%' && i + 2 < query.size() && HexValue(query[i + 1]) >= 0 &&
                   HexValue(query[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(query[i + 1]) * 16 + HexValue(query[i + 2]));
            // Skips both digits so that a decoded "%" is not decoded again: "%2541" becomes "%41".
            // A cut-off "%4" never gets here and stays as it is.
            i += 2;
        } else {
            decoded += query[i];
        }
    }
    return decoded;
}

std::string AsTheServiceReadsIt(std::string_view typed) {
    return FormDecoded(EncodeReaction(typed));
}

}  // namespace zentavir::support
