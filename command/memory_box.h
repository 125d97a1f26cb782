#pragma once

#include <utility>

#include "command/text_box.h"

namespace zentavir {

/// A text box that is only its text: the boxes of the command line, and of tests.
class MemoryBox : public TextBox {
  public:
    explicit MemoryBox(Text text = {}) : text_(std::move(text)) {}
    Text GetText() const override { return text_; }
    void SetText(const Text& text) override { text_ = text; }

  private:
    Text text_;
};

}  // namespace zentavir
