#pragma once

#include <QLineEdit>

#include "command/text_box.h"

namespace zentavir {

/// A one-line text box (the reaction field) as the press reads it.
class EditBox : public QLineEdit, public TextBox {
    Q_OBJECT

  public:
    explicit EditBox(QWidget* parent = nullptr);

    /// The field's text in Windows-1251, with the plain equivalent of what the code page lacks
    /// (H₂O is H2O, → is =), as the service reads it.
    Text GetText() const override;
    /// Shows `text` (Windows-1251) in the field.
    void SetText(const Text& text) override;
};

}  // namespace zentavir
