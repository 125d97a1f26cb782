#pragma once

#include <optional>

namespace zentavir {

/// Answers --help and --version (before any other argument, or "--") on standard output without
/// opening a window, so that both work without a display; returns the exit code then. Returns
/// nothing for every other command line, which is the window's (and Qt's) to read.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);

}  // namespace zentavir
