#include <windows.h>

#include "app/cli/standard_input.h"

namespace zentavir {

// A console window is what a person types into; a file or a pipe (a worksheet) is not.
bool StandardInputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace zentavir
