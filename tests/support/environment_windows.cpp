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

bool UnderWine() {
    // Wine's ntdll has an export of its own that Windows' lacks.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void RemoveVariable(const std::string& name) {
    _putenv_s(name.c_str(), "");
    SetEnvironmentVariableA(name.c_str(), nullptr);
}

}  // namespace zentavir::support
