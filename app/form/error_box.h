#pragma once

#include <string_view>

#include <QString>

class QWidget;

namespace zentavir {

/// The caption of the error box: the program file's name without its extension, as the program
/// sets no title of its own.
QString ApplicationTitle();

/// Shows the error box for an error's message (Windows-1251) over `parent` and waits until it is
/// closed: error icon, one OK button, ApplicationTitle() as caption, and the message, with a full
/// stop appended when its last character sorts after ".", as plain text.
void ShowErrorBox(QWidget* parent, std::string_view message);

}  // namespace zentavir
