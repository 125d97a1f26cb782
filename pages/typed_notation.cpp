#include "pages/typed_notation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "balancer/reaction/elements.h"

namespace zentavir::balancer {
namespace {

// The groups of `parts`, in the order they open.
std::size_t GroupCount(const std::vector<Part>& parts) {
    std::size_t count = 0;
    for (const Part& part : parts) {
        for (const Unit& unit : part.units) {
            if (unit.element == 0) count += 1 + GroupCount(unit.group);
        }
    }
    return count;
}

// The brackets that open groups in a formula as written, in order: a brace that opens a
// charge ("Fe{3+}") is none.
std::string GroupOpeners(std::string_view written) {
    std::string openers;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        if (c != '(' && c != '[' && c != '{') continue;
        const char next = i + 1 < written.size() ? written[i + 1] : '\0';
        const bool opens_group =
            (next >= 'A' && next <= 'Z') || next == '(' || next == '[' || next == '{';
        if (opens_group) openers += c;
    }
    return openers;
}

char CloserOf(char opener) { return opener == '[' ? ']' : opener == '{' ? '}' : ')'; }

void AppendSub(std::string& out, std::uint32_t count) {
    if (count == 1) return;
    out += "<sub>";
    out += std::to_string(count);
    out += "</sub>";
}

class TypedFormula {
  public:
    TypedFormula(std::string& out, std::string openers) : out_(out), openers_(std::move(openers)) {}

    void Parts(const std::vector<Part>& parts) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                out_ += "\u00b7";
                if (parts[i].count != 1) out_ += std::to_string(parts[i].count);
            }
            for (const Unit& unit : parts[i].units) {
                if (unit.element == 0) {
                    const char opener = next_ < openers_.size() ? openers_[next_] : '(';
                    ++next_;
                    out_ += opener;
                    Parts(unit.group);
                    out_ += CloserOf(opener);
                } else {
                    out_ += ElementSymbol(unit.element);
                }
                AppendSub(out_, unit.count);
            }
        }
    }

  private:
    std::string& out_;
    const std::string openers_;
    std::size_t next_ = 0;
};

}  // namespace

void AppendTypedFormulaMarkup(std::string& out, const Species& species) {
    if (species.formula.empty()) {
        out += 'e';
        return;
    }
    std::string openers = GroupOpeners(species.written);
    // A written form that does not match the formula's groups (it should not happen) gives way
    // to round brackets everywhere.
    if (openers.size() != GroupCount(species.formula)) openers.clear();
    TypedFormula(out, std::move(openers)).Parts(species.formula);
}

}  // namespace zentavir::balancer
