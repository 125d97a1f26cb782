#include "app/windows/form_font.h"

#include <string_view>
#include <vector>

namespace zentavir {
namespace {

constexpr int kCellHeight = 20;  // pixels at 96 per inch

// Characters of the form's own texts that a font without Cyrillic lacks.
constexpr std::wstring_view kFormCyrillic = L"УравнятьВведитереакциюсюдаПример";

// Selects `font` into a screen context for as long as it lives.
class ScreenWithFont {
  public:
    explicit ScreenWithFont(HFONT font) : dc_(GetDC(nullptr)), old_(SelectObject(dc_, font)) {}
    ~ScreenWithFont() {
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    ScreenWithFont(const ScreenWithFont&) = delete;
    ScreenWithFont& operator=(const ScreenWithFont&) = delete;
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_;
};

FontHandle MakeFont(const wchar_t* face, int dpi) {
    LOGFONTW font{};
    // A positive height asks for the cell height, a negative one for the character height.
    font.lfHeight = MulDiv(kCellHeight, dpi, 96);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return FontHandle(CreateFontIndirectW(&font));
}

bool DrawsTheFormsCyrillic(HFONT font) {
    const ScreenWithFont screen(font);
    std::vector<WORD> glyphs(kFormCyrillic.size());
    if (GetGlyphIndicesW(screen.dc(), kFormCyrillic.data(), static_cast<int>(kFormCyrillic.size()),
                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        return false;
    }
    for (const WORD glyph : glyphs) {
        if (glyph == 0xFFFF) return false;
    }
    return true;
}

}  // namespace

FontHandle CreateFormFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    for (const wchar_t* face : {L"MS Sans Serif", L"MS Shell Dlg",
                                static_cast<const wchar_t*>(metrics.lfMessageFont.lfFaceName)}) {
        if (*face == L'\0') continue;
        FontHandle font = MakeFont(face, dpi);
        if (font && DrawsTheFormsCyrillic(font.get())) return font;
    }
    // Nothing draws it: the form's font as asked, which shows the rest at least.
    return MakeFont(L"MS Sans Serif", dpi);
}

std::wstring FontFace(HFONT font) {
    const ScreenWithFont screen(font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(screen.dc(), LF_FACESIZE, face);
    return face;
}

}  // namespace zentavir
