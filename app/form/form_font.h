#pragma once

#include <QFont>

namespace zentavir {

/// The form's font: "ms sans serif" where the system has it, otherwise the system's sans-serif,
/// sized so that its cell height (ascent plus descent) is 20 pixels.
QFont FormFont();

}  // namespace zentavir
