/*
 * Reads the variable's old value before overwriting it, so that the destructor can restore it, or
 * remove the variable if it was unset.
 */
#include "tests/support/environment.h"

#include <cstdlib>

namespace zentavir::support {

ScopedVariable::ScopedVariable(const std::string& name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name.c_str())) old_ = old;
    SetVariable(name, value);
}

ScopedVariable::~ScopedVariable() {
    if (old_) {
        SetVariable(name_, *old_);
    } else {
        RemoveVariable(name_);
    }
}

}  // namespace zentavir::support
