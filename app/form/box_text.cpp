#include "app/form/box_text.h"

#include <QByteArray>

#include "text/code_page.h"

namespace zentavir {

Text WidgetTextToText(const QString& shown) {
    // QString::toUtf8 always yields valid UTF-8 (a lone surrogate becomes a replacement
    // character), so the conversion never takes the "invalid input gives empty text" path.
    const QByteArray utf8 = shown.toUtf8();
    return Utf8ToText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString TextToWidgetText(const Text& text) { return QString::fromStdString(TextToUtf8(text)); }

}  // namespace zentavir
