#pragma once

#include <vector>

#include "command/memory_box.h"

namespace zentavir::support {

/// A box that remembers every text it was given, in order.
class RecordingBox : public MemoryBox {
  public:
    using MemoryBox::MemoryBox;
    void SetText(const Text& text) override {
        MemoryBox::SetText(text);
        history.push_back(text);
    }
    std::vector<Text> history;
};

}  // namespace zentavir::support
