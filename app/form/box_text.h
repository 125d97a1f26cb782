#pragma once

#include <QString>

#include "text/text.h"

namespace zentavir {

/// A widget's text as Text: each character to its Windows-1251 byte, "?" for what the code page
/// lacks.
Text WidgetTextToText(const QString& shown);

/// Text as a widget shows it: each Windows-1251 byte as its character.
QString TextToWidgetText(const Text& text);

}  // namespace zentavir
