#include "tests/reactions/reactions_table.h"

#include <fstream>

namespace zentavir::balancer {

std::vector<ReactionRow> ReactionRows() {
    std::vector<ReactionRow> rows;
    std::ifstream in(ZENTAVIR_REACTIONS_TSV);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab1 = line.find('\t');
        // With no first tab, npos + 1 wraps to 0 and this searches from the start; the check below
        // still skips the line.
        const auto tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        rows.push_back({number, line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                        line.substr(tab2 + 1)});
    }
    return rows;
}

std::string RowName(const ReactionRow& row) { return "Line" + std::to_string(row.line); }

}  // namespace zentavir::balancer
