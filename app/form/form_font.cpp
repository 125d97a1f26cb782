#include "app/form/form_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace zentavir {
namespace {

constexpr int kCellHeight = 20;

}  // namespace

QFont FormFont() {
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive)) {
        font.setFamily(QStringLiteral("MS Sans Serif"));
    } else {
        font.setFamily(QStringLiteral("sans-serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    // A pixel size is the em height; the cell adds the leading above and below, so step down
    // from the cell height until the cell fits.
    for (int pixels = kCellHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= kCellHeight) break;
    }
    return font;
}

}  // namespace zentavir
