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

/// The boxes that one press reads and writes (in the window: Edit1, Memo1 and Memo2).
struct PressBoxes {
    TextBox& reaction;  ///< the reaction field, read once
    TextBox& result;    ///< the result box, which gets the balanced equation
    TextBox& status;    ///< the status box, which holds each answer while it is read
};

}  // namespace zentavir
