#pragma once

#include <windows.h>

#include <string>

#include "command/text_box.h"

namespace zentavir {

/// A box of the form over one of the system's edit controls, as the press reads and writes it.
/// Its text goes through the wide (UTF-16) functions and the project's own Windows-1251
/// conversion, whatever the system's code page. The box keeps the exact Text the program set
/// (an edit control would end it at a NUL) and shows a copy of it; once the user has changed
/// what is shown, the shown text is what counts, "?" for what Windows-1251 lacks (and has no plain
/// form for).
class EditControlBox : public TextBox {
  public:
    /// How the text a person typed is read: as it is, or (the reaction's field) with the
    /// notation's characters that Windows-1251 lacks written in their plain form, as the Debian
    /// window reads its field.
    enum class Typing { kAsIs, kPlainNotation };

    explicit EditControlBox(Typing typing = Typing::kAsIs) : typing_(typing) {}
    EditControlBox(const EditControlBox&) = delete;
    EditControlBox& operator=(const EditControlBox&) = delete;

    /// The edit control this box is; called once, as the form makes its controls.
    void Attach(HWND control);
    HWND Control() const { return control_; }

    /// The Text last set, unless the user has edited the control since; then what it shows.
    Text GetText() const override;
    /// Keeps `text` exactly and shows it.
    void SetText(const Text& text) override;

  private:
    /// What the control holds now.
    std::wstring ShownText() const;

    Typing typing_;
    HWND control_ = nullptr;
    Text exact_;
    std::wstring shown_;  ///< ShownText() right after the last SetText
    bool set_ = false;    ///< whether SetText has been called
};

}  // namespace zentavir
