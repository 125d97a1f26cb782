#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zentavir {

/// A mistake on the command line; its message is UTF-8, as the user typed it.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// What the command line asks for.
struct CliArguments {
    bool help = false;
    /// "--explain": after each balanced equation, its electron balance as a notebook has it.
    bool explain = false;
    /// "--check": the coefficients typed in each equation checked, one verdict a line.
    bool check = false;
    /// The words of the reaction joined by spaces, or nothing when the reactions come from
    /// standard input.
    std::optional<std::string> reaction;
};

/// Reads the arguments after the program's name: "--help" or "-h", "--explain", "--check" (not
/// with "--explain"), words of the
/// reaction (joined by single spaces, as `zentavir-cli H2 + O2 = H2O` is typed), and "--", after
/// which every argument is a word, so that a reaction may begin with "-". Throws UsageError for an
/// unknown option, quoting it as typed.
CliArguments ReadArguments(const std::vector<std::string_view>& arguments);

}  // namespace zentavir
