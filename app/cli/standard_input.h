#pragma once

namespace zentavir {

/// Whether standard input is a terminal that a person would type into, rather than a file or
/// a pipe that holds a worksheet.
bool StandardInputIsTerminal();

}  // namespace zentavir
