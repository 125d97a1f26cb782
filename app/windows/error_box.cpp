/*
 * Builds the error box's caption from the program's own path, converts the message to UTF-16 and
 * shows both.
 */
#include "app/windows/error_box.h"

#include "command/error_box_text.h"
#include "text/wide_text.h"

namespace zentavir {

std::wstring ApplicationTitle() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    // A dot in first place is kept, so a name such as ".tool" does not become empty.
    if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

void ShowErrorBox(HWND owner, std::string_view message) {
    const std::u16string text = TextToWide(ErrorBoxText(message));
    MessageBoxW(owner, reinterpret_cast<const wchar_t*>(text.c_str()), ApplicationTitle().c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace zentavir
