/*
 * Passes argv's bytes on unchanged; argc must be at least 1.
 */
#include "app/cli/standard_streams.h"

namespace zentavir {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void PrepareStandardStreams() {}

}  // namespace zentavir
