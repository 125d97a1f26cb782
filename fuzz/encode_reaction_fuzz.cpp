// Any bytes as a typed reaction through EncodeReaction: the query value it writes can hold
// nothing that would change the request, and decoding it gives back exactly what was typed.
#include <cstdint>
#include <string>
#include <string_view>

#include "client/encode_reaction.h"
#include "fuzz/fuzz_check.h"

namespace {

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case hex is not what we write
}

// Form decoding, as a server reads the query value: "+" is a space, "%XX" a byte.
std::string FormDecoded(std::string_view query) {
    std::string decoded;
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '+') {
            decoded += ' ';
        } else if (query[i] == '%') {
            FUZZ_CHECK(i + 2 < query.size());
            const int high = HexValue(query[i + 1]), low = HexValue(query[i + 2]);
            FUZZ_CHECK(high >= 0 && low >= 0);
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            FUZZ_CHECK(IsUnreserved(query[i]));
            decoded += query[i];
        }
    }
    return decoded;
}

// What the service should read: the reaction without its spaces, one space each side of a sign.
std::string Expected(std::string_view reaction) {
    std::string expected;
    for (const char c : reaction) {
        if (c == ' ') continue;
        if (c == '+' || c == '=') {
            expected += ' ';
            expected += c;
            expected += ' ';
        } else {
            expected += c;
        }
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reaction(reinterpret_cast<const char*>(data), size);
    const zentavir::Text query = zentavir::EncodeReaction(reaction);
    FUZZ_CHECK(query.size() <= 5 * reaction.size());
    FUZZ_CHECK(FormDecoded(query) == Expected(reaction));
    return 0;
}
