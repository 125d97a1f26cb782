/*
 * Lets a Qt line edit serve as a TextBox, converting its text on each read and write.
 */
#include "app/form/edit_box.h"

#include "app/form/box_text.h"

namespace zentavir {

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {}

Text EditBox::GetText() const { return TypedWidgetTextToText(text()); }

void EditBox::SetText(const Text& text) { setText(TextToWidgetText(text)); }

}  // namespace zentavir
