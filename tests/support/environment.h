#pragma once

#include <optional>
#include <string>

namespace zentavir::support {

/// Sets the environment variable `name` of this process to `value`, so that std::getenv and the
/// system's own calls (libcurl asks the latter on Windows) both see it. On Windows an empty
/// value removes the variable from the C library's environment, which has no empty ones.
void SetVariable(const std::string& name, const std::string& value);
/// Removes the environment variable `name` of this process.
void RemoveVariable(const std::string& name);

/// Whether this program runs under Wine rather than on Windows itself (false on POSIX): for
/// the few tests whose fault Wine does not make as Windows does.
bool UnderWine();

/// Sets an environment variable for the life of the object, and puts back what was there.
class ScopedVariable {
  public:
    ScopedVariable(const std::string& name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace zentavir::support
