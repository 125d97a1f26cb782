#include <windows.h>

#include <cstdlib>

#include "tests/support/environment.h"

namespace zentavir::support {

// The C library keeps a copy of the environment for getenv; the system keeps its own, which
// GetEnvironmentVariable reads and child processes inherit. Both are changed.
void SetVariable(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void RemoveVariable(const std::string& name) {
    _putenv_s(name.c_str(), "");
    SetEnvironmentVariableA(name.c_str(), nullptr);
}

}  // namespace zentavir::support
