#pragma once

#include <QString>

#include "text/text.h"

namespace zentavir {

/// A widget's text as Text: each character to its Windows-1251 byte, "?" for what the code page
/// lacks.
Text WidgetTextToText(const QString& shown);

/// A reaction as typed into a widget, as Text for the service: what the code page lacks is
/// written in its plain equivalent where it has one (TypedUtf8ToText), "?" otherwise.
Text TypedWidgetTextToText(const QString& typed);

/// Text as a widget shows it: each Windows-1251 byte as its character.
QString TextToWidgetText(const Text& text);

}  // namespace zentavir
