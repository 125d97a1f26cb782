#include <windows.h>

#include <array>
#include <string_view>
#include <utility>

#include "client/system_error_text.h"

namespace zentavir {
namespace {

// The socket errors a press meets, in the words POSIX systems use for the same conditions, as
// Windows programs of the tool's kind have long shown them; Windows' own texts for these are
// long sentences, and in the system's language.
constexpr std::array<std::pair<int, std::string_view>, 11> kSocketErrors = {{
    {WSAECONNREFUSED, "Connection refused"},
    {WSAECONNRESET, "Connection reset by peer"},
    {WSAECONNABORTED, "Software caused connection abort"},
    {WSAETIMEDOUT, "Connection timed out"},
    {WSAEHOSTUNREACH, "No route to host"},
    {WSAENETUNREACH, "Network is unreachable"},
    {WSAENETDOWN, "Network is down"},
    {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {WSAEADDRINUSE, "Address already in use"},
    {WSAENOBUFS, "No buffer space available"},
    {WSAEACCES, "Permission denied"},
}};

// The system's English text, trailing line break and full stop dropped; empty when the system
// has none in English.
std::string EnglishSystemText(int number) {
    char buffer[512];
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(number), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    }
    return text;
}

}  // namespace

std::string SystemErrorText(int number) {
    for (const auto& [error, text] : kSocketErrors) {
        if (error == number) return std::string(text);
    }
    std::string text = EnglishSystemText(number);
    if (text.empty()) return "Error " + std::to_string(number);
    return text;
}

}  // namespace zentavir
