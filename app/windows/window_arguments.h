#pragma once

#include <optional>

namespace zentavir {

/// Answers --help and --version (before any other argument, or "--") without opening the
/// window: on standard output where it goes to a pipe or a file, else in the console the
/// program was started from, else in a message box. Returns the exit code then; nothing for
/// every other command line.
std::optional<int> AnswerWithoutWindow();

}  // namespace zentavir
