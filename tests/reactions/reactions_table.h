#pragma once

#include <string>
#include <vector>

namespace zentavir::balancer {

/// One row of the shared table of reactions with checked balances.
struct ReactionRow {
    int line = 0;
    std::string reaction;  ///< as the user types it
    std::string expected;  ///< what the result box must show, or "Fail"
    std::string why;       ///< "one way", "many ways: smallest sum", or the reason for Fail
};

/// The rows of the table (comment lines left out); empty when the file cannot be read.
std::vector<ReactionRow> ReactionRows();

/// A test name for the row: "Line12".
std::string RowName(const ReactionRow& row);

}  // namespace zentavir::balancer
