#include "balancer/reaction/read_reaction.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <utility>

#include "balancer/reaction/elements.h"
#include "balancer/reaction/readable_text.h"
#include "balancer/reaction/shown_text.h"
#include "text/ascii.h"

namespace zentavir::balancer {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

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
// Marks of a gas given off and of a precipitate, left out of the answer like phases.
constexpr std::string_view kMarks[] = {"(s)", "(l)", "(g)", "(aq)", "\xE2\x86\x91", "\xE2\x86\x93"};
// A textbook's marks of a solution or a state, in brackets after a formula, each with or without
// its dot: "H2SO4(конц.)", "NaOH (р-р)", "CO2(г)".
constexpr std::string_view kWordMarks[] = {"конц", "разб", "р-р", "тв", "г", "ж", "изб", "недост"};
// The words of a condition written on or beside the arrow, the longer of two readings first:
// heating (t°, t), a catalyst (кат.), light (hν), electrolysis (эл. ток).
constexpr std::string_view kConditionWords[] = {"t°",  "t",       "hν",     "hv",        "кат.",
                                                "кат", "эл. ток", "эл.ток", "электролиз"};
// Which bytes begin one of `words`: most places a word is looked for begin none of them.
template <std::size_t N>
constexpr std::array<bool, 256> FirstBytesOf(const std::string_view (&words)[N]) {
    std::array<bool, 256> first{};
    for (const std::string_view word : words) first[static_cast<unsigned char>(word[0])] = true;
    return first;
}
constexpr std::array<bool, 256> kConditionFirstBytes = FirstBytesOf(kConditionWords);
constexpr std::array<bool, 256> kMarkFirstBytes = FirstBytesOf(kMarks);
// Words for heat that people write in a species' place ("...+heat"): neither a formula nor a heat
// the reader keeps (that is "+Q" or "+ 572 кДж").
constexpr std::string_view kHeatWords[] = {"heat", "q"};
// The units of a heat written after a side: "+ 572 кДж", "ΔH = -286 кДж/моль".
constexpr std::string_view kHeatUnits[] = {"кДж", "кдж", "kJ"};
constexpr std::string_view kPerMole[] = {"/моль", "/mol"};
constexpr std::string_view kDelta[] = {"Δ", "∆"};
constexpr std::array<bool, 256> kDeltaFirstBytes = FirstBytesOf(kDelta);

// Unwinds the reader from any depth; turned into the Refusal at the top.
struct ReadFailure {
    Refusal refusal;
    std::vector<ChargeReading> readings;  ///< for an unclear charge: each way to read it
};

// The text without its white space: a charge as the tool sends it, "{2 + }", is "{2+}".
std::string WithoutSpace(std::string_view text) {
    if (std::none_of(text.begin(), text.end(), IsSpace)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsSpace(c)) out += c;
    }
    return out;
}

class Reader {
  public:
    Reader(std::string_view typed, const ReadableText& readable)
        : typed_(typed), readable_(readable), text_(readable.text) {}

    Reaction Read() {
        Reaction reaction;
        reaction.species.reserve(SpeciesToReserve());
        ReadSide(Side::kLeft, reaction);
        ReadSide(Side::kRight, reaction);
        return reaction;
    }

  private:
    // Room for the units of most formulas in one block: "K4[Fe(CN)6]" has two, "KHSO4" four.
    static constexpr std::size_t kUnitsAtOnce = 4;

    // About the species the text holds, for room at once: one more than its signs and arrows
    // (a charge's sign counts too; species apart by white space alone make room as they come).
    std::size_t SpeciesToReserve() const {
        const auto signs = static_cast<std::size_t>(std::count_if(
            text_.begin(), text_.end(), [](char c) { return c == '+' || c == '=' || c == '>'; }));
        return std::min(signs + 1, kMaxSpecies + 1);
    }

    char Peek(std::size_t ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) ++at_;
    }

    // 1-based number of the typed character that byte `byte` of the readable text came from.
    std::size_t CharacterNumber(std::size_t byte) const {
        const std::size_t typed_byte = readable_.Origin(std::min(byte, text_.size()));
        std::size_t number = 1;
        for (std::size_t i = 0; i < typed_byte && i < typed_.size(); ++i) {
            if ((static_cast<unsigned char>(typed_[i]) & 0xC0) != 0x80) ++number;
        }
        return number;
    }

    // The typed character that byte `byte` came from, as it can be shown on a page.
    std::string CharacterAt(std::size_t byte) const {
        if (byte >= text_.size()) return "конец";
        const std::size_t from = readable_.Origin(byte);
        const auto lead = static_cast<unsigned char>(typed_[from]);
        if (lead < 0x20 || lead == 0x7F) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", lead);
            return code;
        }
        std::size_t length = 1;
        while (from + length < typed_.size() &&
               (static_cast<unsigned char>(typed_[from + length]) & 0xC0) == 0x80) {
            ++length;
        }
        return "«" + std::string(typed_.substr(from, length)) + "»";
    }

    // What a refusal shows of the typed text never holds a control that turns the reason
    // around (a right-to-left override) or hides in it.
    [[noreturn]] static void Fail(Refusal refusal) {
        refusal.reason = ShownSafely(refusal.reason);
        refusal.species = ShownSafely(refusal.species);
        refusal.hint = ShownSafely(refusal.hint);
        refusal.corrected = ShownSafely(refusal.corrected);
        throw ReadFailure{std::move(refusal), {}};
    }

    [[noreturn]] void FailAt(std::size_t byte, std::string_view what, RefusalKind kind,
                             std::size_t species_start = std::string_view::npos,
                             std::string hint = {}) const {
        Refusal refusal{.kind = kind,
                        .reason = std::string(what) + " (символ " +
                                  std::to_string(CharacterNumber(byte)) + ", " + CharacterAt(byte) +
                                  ")",
                        .position = CharacterNumber(byte)};
        if (species_start != std::string_view::npos) {
            refusal.species = std::string(SpeciesTokenFrom(species_start));
            if (!hint.empty()) {
                refusal.corrected =
                    std::string(text_.substr(0, species_start)) + hint +
                    std::string(text_.substr(species_start + refusal.species.size()));
                refusal.hint = std::move(hint);
            }
        }
        Fail(std::move(refusal));
    }

    // A charge written so that it could also be read as a count or a sign between species:
    // "Fe3+ + e", "MnO4-". The digits before the sign may be the count, the charge or some of
    // each ("SO42-": SO4{2-} or SO{42-} or SO42{-}), which only balancing can tell; so the
    // refusal guesses no hint, and the reading that balances is found by the balancer's door
    // from `readings`. `formula_end` is where the formula (with its marks) ends, `sign_at` the
    // sign.
    [[noreturn]] void FailUnclearCharge(std::size_t species_start, std::size_t formula_end,
                                        std::size_t sign_at) const {
        const std::string formula(text_.substr(species_start, formula_end - species_start));
        const char sign = text_[sign_at];
        std::size_t digits = formula.size();
        while (digits > 0 && IsAsciiDigit(formula[digits - 1])) --digits;
        const std::string written = formula + sign;
        std::string reason = "заряд у «" + written + "» записан неясно: ";
        reason += digits == formula.size()
                      ? "пишите его в фигурных скобках, как " + formula + "{" + sign +
                            "}, или после ^, как " + formula + "^" + sign
                      : "цифры перед знаком читаются и как индекс, и как заряд; пишите заряд в "
                        "фигурных скобках, как Fe{3+} или SO4{2-}, или после ^, как Fe^3+";
        ReadFailure failure{Refusal{.kind = RefusalKind::kUnclearCharge,
                                    .reason = ShownSafely(reason),
                                    .species = ShownSafely(written),
                                    .position = CharacterNumber(sign_at)},
                            {}};
        // The charge takes the last digit first (Fe{3+}, SO4{2-}), then none (MnO4{-}), then
        // more; a charge is never above 999 nor begins with 0.
        const std::size_t trailing = formula.size() - digits;
        for (const std::size_t taken :
             {std::size_t{1}, std::size_t{0}, std::size_t{2}, std::size_t{3}}) {
            if (taken > trailing || (taken > 0 && formula[formula.size() - taken] == '0')) {
                continue;
            }
            const std::size_t split = formula.size() - taken;
            std::string species =
                formula.substr(0, split) + "{" + formula.substr(split) + sign + "}";
            std::string text = std::string(text_.substr(0, species_start)) + species +
                               WithoutSpace(text_.substr(formula_end, sign_at - formula_end)) +
                               std::string(text_.substr(sign_at + 1));
            failure.readings.push_back({std::move(text), std::move(species)});
        }
        throw failure;
    }

    // Length in bytes of the arrow that starts here, white space inside it included; 0 if none.
    std::size_t ArrowLength() const {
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
            const std::size_t after_equals = i;
            skip();
            return take('>') ? i - at_ : after_equals - at_;
        }
        if (take('-')) {
            while (take('-')) {
            }
            skip();
            return take('>') ? i - at_ : 0;  // "->", "-->", "—>"
        }
        if (take('<')) {
            skip();
            if (!take('=') && !take('-')) return 0;
            skip();
            return take('>') ? i - at_ : 0;
        }
        return 0;
    }

    // The species written from `start`: up to an arrow, or white space or a "+" outside braces.
    std::string_view SpeciesTokenFrom(std::size_t start) const {
        std::size_t end = start;
        int braces = 0;
        while (end < text_.size() && !(IsSpace(text_[end]) && braces <= 0) && text_[end] != '=' &&
               text_[end] != '<' &&
               !(text_[end] == '-' && end + 1 < text_.size() && text_[end + 1] == '>')) {
            if (text_[end] == '{') ++braces;
            if (text_[end] == '}') --braces;
            if (text_[end] == '+' && braces <= 0 && end > start && text_[end - 1] != '^') break;
            ++end;
        }
        return text_.substr(start, end - start);
    }

    std::size_t SeparatorLength() const {
        if (Peek() == '*' || Peek() == '.') return 1;
        return Peek() == kMiddleDot[0] && text_.substr(at_).starts_with(kMiddleDot)
                   ? kMiddleDot.size()
                   : 0;
    }

    // The species with the character at `byte` replaced by `with`, for a hint.
    std::string Replaced(std::size_t species_start, std::size_t byte, std::string_view with) const {
        std::string token(SpeciesTokenFrom(species_start));
        if (byte < species_start || byte - species_start >= token.size()) return {};
        token.replace(byte - species_start, 1, with);
        return token;
    }

    // Digits here as a count of 1 to 10^9; a leading 0 is most likely a mistyped letter O.
    std::uint32_t ReadCount() {
        const std::size_t start = at_;
        if (Peek() == '0') {
            if (IsAsciiDigit(Peek(1))) {
                FailAt(start, "число не может начинаться с 0", RefusalKind::kLeadingZero,
                       species_start_, Replaced(species_start_, start, "O"));
            }
            FailAt(start, "число не может быть 0", RefusalKind::kZeroCount, species_start_,
                   Replaced(species_start_, start, "O"));
        }
        std::uint64_t value = 0;
        while (IsAsciiDigit(Peek())) {
            value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
            if (value > kMaxCount) {
                Fail({.kind = RefusalKind::kCountTooLarge,
                      .reason = "число " + std::string(text_.substr(start, at_ - start + 1)) +
                                "… больше 1000000000, наибольшего читаемого",
                      .position = CharacterNumber(start)});
            }
            ++at_;
        }
        return static_cast<std::uint32_t>(value);
    }

    std::uint32_t ReadOptionalCount() { return IsAsciiDigit(Peek()) ? ReadCount() : 1; }

    std::size_t MarkLength() const {
        if (!kMarkFirstBytes[static_cast<unsigned char>(Peek())]) return WordMarkLength();
        for (const std::string_view mark : kMarks) {
            if (text_.substr(at_).starts_with(mark)) return mark.size();
        }
        return WordMarkLength();
    }

    // Length of a textbook's mark here, "(конц.)" or "(конц)", brackets included; 0 if none.
    std::size_t WordMarkLength() const {
        if (Peek() != '(') return 0;
        const std::string_view inside = text_.substr(at_ + 1);
        for (const std::string_view word : kWordMarks) {
            if (!inside.starts_with(word)) continue;
            std::size_t i = word.size();
            if (i < inside.size() && inside[i] == '.') ++i;
            if (i < inside.size() && inside[i] == ')') return i + 2;
        }
        return 0;
    }

    // Length of a condition's word at `i`, which no letter follows; 0 if none.
    std::size_t ConditionWordLength(std::size_t i) const {
        const std::string_view rest = text_.substr(std::min(i, text_.size()));
        if (rest.empty() || !kConditionFirstBytes[static_cast<unsigned char>(rest[0])]) return 0;
        for (const std::string_view word : kConditionWords) {
            if (!rest.starts_with(word)) continue;
            const char next = word.size() < rest.size() ? rest[word.size()] : '\0';
            if (!IsAsciiLetter(next)) return word.size();
        }
        return 0;
    }

    // condition := word | "(" word (anything but a bracket, "=" or "+")* ")"
    // e.g. t°, hν, эл. ток, (t), (кат. Pt), (t°, кат.). Length here, 0 if none; a bracket
    // opened before a condition's word and not closed is refused where it opens.
    std::size_t ConditionLength() const {
        if (Peek() != '(') return ConditionWordLength(at_);
        const std::size_t word = ConditionWordLength(at_ + 1);
        if (word == 0) return 0;
        std::size_t i = at_ + 1 + word;
        while (i < text_.size() && text_[i] != ')') {
            const char c = text_[i];
            if (IsOpening(c) || IsClosing(c) || c == '=' || c == '+') break;
            ++i;
        }
        if (i >= text_.size() || text_[i] != ')') {
            FailAt(at_,
                   "условие в скобках, открытых у символа " + std::to_string(CharacterNumber(at_)) +
                       ", не закрыто",
                   RefusalKind::kUnreadable);
        }
        return i + 1 - at_;
    }

    // The typed text that bytes [from, to) of the readable text came from.
    std::string Typed(std::size_t from, std::size_t to) const {
        const std::size_t begin = readable_.Origin(from);
        return std::string(typed_.substr(begin, readable_.Origin(to) - begin));
    }

    // Conditions here and after it, with white space between; returns whether any stood here.
    bool SkipConditions(Reaction& reaction) {
        bool any = false;
        while (const std::size_t length = ConditionLength()) {
            reaction.conditions.push_back(Typed(at_, at_ + length));
            at_ += length;
            SkipSpace();
            any = true;
        }
        return any;
    }

    // Length of `words`' first one at `i`, 0 if none.
    std::size_t OneOf(std::size_t i, std::span<const std::string_view> words) const {
        const std::string_view rest = text_.substr(std::min(i, text_.size()));
        for (const std::string_view word : words) {
            if (rest.starts_with(word)) return word.size();
        }
        return 0;
    }

    // An amount of heat at `i`: number space* unit ("/моль")?, the number whole or with a
    // decimal point or comma; returns where it ends, or 0.
    std::size_t HeatAmountEnd(std::size_t i) const {
        const std::size_t digits = i;
        while (i < text_.size() && IsAsciiDigit(text_[i])) ++i;
        if (i == digits) return 0;
        if (i + 1 < text_.size() && (text_[i] == '.' || text_[i] == ',') &&
            IsAsciiDigit(text_[i + 1])) {
            ++i;
            while (i < text_.size() && IsAsciiDigit(text_[i])) ++i;
        }
        while (i < text_.size() && IsSpace(text_[i])) ++i;
        const std::size_t unit = OneOf(i, kHeatUnits);
        if (unit == 0) return 0;
        i += unit;
        return i + OneOf(i, kPerMole);
    }

    // heat := sign space* ("Q" | amount) | ("," | ";")? space* "ΔH" "°"? space* "=" space* sign?
    // amount, e.g. "+Q", "- 286 кДж", ", ΔH = -286 кДж". Length here, 0 if none.
    std::size_t HeatLength() const {
        std::size_t i = at_;
        const auto skip = [&] {
            while (i < text_.size() && IsSpace(text_[i])) ++i;
        };
        const auto at = [&](std::size_t j) { return j < text_.size() ? text_[j] : '\0'; };
        if (IsSign(at(i))) {
            ++i;
            skip();
            if (at(i) == 'Q' && !IsAsciiLetter(at(i + 1))) return i + 1 - at_;
            const std::size_t end = HeatAmountEnd(i);
            return end == 0 ? 0 : end - at_;
        }
        if (at(i) == ',' || at(i) == ';') {
            ++i;
            skip();
        }
        if (!kDeltaFirstBytes[static_cast<unsigned char>(at(i))]) return 0;
        const std::size_t delta = OneOf(i, kDelta);
        if (delta == 0 || at(i + delta) != 'H') return 0;
        i += delta + 1;
        i += OneOf(i, std::array<std::string_view, 1>{"°"});
        skip();
        if (at(i) != '=') return 0;
        ++i;
        skip();
        if (IsSign(at(i))) ++i;
        const std::size_t end = HeatAmountEnd(i);
        return end == 0 ? 0 : end - at_;
    }

    // Length of a charge in braces here, as "{3+}", "{2-}", "{+}" or "{-2}", white space
    // allowed inside (the tool sends "{3+}" as "{3 + }"); 0 if none.
    std::size_t BracedChargeLength() const {
        if (Peek() != '{') return 0;
        std::size_t i = 1;
        const auto skip_space = [&] {
            while (IsSpace(Peek(i))) ++i;
        };
        skip_space();
        const bool sign_first = IsSign(Peek(i));
        if (sign_first) {
            ++i;
            skip_space();
        }
        while (IsAsciiDigit(Peek(i))) ++i;
        skip_space();
        if (!sign_first) {
            if (!IsSign(Peek(i))) return 0;
            ++i;
            skip_space();
        }
        return Peek(i) == '}' ? i + 1 : 0;
    }

    // White space inside a charge: the tool writes a space on each side of every "+", so
    // "Fe^3+" reaches the service as "Fe^3 + " and "Fe{3+}" as "Fe{3 + }".
    void SkipSpaceInCharge() {
        while (IsSpace(Peek())) ++at_;
    }

    // charge := "{" value "}" | "^" value | "^{" value "}"   value := digits? sign | sign digits?
    // White space may stand around the sign.
    long ReadCharge() {
        const std::size_t start = at_;
        bool braced = BracedChargeLength() != 0;
        if (Peek() == '^') {
            ++at_;
            braced = BracedChargeLength() != 0;
        }
        if (braced) ++at_;
        SkipSpaceInCharge();
        std::size_t digits_at = at_;
        int sign = 0;
        if (IsSign(Peek())) {
            sign = Peek() == '+' ? 1 : -1;
            ++at_;
            const std::size_t after_sign = at_;
            SkipSpaceInCharge();
            if (!braced && !IsAsciiDigit(Peek())) at_ = after_sign;  // the space after "^+"
            digits_at = at_;
        }
        std::uint64_t size = 0;
        while (IsAsciiDigit(Peek()) && size <= kMaxCount) {
            size = size * 10 + static_cast<std::uint64_t>(Peek() - '0');
            ++at_;
        }
        if (at_ > digits_at && text_[digits_at] == '0') {
            FailAt(digits_at, "заряд не может начинаться с 0", RefusalKind::kUnreadable);
        }
        if (sign == 0) {
            SkipSpaceInCharge();
            if (!IsSign(Peek())) {
                FailAt(at_, "после ^ ожидался заряд со знаком, как Fe^3+ или OH^-",
                       RefusalKind::kUnreadable);
            }
            sign = Peek() == '+' ? 1 : -1;
            ++at_;
        }
        if (size > kMaxCount) {
            FailAt(start, "заряд больше 1000000000", RefusalKind::kCountTooLarge);
        }
        if (braced) {
            SkipSpaceInCharge();
            if (Peek() != '}') {
                FailAt(at_, "заряд закрывается скобкой «}»", RefusalKind::kUnreadable);
            }
            ++at_;
        }
        return sign * static_cast<long>(size == 0 ? 1 : size);
    }

    bool AtCharge() const { return Peek() == '^' || BracedChargeLength() != 0; }

    // A word of a condition or of heat standing where a species should ("CaCO3+t°=CaO+CO2",
    // "...+heat"): it is no formula, so no capitalised reading of it is offered as a hint.
    void FailOnWordOfCondition(std::size_t start) const {
        const std::string_view token = SpeciesTokenFrom(start);
        const auto is = [&](std::string_view word) { return token == word; };
        if (std::none_of(std::begin(kConditionWords), std::end(kConditionWords), is) &&
            std::none_of(std::begin(kHeatWords), std::end(kHeatWords), is)) {
            return;
        }
        FailAt(start,
               "«" + std::string(token) +
                   "» — условие или теплота, а не вещество: условие пишут над стрелкой или "
                   "рядом с ней (=t°=), теплоту — после части реакции (+Q или + 572 кДж)",
               RefusalKind::kUnreadable);
    }

    // A symbol that is not an element's: a hint where a neighbouring reading is one.
    [[noreturn]] void FailUnknownSymbol(std::string_view symbol) {
        std::string hint;
        const auto known = [](char a, char b) {
            const char pair[] = {a, b};
            return AtomicNumber(std::string_view(pair, 2)) != 0;
        };
        const auto lower = [](char c) { return AsciiLower(c); };
        if (symbol.size() == 1 && IsAsciiCapital(Peek(1)) && known(symbol[0], lower(Peek(1)))) {
            hint = Replaced(species_start_, at_ + 1, std::string(1, lower(Peek(1))));  // MG: Mg
        } else if (symbol.size() == 1 && at_ > species_start_ && IsAsciiCapital(text_[at_ - 1]) &&
                   known(text_[at_ - 1], lower(symbol[0]))) {
            hint = Replaced(species_start_, at_, std::string(1, lower(symbol[0])));  // CL: Cl
        } else if (symbol.size() == 2 && AtomicNumber(symbol.substr(0, 1)) != 0 &&
                   AtomicNumber(std::string(1, static_cast<char>(symbol[1] - 'a' + 'A'))) != 0) {
            hint = Replaced(species_start_, at_ + 1,
                            std::string(1, static_cast<char>(symbol[1] - 'a' + 'A')));
        }
        FailAt(at_, "«" + std::string(symbol) + "» — не символ элемента",
               RefusalKind::kUnknownSymbol, species_start_, std::move(hint));
    }

    // units := (symbol count? | open formula close count?)+
    std::vector<Unit> ReadUnits() {
        std::vector<Unit> units;
        units.reserve(kUnitsAtOnce);
        while (true) {
            const char c = Peek();
            if (IsAsciiCapital(c)) {
                const std::size_t length = IsAsciiSmall(Peek(1)) ? 2 : 1;
                const std::string_view symbol = text_.substr(at_, length);
                const int element = AtomicNumber(symbol);
                if (element == 0) FailUnknownSymbol(symbol);
                at_ += length;
                units.push_back(Unit{element, ReadOptionalCount(), {}});
            } else if (IsOpening(c) &&
                       (IsAsciiSmall(Peek(1)) || static_cast<unsigned char>(Peek(1)) >= 0x80)) {
                if (MarkLength() == 0 && ConditionLength() == 0) {
                    FailAt(at_,
                           IsAsciiSmall(Peek(1))
                               ? "фаза обозначается только (s), (l), (g) или (aq)"
                               : "пометка после формулы — только (конц.), (разб.), (р-р), (тв.), "
                                 "(г), (ж), (изб.) или (недост.)",
                           RefusalKind::kUnknownPhase);
                }
                break;
            } else if (IsOpening(c) && BracedChargeLength() == 0) {
                units.push_back(ReadGroup());
            } else {
                break;
            }
        }
        if (units.empty()) {
            if (depth_ > 0 && (IsSign(Peek()) || IsAsciiDigit(Peek()))) {
                FailAt(at_, "заряд пишется после формулы, в фигурных скобках, как Fe{3+}",
                       RefusalKind::kUnclearCharge, species_start_);
            }
            if (IsAsciiSmall(Peek())) {
                FailOnWordOfCondition(species_start_);
                FailAt(at_, "символы элементов начинаются с заглавной буквы",
                       RefusalKind::kSmallLetter, species_start_,
                       Capitalized(SpeciesTokenFrom(species_start_)));
            }
            FailAt(at_, "здесь ожидался символ элемента или группа", RefusalKind::kUnreadable);
        }
        return units;
    }

    // A formula typed in small letters with each symbol begun by a capital: "nacl" is NaCl.
    // Where both readings are symbols ("co": Co or CO), each letter is taken as its own symbol.
    static std::string Capitalized(std::string_view token) {
        std::string out(token);
        const auto single = [](char c) { return AtomicNumber(std::string(1, c)) != 0; };
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!IsAsciiSmall(out[i])) continue;
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
            if (i + 1 < out.size() && IsAsciiLetter(out[i + 1])) {
                const char second = AsciiLower(out[i + 1]);
                const char pair[] = {out[i], second};
                const bool both_single =
                    single(out[i]) && single(static_cast<char>(second - 'a' + 'A'));
                if (AtomicNumber(std::string_view(pair, 2)) != 0 && !both_single) {
                    out[++i] = second;
                }
            }
        }
        return out;
    }

    Unit ReadGroup() {
        const std::size_t opened_at = at_;
        const char opening = Peek();
        if (++depth_ > kMaxNesting) {
            Fail({.kind = RefusalKind::kNestingTooDeep,
                  .reason = "группы вложены глубже " + std::to_string(kMaxNesting) + " уровней",
                  .position = CharacterNumber(opened_at)});
        }
        ++at_;
        Unit group{0, 1, ReadFormula()};
        if (Peek() != ClosingOf(opening)) {
            if (IsSign(Peek()) || Peek() == '^') {
                FailAt(at_, "заряд пишется после формулы, в фигурных скобках, как Fe{3+}",
                       RefusalKind::kUnclearCharge, species_start_);
            }
            if (IsClosing(Peek())) {
                FailAt(at_,
                       "скобка не та, что закрывает " + CharacterAt(opened_at) +
                           ", открытую у символа " + std::to_string(CharacterNumber(opened_at)),
                       RefusalKind::kMismatchedBracket);
            }
            FailAt(at_,
                   "группа, открытая у символа " + std::to_string(CharacterNumber(opened_at)) +
                       ", не закрыта",
                   RefusalKind::kUnclosedGroup);
        }
        ++at_;
        --depth_;
        group.count = ReadOptionalCount();
        return group;
    }

    // formula := units (separator count? units)*
    Formula ReadFormula() {
        Formula formula;
        formula.push_back(Part{1, ReadUnits()});
        while (const std::size_t separator = SeparatorLength()) {
            at_ += separator;
            const std::uint32_t count = ReadOptionalCount();
            formula.push_back(Part{count, ReadUnits()});
        }
        return formula;
    }

    bool AtSpeciesEnd() const {
        return AtEnd() || Peek() == '+' || ArrowLength() != 0 || ConditionLength() != 0 ||
               HeatLength() != 0;
    }

    // What may begin a species: a coefficient, a formula or the electron.
    bool AtSpeciesStart() const {
        const char c = Peek();
        return IsAsciiCapital(c) || IsAsciiDigit(c) || AtElectron() ||
               (IsOpening(c) && BracedChargeLength() == 0 && MarkLength() == 0 &&
                ConditionLength() == 0);
    }

    // White space between two species where no sign stands reads as "+": a "+" left unencoded
    // in a query ("?reaction=H2+O2=H2O") arrives as a space.
    bool SpaceStandsForPlus() const {
        return at_ > 0 && IsSpace(text_[at_ - 1]) && AtSpeciesStart();
    }

    // Phase marks after a species, also after white space: "H2(g)", "H2 (g)", "CO2↑"; what they
    // say, for showing beside the species.
    std::string ReadMarks() {
        std::string marks;
        while (true) {
            const std::size_t before = at_;
            SkipSpace();
            if (const std::size_t mark = MarkLength()) {
                marks += text_.substr(at_, mark);
                at_ += mark;
                continue;
            }
            at_ = before;
            return marks;
        }
    }

    // The electron: "e", "e-", "e{-}", "e^-" or "e⁻" (made "e{-}" by MakeReadable).
    bool AtElectron() const { return Peek() == 'e' && !IsAsciiLetter(Peek(1)); }

    Species ReadElectron(Side side) {
        const std::size_t start = at_++;
        if (Peek() == '-' && ArrowLength() == 0) {
            ++at_;
        } else if (AtCharge() && ReadCharge() != -1) {
            FailAt(start, "у электрона заряд −1: e, e- или e{-}", RefusalKind::kUnreadable, start);
        }
        return Species{.formula = {},
                       .side = side,
                       .written = "e",
                       .charge = -1,
                       .coefficient = {},
                       .marks = {}};
    }

    // coefficient := digits ("/" digits | ("." | ",") digits)?   e.g. 2, 1/2, 0.5, 0,5
    // What a student typed, kept as read for checking it; the balance finds its own.
    std::string ReadTypedCoefficient() {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (IsAsciiDigit(Peek())) ++at_;
            return at_ - from;
        };
        if (digits() == 0) return {};
        if (Peek() == '/') {
            ++at_;
            const std::size_t denominator = at_;
            if (digits() == 0) {
                FailAt(at_, "после «/» в коэффициенте ожидался знаменатель, как в 1/2",
                       RefusalKind::kUnreadable);
            }
            if (text_.find_first_not_of('0', denominator) >= at_) {
                FailAt(denominator, "знаменатель коэффициента не может быть 0",
                       RefusalKind::kUnreadable);
            }
        } else if ((Peek() == '.' || Peek() == ',') && IsAsciiDigit(Peek(1))) {
            ++at_;
            digits();
        }
        return std::string(text_.substr(start, at_ - start));
    }

    Species ReadSpecies(Side side) {
        SkipSpace();
        std::string coefficient = ReadTypedCoefficient();
        SkipSpace();
        const std::size_t start = species_start_ = at_;
        Species species;
        if (AtElectron()) {
            species = ReadElectron(side);
        } else {
            species.formula = ReadFormula();
            species.side = side;
            if (AtCharge()) species.charge = ReadCharge();
            species.written = WithoutSpace(text_.substr(start, at_ - start));
        }
        species.coefficient = std::move(coefficient);
        const std::size_t formula_end = at_;
        species.marks = ReadMarks();
        SkipSpace();
        if (IsSign(Peek()) && ArrowLength() == 0 && !species.formula.empty()) {
            const std::size_t sign_at = at_;
            ++at_;
            SkipSpace();
            if (Peek() == '-' || AtSpeciesEnd()) FailUnclearCharge(start, formula_end, sign_at);
            at_ = sign_at;
        }
        if (SpaceStandsForPlus()) return species;
        if (IsAsciiSmall(Peek()) && !species.formula.empty() && ConditionLength() == 0) {
            FailAt(at_, "символы элементов начинаются с заглавной буквы", RefusalKind::kSmallLetter,
                   start, Capitalized(SpeciesTokenFrom(start)));
        }
        if (!AtSpeciesEnd()) {
            FailAt(at_, "после " + species.written + " ожидался «+», стрелка или конец",
                   RefusalKind::kUnreadable);
        }
        return species;
    }

    void ReadSide(Side side, Reaction& reaction) {
        const char* const name = side == Side::kLeft ? "левой" : "правой";
        SkipSpace();
        if (side == Side::kRight && ArrowLength() != 0) FailSeveralArrows();
        if (AtSpeciesEnd()) {
            Fail({.kind = RefusalKind::kEmptySide,
                  .reason = std::string("в ") + name + " части реакции ничего нет",
                  .position = CharacterNumber(at_)});
        }
        while (true) {
            reaction.species.push_back(ReadSpecies(side));
            if (reaction.species.size() > kMaxSpecies) {
                Fail({.kind = RefusalKind::kTooManySpecies,
                      .reason = "в реакции больше " + std::to_string(kMaxSpecies) + " веществ"});
            }
            if (const std::size_t heat = HeatLength()) {
                // The heat ends its side: it is shown, never balanced.
                if (!reaction.heat.empty()) {
                    FailAt(at_, "теплота записана дважды", RefusalKind::kUnreadable);
                }
                reaction.heat = WithoutSpace(text_.substr(at_, heat));
                at_ += heat;
                SkipSpace();
                break;
            }
            if (Peek() == '+') {
                ++at_;
                SkipSpace();
                if (AtSpeciesEnd()) {
                    FailAt(at_, "после «+» ожидалось вещество", RefusalKind::kUnreadable);
                }
            } else if (!SpaceStandsForPlus()) {
                break;
            }
        }
        if (side == Side::kLeft) {
            SkipConditions(reaction);  // "t° →"
            const std::size_t arrow = ArrowLength();
            if (arrow == 0) {
                Fail({.kind = RefusalKind::kNoArrow,
                      .reason = "между частями реакции нет «=» или стрелки"});
            }
            at_ += arrow;
            SkipSpace();
            // On the arrow ("=t°=", "=(t)=", "→(t°)") or after it ("→ t°"); the "=" that closes
            // a condition written over the arrow is the arrow's own.
            if (SkipConditions(reaction) && ArrowLength() != 0) {
                at_ += ArrowLength();
                SkipSpace();
            }
            if (AtEnd()) {
                Fail({.kind = RefusalKind::kEmptySide,
                      .reason = "в правой части реакции ничего нет",
                      .position = CharacterNumber(at_)});
            }
        } else if (!AtEnd()) {
            if (ConditionLength() != 0) {
                FailAt(at_, "условие пишется над стрелкой или рядом с ней",
                       RefusalKind::kUnreadable);
            }
            FailSeveralArrows();
        }
    }

    [[noreturn]] void FailSeveralArrows() const {
        Fail({.kind = RefusalKind::kSeveralArrows,
              .reason = "в реакции больше одного «=» или стрелки",
              .position = CharacterNumber(at_)});
    }

    std::string_view typed_;
    const ReadableText& readable_;
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t species_start_ = 0;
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
        if (after_sign || before_sign) length -= i - start;
    }
    return length;
}

}  // namespace

OrRefusal<Reaction> ReadReaction(std::string_view text) {
    if (const std::size_t length = TypedLength(text); length > kMaxReactionBytes) {
        return Refusal{.kind = RefusalKind::kTooLong,
                       .reason = "реакция длиной " + std::to_string(length) +
                                 " байт; читается не больше " + std::to_string(kMaxReactionBytes)};
    }
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return Refusal{.kind = RefusalKind::kEmpty,
                       .reason = "реакция не введена: напишите, например, H2+O2=H2O"};
    }
    const ReadableText readable = MakeReadable(text);
    try {
        return Reader(text, readable).Read();
    } catch (ReadFailure& failure) {
        return std::move(failure.refusal);
    }
}

std::vector<ChargeReading> UnclearChargeReadings(std::string_view text) {
    if (TypedLength(text) > kMaxReactionBytes) return {};
    const ReadableText readable = MakeReadable(text);
    try {
        Reader(text, readable).Read();
    } catch (ReadFailure& failure) {
        return std::move(failure.readings);
    }
    return {};
}

}  // namespace zentavir::balancer
