#include "app/form/box_text.h"

#include <QByteArray>

#include "text/code_page.h"

namespace zentavir {

namespace {

// QString::toUtf8 always yields valid UTF-8 (a lone surrogate becomes a replacement character),
// so neither conversion takes its "invalid input gives empty text" path.
std::string_view Bytes(const QByteArray& utf8) {
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

}  // namespace

Text WidgetTextToText(const QString& shown) { return Utf8ToText(Bytes(shown.toUtf8())); }

Text TypedWidgetTextToText(const QString& typed) { return TypedUtf8ToText(Bytes(typed.toUtf8())); }

QString TextToWidgetText(const Text& text) { return QString::fromStdString(TextToUtf8(text)); }

}  // namespace zentavir
