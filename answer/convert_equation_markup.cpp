#include "answer/convert_equation_markup.h"

#include <cstddef>
#include <span>
#include <utility>

#include "text/ascii.h"

namespace zentavir {
namespace {

bool IsParenthesis(char c) { return c == '(' || c == ')'; }

// A place where a token looks for a sign: `offset` bytes away from the token's first byte.
// A sign found after the token is written after it, one found before it is written before it.
struct Look {
    int offset;
    char sign;
};

// Looks in the order each kind of token uses them.
constexpr Look kTwoLetterLooks[] = {{3, '+'}, {3, '='}, {-2, '+'}, {-2, '='}};
constexpr Look kOneLetterLooks[] = {{2, '='}, {-2, '+'}, {-2, '='}, {2, '+'}};
constexpr Look kClosingBracketLooks[] = {{2, '='}, {2, '+'}};
constexpr Look kOpeningBracketLooks[] = {{-2, '+'}, {-2, '='}};

// Holds "1" while no sign was written last; otherwise the sign that was.
constexpr char kNoSign = '1';

class Converter {
  public:
    explicit Converter(std::string_view cut) : cut_(cut) { result_.reserve(cut.size()); }

    Text Run() && {
        for (std::size_t k = 0; k < cut_.size(); ++k) Step(k);
        return std::move(result_);
    }

  private:
    // The byte `offset` places from `k`, or 0 outside the cut (0 is never a sign).
    char At(std::size_t k, int offset) const {
        if (offset < 0 && k < static_cast<std::size_t>(-offset)) return 0;
        const std::size_t at = k + static_cast<std::size_t>(offset);  // wraps for offset < 0
        return at < cut_.size() ? cut_[at] : 0;
    }

    void Step(std::size_t k) {
        const char c = cut_[k];
        if (IsAsciiCapital(c) && IsAsciiSmall(At(k, 1))) {
            WriteToken(k, cut_.substr(k, 2), kTwoLetterLooks);
        } else if (IsAsciiCapital(c)) {
            WriteToken(k, cut_.substr(k, 1), kOneLetterLooks);
        } else if (c == '>') {
            WriteSignOnly(k, kClosingBracketLooks);
        } else if (c == '<') {
            WriteSignOnly(k, kOpeningBracketLooks);
        } else if (IsAsciiDigit(c) || IsParenthesis(c)) {
            Write(cut_.substr(k, 1));
        }
        // Everything else, small letters included, writes nothing on its own turn.
    }

    // Writes the token with the first sign it sees that is not blocked, or the token alone.
    void WriteToken(std::size_t k, std::string_view token, std::span<const Look> looks) {
        if (!TryLooks(k, token, looks)) Write(token);
    }

    // A tag bracket writes only a sign it sees; otherwise nothing, and the marker stays.
    void WriteSignOnly(std::size_t k, std::span<const Look> looks) { TryLooks(k, {}, looks); }

    bool TryLooks(std::size_t k, std::string_view token, std::span<const Look> looks) {
        for (const Look& look : looks) {
            if (At(k, look.offset) != look.sign || last_sign_ == look.sign) continue;
            if (look.offset < 0) result_ += look.sign;
            result_ += token;
            if (look.offset > 0) result_ += look.sign;
            last_sign_ = look.sign;
            return true;
        }
        return false;
    }

    void Write(std::string_view formula_bytes) {
        result_ += formula_bytes;
        last_sign_ = kNoSign;
    }

    std::string_view cut_;
    Text result_;
    char last_sign_ = kNoSign;
};

}  // namespace

Text ConvertEquationMarkup(std::string_view cut) { return Converter(cut).Run(); }

}  // namespace zentavir
