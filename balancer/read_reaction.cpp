/*
 * Reads a typed reaction by recursive descent with one byte cursor that moves forward only. A side
 * is species joined by "+", a species is one formula, and a bracketed group goes back into the
 * formula reader. The methods that measure an arrow, a separator or a phase only look ahead, and
 * their callers move the cursor. A failure at any depth throws, and ReadReaction turns it into a
 * Refusal after its own checks of length and blankness.
 */
#include "balancer/read_reaction.h"

#include <cstdio>
#include <utility>

#include "balancer/elements.h"
#include "text/ascii.h"
#include "text/code_page.h"

namespace zentavir::balancer {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }

// `opening` must have passed IsOpening: whatever is not "(" or "[" is answered with "}".
char ClosingOf(char opening) {
    switch (opening) {
        case '(':
            return ')';
        case '[':
            return ']';
        default:
            return '}';
    }
}

constexpr std::string_view kMiddleDot = "\xC2\xB7";
constexpr std::string_view kPhases[] = {"(s)", "(l)", "(g)", "(aq)"};

// Unwinds the reader from any depth; turned into a Refusal at the top.
struct ReadFailure {
    std::string reason;
};

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The left side must come first: reading it also takes the arrow, which leaves the cursor
    // where the right side starts.
    Reaction Read() {
        Reaction reaction;
        ReadSide(Side::kLeft, reaction);
        ReadSide(Side::kRight, reaction);
        return reaction;
    }

  private:
    // Past the end this gives NUL, which matches no letter, digit, sign or bracket, so callers can
    // look ahead without checking the length.
    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }
    // Tested by position and not by Peek, so that a NUL byte in the text is not taken for its end.
    bool AtEnd() const { return at_ >= text_.size(); }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) ++at_;
    }

    // 1-based number of the character that starts at byte `byte`.
    std::size_t CharacterNumber(std::size_t byte) const {
        // Counts the bytes before `byte` that are not UTF-8 continuation bytes (10xxxxxx). In
        // "H₂O" the O is byte 4, and with H and ₂ before it the answer is 3.
        std::size_t number = 1;
        for (std::size_t i = 0; i < byte && i < text_.size(); ++i) {
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++number;
        }
        return number;
    }

    // The character at `byte` as it can be shown on a page.
    std::string CharacterAt(std::size_t byte) const {
        if (byte >= text_.size()) return "the end";
        const auto lead = static_cast<unsigned char>(text_[byte]);
        // Control characters would be invisible in a reason, so they are named by code: a byte of
        // 1 gives "U+0001".
        if (lead < 0x20 || lead == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", lead);
            return code;
        }
        // Takes the continuation bytes after the lead byte too, so that the reason quotes a whole
        // character.
        std::size_t length = 1;
        while (byte + length < text_.size() &&
               (static_cast<unsigned char>(text_[byte + length]) & 0xC0) == 0x80) {
            ++length;
        }
        return "\"" + std::string(text_.substr(byte, length)) + "\"";
    }

    [[noreturn]] static void Fail(std::string reason) { throw ReadFailure{std::move(reason)}; }

    [[noreturn]] void FailAt(std::size_t byte, std::string_view what) const {
        Fail("cannot read " + CharacterAt(byte) + " at character " +
             std::to_string(CharacterNumber(byte)) + ": " + std::string(what));
    }

    [[noreturn]] void FailCharge(std::string_view formula) const {
        Fail(std::string(formula) +
             " carries a charge: charged species and electrons cannot be balanced here, because "
             "the result cannot show charges");
    }

    // Length in bytes of the arrow that starts here, white space inside it included; 0 if none.
    std::size_t ArrowLength() const {
        // Works on a copy of the cursor, so that a failed match costs nothing and the method can
        // serve as a test.
        std::size_t i = at_;
        const auto skip = [&] {
            while (i < text_.size() && IsSpace(text_[i])) ++i;
        };
        const auto take = [&](char c) {
            if (i < text_.size() && text_[i] == c) {
                ++i;
                return true;
            }
            return false;
        };
        if (take('=')) {
            // "=" is an arrow by itself, so the white space skipped in search of ">" counts only
            // when ">" is found: "= >" gives 3, but "= H" gives 1.
            const std::size_t after_equals = i;
            skip();
            return take('>') ? i - at_ : after_equals - at_;
        }
        // A "-" without its ">" is no arrow, which leaves the sign in "Cl-" for ReadSpecies to
        // refuse as a charge.
        if (take('-')) {
            skip();
            return take('>') ? i - at_ : 0;
        }
        if (take('<')) {
            skip();
            if (!take('=') && !take('-')) return 0;
            skip();
            return take('>') ? i - at_ : 0;
        }
        return 0;
    }

    // The text from `start` to the next white space or "=", to name what a reason is about.
    std::string_view TokenFrom(std::size_t start) const {
        std::size_t end = start;
        while (end < text_.size() && !IsSpace(text_[end]) && text_[end] != '=') ++end;
        return text_.substr(start, end - start);
    }

    std::size_t SeparatorLength() const {
        if (Peek() == '*' || Peek() == '.') return 1;
        return text_.substr(at_).starts_with(kMiddleDot) ? kMiddleDot.size() : 0;
    }

    // Digits here as a count of 1 to 10^9.
    std::uint32_t ReadCount() {
        // Leading zeros are read through, so "02" is 2. With no digit here the value stays 0 and
        // is refused, hence the digit test in ReadOptionalCount.
        const std::size_t start = at_;
        std::uint64_t value = 0;
        while (IsAsciiDigit(Peek())) {
            value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
            // Testing after each digit keeps the value small enough that the next multiplication
            // cannot overflow 64 bits, and the result fits the 32-bit return type. The cursor is
            // still on the digit that passed the limit, so the quoted text needs the + 1.
            if (value > kMaxCount) {
                Fail("the count " + std::string(text_.substr(start, at_ - start + 1)) +
                     "... is over 1000000000, the largest count read");
            }
            ++at_;
        }
        if (value == 0) FailAt(start, "a count must be at least 1");
        return static_cast<std::uint32_t>(value);
    }

    std::uint32_t ReadOptionalCount() { return IsAsciiDigit(Peek()) ? ReadCount() : 1; }

    std::size_t PhaseLength() const {
        for (const std::string_view phase : kPhases) {
            if (text_.substr(at_).starts_with(phase)) return phase.size();
        }
        return 0;
    }

    // units := (symbol count? | open formula close count?)+
    std::vector<Unit> ReadUnits(std::string_view formula_so_far) {
        // Stops at the first byte that cannot start a unit and leaves it to the caller, which
        // knows whether a bracket, a separator or the end of the species may follow.
        std::vector<Unit> units;
        while (true) {
            const char c = Peek();
            if (IsAsciiCapital(c)) {
                // A small letter after a capital always belongs to the symbol: "Co" is one element
                // and "CO" two. If the pair is unknown, the capital alone is not tried.
                const std::size_t length = IsAsciiSmall(Peek(1)) ? 2 : 1;
                const std::string_view symbol = text_.substr(at_, length);
                const int element = AtomicNumber(symbol);
                if (element == 0) {
                    FailAt(at_, "\"" + std::string(symbol) + "\" is not an element symbol");
                }
                at_ += length;
                units.push_back(Unit{element, ReadOptionalCount(), {}});
            } else if (IsOpening(c) && IsAsciiSmall(Peek(1))) {
                // Symbols start with a capital, so a bracket before a small letter can only open a
                // phase mark. It is checked here but left unread, for ReadSpecies to take after
                // the formula.
                if (PhaseLength() == 0)
                    FailAt(at_, "a phase mark can only be (s), (l), (g) or (aq)");
                break;
            } else if (IsOpening(c)) {
                units.push_back(ReadGroup(formula_so_far));
            } else {
                break;
            }
        }
        if (units.empty()) {
            // A group that starts with a sign or a digit is taken as a charge, as in "Fe{3+}".
            // Outside a group the same characters get the general reason below.
            if (depth_ > 0 && (Peek() == '+' || Peek() == '-' || IsAsciiDigit(Peek()))) {
                FailCharge(formula_so_far);
            }
            if (Peek() == 'e' && !IsAsciiSmall(Peek(1))) {
                Fail(
                    "electrons (e) cannot be balanced here, because the result cannot show "
                    "charges");
            }
            FailAt(at_, "an element symbol or a group was expected here");
        }
        return units;
    }

    Unit ReadGroup(std::string_view formula_so_far) {
        const std::size_t opened_at = at_;
        const char opening = Peek();
        // Counted before the recursive call, so the limit also bounds the depth of the call stack.
        // A failure need not restore the depth, since the throw abandons the Reader.
        if (++depth_ > kMaxNesting) {
            Fail("groups are nested deeper than " + std::to_string(kMaxNesting) + " levels");
        }
        ++at_;
        // Element 0 marks a unit as a group. Its count stands after the closing bracket, so 1
        // holds the place until then: in "Ca(OH)2" the group of O and H ends with count 2.
        Unit group{0, 1, ReadFormula(formula_so_far)};
        if (Peek() != ClosingOf(opening)) {
            // A charge can also follow units inside the bracket, as in "(SO4-)", and is told apart
            // here from a wrong or absent bracket.
            if (Peek() == '+' || Peek() == '-' || Peek() == '^') FailCharge(formula_so_far);
            if (IsClosing(Peek())) {
                FailAt(at_, "this bracket does not close the " + CharacterAt(opened_at) +
                                " at character " + std::to_string(CharacterNumber(opened_at)));
            }
            FailAt(at_, "the group opened at character " +
                            std::to_string(CharacterNumber(opened_at)) + " is not closed");
        }
        ++at_;
        --depth_;
        group.count = ReadOptionalCount();
        return group;
    }

    // formula := units (separator count? units)*
    Formula ReadFormula(std::string_view formula_so_far) {
        Formula formula;
        // The first part has no count of its own, while later ones may: "CuSO4*5H2O" gives CuSO4
        // with 1 and H2O with 5.
        formula.push_back(Part{1, ReadUnits(formula_so_far)});
        while (const std::size_t separator = SeparatorLength()) {
            at_ += separator;
            const std::uint32_t count = ReadOptionalCount();
            formula.push_back(Part{count, ReadUnits(formula_so_far)});
        }
        return formula;
    }

    bool AtSpeciesEnd() const { return AtEnd() || Peek() == '+' || ArrowLength() != 0; }

    Species ReadSpecies(Side side) {
        SkipSpace();
        while (IsAsciiDigit(Peek())) ++at_;  // a typed coefficient: the service finds its own
        SkipSpace();
        const std::size_t start = at_;
        // Passed down through every group, so that a charge found deep inside is reported with the
        // species as typed.
        const std::string_view rest = TokenFrom(start);
        Species species{ReadFormula(rest), side, {}};
        // Taken before the phase is skipped and after the coefficient, so "2H2O(l)" is written as
        // "H2O".
        species.written = std::string(text_.substr(start, at_ - start));
        if (const std::size_t phase = PhaseLength()) at_ += phase;
        SkipSpace();
        // "->" also starts with "-", so the arrow is ruled out first. A "+" is not tested here,
        // because it may join two species; ReadSide decides.
        if (Peek() == '^' || (Peek() == '-' && ArrowLength() == 0)) FailCharge(TokenFrom(start));
        if (!AtSpeciesEnd()) {
            FailAt(at_, "a \"+\", an arrow or the end was expected after " + species.written);
        }
        return species;
    }

    void ReadSide(Side side, Reaction& reaction) {
        const char* const name = side == Side::kLeft ? "left" : "right";
        SkipSpace();
        // Must come before the check for an empty side, which an arrow would also satisfy:
        // "H2==H2O" has a second arrow, not an empty side.
        if (side == Side::kRight && ArrowLength() != 0) {
            Fail("the reaction has more than one \"=\" or arrow");
        }
        if (AtSpeciesEnd()) Fail(std::string("there is nothing on the ") + name + " side");
        while (true) {
            reaction.species.push_back(ReadSpecies(side));
            // Both sides add to the same list, so the limit is on the whole reaction.
            if (reaction.species.size() > kMaxSpecies) {
                Fail("the reaction has more than " + std::to_string(kMaxSpecies) + " species");
            }
            if (Peek() != '+') break;
            ++at_;
            SkipSpace();
            // A "+" with no species after it is a charge: "Na+ = Na" and "Na+ + Cl" both fail
            // here, naming "Na+".
            if (AtSpeciesEnd()) FailCharge(reaction.species.back().written + "+");
        }
        if (side == Side::kLeft) {
            const std::size_t arrow = ArrowLength();
            if (arrow == 0) Fail("there is no \"=\" or arrow between the two sides");
            at_ += arrow;
            SkipSpace();
            if (AtEnd()) Fail("there is nothing on the right side");
        } else if (!AtEnd()) {
            // ReadSpecies stops only at "+", an arrow or the end, and the loop has used up each
            // "+", so an arrow is what remains.
            Fail("the reaction has more than one \"=\" or arrow");
        }
    }

    // Only a view: the caller's text must outlive the Reader.
    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

// The length of `text` without the white space that stands next to a "+" or "=": the tool
// writes a space on each side of every sign, and that must not count against what was typed.
std::size_t TypedLength(std::string_view text) {
    std::size_t length = text.size();
    for (std::size_t i = 0; i < text.size();) {
        if (!IsSpace(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        const bool after_sign = start > 0 && (text[start - 1] == '+' || text[start - 1] == '=');
        const bool before_sign = i < text.size() && (text[i] == '+' || text[i] == '=');
        // A run between two signs is taken off once. "H2 + O2" is 7 bytes and counts as 5, while
        // the space in "H2 O2" still counts.
        if (after_sign || before_sign) length -= i - start;
    }
    return length;
}

}  // namespace

std::string ReactionFromQuery(std::string_view value) {
    const bool is_utf8 = value.empty() || !Utf8ToText(value).empty();
    return is_utf8 ? std::string(value) : TextToUtf8(value);
}

Outcome<Reaction> ReadReaction(std::string_view text) {
    if (const std::size_t length = TypedLength(text); length > kMaxReactionBytes) {
        return Refusal{"the reaction is " + std::to_string(length) +
                       " bytes long; the longest read is " + std::to_string(kMaxReactionBytes)};
    }
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return Refusal{"the reaction is empty"};
    try {
        return Reader(text).Read();
    } catch (ReadFailure& failure) {
        return Refusal{std::move(failure.reason)};
    }
}

}  // namespace zentavir::balancer
