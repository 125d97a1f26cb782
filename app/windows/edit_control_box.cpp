/*
 * Carries text between the program and a Windows edit control, converting it to and from UTF-16.
 * SetText records what the control shows afterwards, and GetText compares with that record to
 * choose between the exact Text and a fresh conversion.
 */
#include "app/windows/edit_control_box.h"

#include <string_view>

#include "text/wide_text.h"

namespace zentavir {
namespace {

std::u16string_view AsUtf16(const std::wstring& wide) {
    // wchar_t is UTF-16 on Windows: the same code units.
    return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}

}  // namespace

void EditControlBox::Attach(HWND control) { control_ = control; }

std::wstring EditControlBox::ShownText() const {
    const int length = GetWindowTextLengthW(control_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control_, text.data(), length + 1)));
    return text;
}

Text EditControlBox::GetText() const {
    const std::wstring shown = ShownText();
    if (set_ && shown == shown_) return exact_;
    return typing_ == Typing::kPlainNotation ? TypedWideToText(AsUtf16(shown))
                                             : WideToText(AsUtf16(shown));
}

void EditControlBox::SetText(const Text& text) {
    exact_ = text;
    set_ = true;
    const std::u16string wide = TextToWide(text);
    SetWindowTextW(control_, reinterpret_cast<const wchar_t*>(wide.c_str()));
    // Read back instead of copied from `wide`: the control may hold less, and GetText would take
    // the difference for an edit.
    shown_ = ShownText();
}

}  // namespace zentavir
