// Any bytes as the reaction of a query to the balancing service: either a refusal with a reason,
// which the tool shows as "Fail", or a balance that an atom count of our own confirms and that
// the tool reads back off the answer page as the same equation.
#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "balancer/reaction/elements.h"
#include "balancer/reaction/read_reaction.h"
#include "balancer/reaction_from_query.h"
#include "balancer/solver/balance.h"
#include "balancer/typed_balance.h"
#include "command/memory_box.h"
#include "command/show_answer.h"
#include "fuzz/fuzz_check.h"
#include "pages/answer_page.h"
#include "text/code_page.h"
#include "text/memo_line.h"

namespace {

using namespace zentavir;
using Atoms = std::map<std::string, mpz_class>;

// What the tool shows for an answer page, read by the press's own ShowAnswer: the page as the
// status box holds it, checked ("Fail"), cut and converted into the result box.
std::string ThroughTheTool(const std::string& page) {
    Text answer;
    AppendLine(answer, Utf8ToText(page));
    MemoryBox status(answer);
    MemoryBox result;
    const CheckedAnswer checked = ShowAnswer(status, result);
    return checked.verdict == Verdict::kFail ? status.GetText() : result.GetText();
}

void Add(Atoms& into, const Atoms& atoms, const mpz_class& times) {
    for (const auto& [symbol, count] : atoms) into[symbol] += count * times;
}

// The atoms of a formula as the reader understood it, counted by walking its parts.
Atoms CountParts(const std::vector<balancer::Part>& parts);

Atoms CountUnit(const balancer::Unit& unit) {
    if (unit.element != 0) return {{std::string(balancer::ElementSymbol(unit.element)), 1}};
    return CountParts(unit.group);
}

Atoms CountParts(const std::vector<balancer::Part>& parts) {
    Atoms atoms;
    for (const balancer::Part& part : parts) {
        Atoms in_part;
        for (const balancer::Unit& unit : part.units) {
            Add(in_part, CountUnit(unit), mpz_class(static_cast<unsigned long>(unit.count)));
        }
        Add(atoms, in_part, mpz_class(static_cast<unsigned long>(part.count)));
    }
    return atoms;
}

// The plain equation the tool shows ("2H2+O2=2H2O"), read on its own terms:
//   equation := side "=" side     side := species ("+" species)*
//   species  := number? formula   formula := (symbol number? | "(" formula ")" number?)+
//   symbol   := capital small*
class ShownEquation {
  public:
    struct Species {
        mpz_class coefficient;
        Atoms atoms;
        bool right = false;
    };

    explicit ShownEquation(std::string_view text) : text_(text) {
        bool right = false;
        for (;;) {
            Species species;
            species.right = right;
            species.coefficient = Digits() ? number_ : mpz_class(1);
            species.atoms = Formula(0);
            species_.push_back(species);
            if (at_ == text_.size()) break;
            FUZZ_CHECK(text_[at_] == '+' || (text_[at_] == '=' && !right));
            right = right || text_[at_] == '=';
            ++at_;
        }
        FUZZ_CHECK(right);
    }

    const std::vector<Species>& species() const { return species_; }

  private:
    bool Digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        if (at_ == start) return false;
        FUZZ_CHECK(text_[start] != '0');
        number_.set_str(std::string(text_.substr(start, at_ - start)), 10);
        return true;
    }

    Atoms Formula(int depth) {
        FUZZ_CHECK(depth <= balancer::kMaxNesting + 1);
        Atoms atoms;
        bool any = false;
        while (at_ < text_.size()) {
            Atoms unit;
            const char c = text_[at_];
            if (c >= 'A' && c <= 'Z') {
                const std::size_t start = at_++;
                while (at_ < text_.size() && text_[at_] >= 'a' && text_[at_] <= 'z') ++at_;
                unit[std::string(text_.substr(start, at_ - start))] = 1;
            } else if (c == '(') {
                ++at_;
                unit = Formula(depth + 1);
                FUZZ_CHECK(at_ < text_.size() && text_[at_] == ')');
                ++at_;
            } else {
                break;
            }
            Add(atoms, unit, Digits() ? number_ : mpz_class(1));
            any = true;
        }
        FUZZ_CHECK(any);
        return atoms;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    mpz_class number_;
    std::vector<Species> species_;
};

void CheckBalance(const balancer::Reaction& reaction, const balancer::Balanced& balanced,
                  const std::string& page) {
    FUZZ_CHECK(balanced.coefficients.size() == reaction.species.size());
    const std::string shown = ThroughTheTool(page);
    const ShownEquation equation(shown);
    FUZZ_CHECK(equation.species().size() == reaction.species.size());

    Atoms difference;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const balancer::Species& species = reaction.species[i];
        const ShownEquation::Species& read_back = equation.species()[i];
        FUZZ_CHECK(balanced.coefficients[i] >= 1);
        FUZZ_CHECK(read_back.coefficient == balanced.coefficients[i]);
        FUZZ_CHECK(read_back.right == (species.side == balancer::Side::kRight));
        FUZZ_CHECK(read_back.atoms == CountParts(species.formula));
        Add(difference, read_back.atoms,
            read_back.right ? mpz_class(-read_back.coefficient) : read_back.coefficient);
    }
    for (const auto& [symbol, count] : difference) FUZZ_CHECK(count == 0);
}

// Every atom and the charge are as many on both sides under `coefficients`, all at least 1.
void CheckConserved(const balancer::Reaction& reaction,
                    const std::vector<mpz_class>& coefficients) {
    FUZZ_CHECK(coefficients.size() == reaction.species.size());
    Atoms difference;
    mpz_class charge = 0;
    for (std::size_t i = 0; i < reaction.species.size(); ++i) {
        const balancer::Species& species = reaction.species[i];
        FUZZ_CHECK(coefficients[i] >= 1);
        const mpz_class signed_coefficient =
            species.side == balancer::Side::kRight ? mpz_class(-coefficients[i]) : coefficients[i];
        Add(difference, CountParts(species.formula), signed_coefficient);
        charge += signed_coefficient * species.charge;
    }
    for (const auto& [symbol, count] : difference) FUZZ_CHECK(count == 0);
    FUZZ_CHECK(charge == 0);
}

// With several ways, the other balance is one too, and not a multiple of the answer.
void CheckOtherWay(const balancer::Reaction& reaction, const balancer::Balanced& balanced) {
    FUZZ_CHECK(balanced.ways >= 1);
    FUZZ_CHECK(balanced.other_way.empty() || balanced.ways > 1);
    if (balanced.other_way.empty()) return;
    CheckConserved(reaction, balanced.other_way);
    bool multiple = true;
    for (std::size_t i = 0; i < balanced.other_way.size(); ++i) {
        multiple = multiple && balanced.other_way[i] * balanced.coefficients[0] ==
                                   balanced.other_way[0] * balanced.coefficients[i];
    }
    FUZZ_CHECK(!multiple);
}

void CheckRefusal(const balancer::Refusal& refusal, const std::string& page) {
    FUZZ_CHECK(!refusal.reason.empty());
    FUZZ_CHECK(ThroughTheTool(page) == "Fail");
}

// Through the balancer's door: a refusal's completions of the medium each conserve atoms and
// charge by their own coefficients, and a balance never keeps a species on both sides.
void CheckDoor(const std::string& typed) {
    const auto answer = balancer::BalanceTyped(typed, balancer::OtherWays::kFind);
    if (const auto* refusal = std::get_if<balancer::Refusal>(&answer)) {
        for (const balancer::Completion& completion : refusal->completions) {
            const auto read = balancer::ReadReaction(completion.equation);
            FUZZ_CHECK(std::holds_alternative<balancer::Reaction>(read));
            const auto& reaction = std::get<balancer::Reaction>(read);
            std::vector<mpz_class> coefficients;
            for (const balancer::Species& species : reaction.species) {
                coefficients.emplace_back(species.coefficient.empty() ? "1" : species.coefficient);
            }
            CheckConserved(reaction, coefficients);
        }
        return;
    }
    const auto& balance = std::get<balancer::TypedBalance>(answer);
    CheckConserved(balance.reaction, balance.balanced.coefficients);
    std::vector<std::string> left;
    for (const balancer::Species& species : balance.reaction.species) {
        std::string name;
        balancer::AppendPlainSpecies(name, species);
        if (species.side == balancer::Side::kLeft) {
            FUZZ_CHECK(std::find(left.begin(), left.end(), name) == left.end());
            left.push_back(name);
        } else {
            FUZZ_CHECK(std::find(left.begin(), left.end(), name) == left.end());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed =
        balancer::ReactionFromQuery(std::string_view(reinterpret_cast<const char*>(data), size));

    // The pages are written from this one outcome: the search is bounded in time, so a second
    // search of a hard reaction on a busy machine may end otherwise.
    CheckDoor(typed);
    const auto read = balancer::ReadReaction(typed);
    if (const auto* refusal = std::get_if<balancer::Refusal>(&read)) {
        CheckRefusal(*refusal, balancer::RefusalPage(*refusal, typed));
        return 0;
    }
    const auto& reaction = std::get<balancer::Reaction>(read);
    const auto balanced = balancer::Balance(reaction, {}, balancer::OtherWays::kFind);
    if (const auto* refusal = std::get_if<balancer::Refusal>(&balanced)) {
        CheckRefusal(*refusal, balancer::RefusalPage(*refusal, typed));
        return 0;
    }
    const auto& balance = std::get<balancer::Balanced>(balanced);
    CheckConserved(reaction, balance.coefficients);
    CheckOtherWay(reaction, balance);
    // Charged species never reach the tool: its page refuses them (checked by AnswerPage).
    for (const balancer::Species& species : reaction.species) {
        if (species.charge != 0) return 0;
    }
    CheckBalance(reaction, balance, balancer::BalancedPage(reaction, balance, typed));
    return 0;
}
