/*
 * Asks the system whether standard input's descriptor is a terminal.
 */
#include <unistd.h>

#include "app/cli/standard_input.h"

namespace zentavir {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

}  // namespace zentavir
