#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace zentavir {

/// Deletes a GDI font.
struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

/// The form's font at `dpi` pixels per inch: "MS Sans Serif" with a cell height of 20 pixels at
/// 96 (ascent plus descent, as the form gives it). Where the font the system makes of that
/// name cannot draw the form's Cyrillic (the bitmap "MS Sans Serif" of a Windows whose language
/// is not Russian has only the Western letters), the way Windows falls back for dialogs: the
/// face "MS Shell Dlg", which the system maps to its own dialog font, then the system's message
/// font, each at the same cell height.
FontHandle CreateFormFont(int dpi);

/// The face of `font` as the system made it.
std::wstring FontFace(HFONT font);

}  // namespace zentavir
