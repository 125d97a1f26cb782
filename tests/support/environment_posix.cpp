/*
 * Changes the process environment through setenv and unsetenv; setenv's last argument, 1, makes it
 * replace an existing value.
 */
#include <stdlib.h>

#include "tests/support/environment.h"

namespace zentavir::support {

void SetVariable(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

bool UnderWine() { return false; }

void RemoveVariable(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace zentavir::support
