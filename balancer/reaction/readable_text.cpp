#include "balancer/reaction/readable_text.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "balancer/reaction/elements.h"
#include "text/ascii.h"
#include "text/plain_notation.h"

namespace zentavir::balancer {
namespace {

// One decoded character: its code point (or the byte itself when it is not UTF-8) and length.
struct Character {
    char32_t code;
    std::size_t length;
};

Character Decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const auto start = text.begin() + static_cast<std::ptrdiff_t>(at);
    auto it = start;
    try {
        const auto code = static_cast<char32_t>(utf8::next(it, text.end()));
        return {code, static_cast<std::size_t>(it - start)};
    } catch (const utf8::exception&) {
        return {lead, 1};  // not UTF-8: the byte stands for itself
    }
}

// The Latin capital a Cyrillic capital looks like, or 0.
char LatinCapital(char32_t code) {
    switch (code) {
        case U'А':
            return 'A';
        case U'В':
            return 'B';
        case U'Е':
            return 'E';
        case U'К':
            return 'K';
        case U'М':
            return 'M';
        case U'Н':
            return 'H';
        case U'О':
            return 'O';
        case U'Р':
            return 'P';
        case U'С':
            return 'C';
        case U'Т':
            return 'T';
        case U'Х':
            return 'X';
        default:
            return 0;
    }
}

// The Latin small letter a Cyrillic small letter looks like, or 0.
char LatinSmall(char32_t code) {
    switch (code) {
        case U'а':
            return 'a';
        case U'е':
            return 'e';
        case U'к':
            return 'k';
        case U'о':
            return 'o';
        case U'р':
            return 'p';
        case U'с':
            return 'c';
        case U'у':
            return 'y';
        default:
            return 0;
    }
}

bool IsLetter(char32_t code) {
    return (code < 0x80 && IsAsciiLetter(static_cast<char>(code))) ||
           (code >= U'Ѐ' && code <= U'ӿ');
}

// One pass over the typed text, writing its readable text with where each byte came from.
class ReadableTextWriter {
  public:
    explicit ReadableTextWriter(std::string_view typed) : typed_(typed) {
        out_.text.reserve(typed.size() + 2);
        out_.origin.reserve(typed.size() + 3);
    }

    ReadableText Write() && {
        std::size_t at = 0;
        while (at < typed_.size()) {
            const Character c = Decode(typed_, at);
            if (FromSuperscript(c.code) != 0) {
                at = Superscripts(at);
                continue;
            }
            const char plain = Plain(c, at);
            if (plain != 0) {
                Put(plain, at);
            } else {
                for (std::size_t i = 0; i < c.length; ++i) Put(typed_[at + i], at);
            }
            at += c.length;
        }
        out_.origin.push_back(typed_.size());
        return std::move(out_);
    }

  private:
    void Put(char c, std::size_t origin) {
        out_.text += c;
        out_.origin.push_back(origin);
    }

    // The one ASCII character `c` reads as, or 0 to keep it as typed.
    char Plain(Character c, std::size_t at) const {
        if (c.code < 0x80) return static_cast<char>(c.code);
        if (const char capital = LatinCapital(c.code)) return capital;
        if (const char small = LatinSmall(c.code)) return SmallInPlace(small, at + c.length);
        return PlainCharacter(c.code);
    }

    // A look-alike small letter is read as Latin only where that is the one reading.
    char SmallInPlace(char small, std::size_t next) const {
        const std::string_view text = out_.text;
        const char before = text.empty() ? '\0' : text.back();
        if (IsAsciiCapital(before)) {
            const char pair[] = {before, small};
            return AtomicNumber(std::string_view(pair, 2)) != 0 ? small : 0;
        }
        const bool follows_letter =
            IsAsciiSmall(before) || static_cast<unsigned char>(before) >= 0x80;
        const bool letter_follows = next < typed_.size() && IsLetter(Decode(typed_, next).code);
        return small == 'e' && !follows_letter && !letter_follows ? small : 0;
    }

    // A run of superscripts as a charge in braces; returns where the run ends.
    std::size_t Superscripts(std::size_t at) {
        Put('{', at);
        std::size_t last = at;
        while (at < typed_.size()) {
            const Character c = Decode(typed_, at);
            const char plain = FromSuperscript(c.code);
            if (plain == 0) break;
            Put(plain, at);
            last = at;
            at += c.length;
        }
        Put('}', last);
        return at;
    }

    std::string_view typed_;
    ReadableText out_;
};

}  // namespace

ReadableText MakeReadable(std::string_view typed) {
    // ASCII holds nothing to make plain: the text stands as typed.
    if (std::all_of(typed.begin(), typed.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return ReadableText{.text = std::string(typed), .origin = {}};
    }
    return ReadableTextWriter(typed).Write();
}

}  // namespace zentavir::balancer
