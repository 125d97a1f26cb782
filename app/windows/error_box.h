#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zentavir {

/// The caption of the error box: the program file's name without its extension, as the program
/// sets no title of its own.
std::wstring ApplicationTitle();

/// Shows the error box for an error's message (Windows-1251) over `owner` (or over nothing) and
/// waits until it is closed: the system's message box with the error icon, one OK button,
/// ApplicationTitle() as caption, and the message with a full stop appended when its last
/// character sorts after ".".
void ShowErrorBox(HWND owner, std::string_view message);

}  // namespace zentavir
