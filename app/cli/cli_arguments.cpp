/*
 * Reads the command line in one pass: options set flags and the remaining words are joined into
 * the reaction. Options may stand between words until "--" ends them. The clash of --check and
 * --explain is judged after the pass, so their order does not matter.
 */
#include "app/cli/cli_arguments.h"

namespace zentavir {

CliArguments ReadArguments(const std::vector<std::string_view>& arguments) {
    CliArguments read;
    bool options_ended = false;
    for (const std::string_view argument : arguments) {
        if (!options_ended && (argument == "--help" || argument == "-h")) {
            read.help = true;
        } else if (!options_ended && argument == "--explain") {
            read.explain = true;
        } else if (!options_ended && argument == "--check") {
            read.check = true;
        } else if (!options_ended && argument == "--") {
            // A second "--" is a word of the reaction.
            options_ended = true;
        } else if (!options_ended && argument.size() > 1 && argument.front() == '-') {
            // A lone "-" does not get here; it is a word.
            throw UsageError("zentavir-cli: unknown option \"" + std::string(argument) +
                             "\" (see zentavir-cli --help)");
        } else if (read.reaction) {
            *read.reaction += ' ';
            *read.reaction += argument;
        } else {
            read.reaction = std::string(argument);
        }
    }
    if (read.check && read.explain) {
        throw UsageError("zentavir-cli: --check and --explain do not go together");
    }
    return read;
}

}  // namespace zentavir
