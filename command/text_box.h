#pragma once

#include "text/text.h"

namespace zentavir {

/// A text box of the window as the balance command sees it: its whole text, as Text.
class TextBox {
  public:
    virtual ~TextBox() = default;
    /// The whole text, exactly as it was last set (line breaks "\r\n" included) or as the user
    /// left it.
    virtual Text GetText() const = 0;
    /// Replaces the whole text; an empty text clears the box.
    virtual void SetText(const Text& text) = 0;
};

/// The boxes that one press reads and writes.
struct PressBoxes {
    TextBox& Edit1;  ///< the reaction field
    TextBox& Memo1;  ///< the result box
    TextBox& Memo2;  ///< the status box
};

}  // namespace zentavir
