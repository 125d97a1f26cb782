#include "balancer/answer_page.h"

#include <variant>

#include "balancer/elements.h"
#include "balancer/read_reaction.h"

namespace zentavir::balancer {
namespace {

// The tool reads an answer page without parsing it: it refuses any page holding "Warning" or
// "error", cuts from "Balanced equation" and from the "<br>" after it by lengths that come from
// the position of "balanced big", and rebuilds the signs from the characters next to them. So a
// balanced page never holds those two words (not in styles or attributes either); the equation
// sits alone between two "<br>" in lower-case markup; and "balanced big" follows in a class name
// with lower-case words after it, because the second cut runs on past the marker by the length
// of "Balanced equation:".

constexpr std::string_view kStyle =
    "<style>"
    "body{margin:0;background:#f5f3ee;color:#1d1d1f;font:17px/1.5 system-ui,sans-serif}"
    "main{max-width:46rem;margin:2.5rem auto;padding:0 1.25rem}"
    "h1{font-size:1.4rem;margin:0 0 1rem}"
    "form{display:flex;gap:.5rem;margin:0 0 1.5rem}"
    "input{flex:1;font:inherit;padding:.45rem .6rem;border:1px solid #b9b4a8;border-radius:6px}"
    "button{font:inherit;padding:.45rem 1rem;border:0;border-radius:6px;background:#2f6f4f;"
    "color:#fff;cursor:pointer}"
    ".answer{background:#fff;border-radius:10px;padding:1rem 1.25rem;"
    "box-shadow:0 1px 3px #0002}"
    ".equation{display:block;font-size:1.5rem;margin:.4rem 0;overflow-wrap:anywhere}"
    ".note,footer{color:#6b675f;font-size:.9rem}"
    ".refused{border-left:5px solid #b3412f}"
    "code{background:#ece8df;padding:0 .25rem;border-radius:4px}"
    "</style>";

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

void AppendHead(std::string& out, std::string_view title) {
    out +=
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += title;
    out += "</title>\n";
    out += kStyle;
    out += "\n</head>\n<body>\n<main>\n<h1>Зентавир — уравнивание реакций</h1>\n";
}

void AppendForm(std::string& out, std::string_view typed) {
    out +=
        "<form action=\"/balance.php\" method=\"get\">"
        "<input name=\"reaction\" aria-label=\"Реакция\" "
        "placeholder=\"K4Fe(CN)6+H2SO4+H2O=K2SO4+FeSO4+(NH4)2SO4+CO\" value=\"";
    AppendEscaped(out, typed);
    out += "\"><button type=\"submit\">Уравнять</button></form>\n";
}

void AppendTail(std::string& out) {
    out +=
        "<footer>Зентавир: the local balancing service. Exact arithmetic, smallest whole "
        "numbers.</footer>\n</main>\n</body>\n</html>\n";
}

void AppendSub(std::string& out, std::uint32_t count) {
    if (count == 1) return;
    out += "<sub>";
    out += std::to_string(count);
    out += "</sub>";
}

void AppendPlainCount(std::string& out, std::uint32_t count) {
    if (count != 1) out += std::to_string(count);
}

// Writes `parts` with `count` as each kind of notation writes a count.
template <class WriteCount>
void AppendParts(std::string& out, const std::vector<Part>& parts, WriteCount write_count) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Hydrate and adduct parts after the first become groups: CuSO4*5H2O is CuSO4(H2O)5.
        if (i > 0) out += '(';
        for (const Unit& unit : parts[i].units) {
            if (unit.element == 0) {
                out += '(';
                AppendParts(out, unit.group, write_count);
                out += ')';
            } else {
                out += ElementSymbol(unit.element);
            }
            write_count(out, unit.count);
        }
        if (i > 0) {
            out += ')';
            write_count(out, parts[i].count);
        }
    }
}

}  // namespace

std::string EquationMarkup(const Reaction& reaction, const Balanced& balanced) {
    std::string out;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        if (j > 0) {
            const bool arrow = reaction.species[j].side != reaction.species[j - 1].side;
            // The empty <wbr> lets the tool see every sign: its ">" stands two places before
            // the sign, also after a formula ending in ")" or a lone one-letter formula.
            out += arrow ? "<wbr> = " : "<wbr> + ";
        }
        if (balanced.coefficients[j] != 1) {
            out += balanced.coefficients[j].get_str();
            out += ' ';
        }
        AppendParts(out, reaction.species[j].formula, AppendSub);
    }
    return out;
}

std::string PlainEquation(const Reaction& reaction, const Balanced& balanced) {
    std::string out;
    for (std::size_t j = 0; j < reaction.species.size(); ++j) {
        if (j > 0) out += reaction.species[j].side != reaction.species[j - 1].side ? '=' : '+';
        if (balanced.coefficients[j] != 1) out += balanced.coefficients[j].get_str();
        AppendParts(out, reaction.species[j].formula, AppendPlainCount);
    }
    return out;
}

std::string BalancedPage(const Reaction& reaction, const Balanced& balanced,
                         std::string_view typed) {
    std::string out;
    out.reserve(2048);
    AppendHead(out, "Зентавир: уравнено");
    AppendForm(out, typed);
    out += "<section class=\"answer\">Balanced equation:<br>";
    out += EquationMarkup(reaction, balanced);
    out +=
        "<br><span class=\"balanced big\">checked atom by atom: each element is as many on "
        "both sides</span></section>\n";
    AppendTail(out);
    return out;
}

std::string RefusalPage(const Refusal& refusal, std::string_view typed) {
    std::string out;
    out.reserve(2048);
    AppendHead(out, "Зентавир: не уравнено");
    AppendForm(out, typed);
    out += "<section class=\"answer refused\"><p>Уравнять не удалось (error): ";
    AppendEscaped(out, refusal.reason);
    out += ".</p><p class=\"note\">The reaction was not balanced.</p></section>\n";
    AppendTail(out);
    return out;
}

Answer AnswerFor(std::string_view reaction_text) {
    Outcome<Reaction> reaction = ReadReaction(reaction_text);
    if (const auto* refusal = std::get_if<Refusal>(&reaction)) {
        return {RefusalPage(*refusal, reaction_text), refusal->kind};
    }
    const Reaction& read = std::get<Reaction>(reaction);
    const Outcome<Balanced> balanced = Balance(read);
    if (const auto* refusal = std::get_if<Refusal>(&balanced)) {
        return {RefusalPage(*refusal, reaction_text), refusal->kind};
    }
    return {BalancedPage(read, std::get<Balanced>(balanced), reaction_text), std::nullopt};
}

std::string AnswerPage(std::string_view reaction_text) { return AnswerFor(reaction_text).page; }

std::string HomePage() {
    std::string out;
    AppendHead(out, "Зентавир: сервис уравнивания");
    AppendForm(out, "");
    out +=
        "<section class=\"answer\"><p>Этот сервис уравнивает химические реакции: введите "
        "реакцию и нажмите «Уравнять». It balances chemical equations exactly, with whole "
        "numbers of any size, for the Зентавир desktop tool and for any browser.</p>"
        "<p>Write species with <code>+</code> and the sides with <code>=</code> (or "
        "<code>-&gt;</code>, <code>=&gt;</code>, <code>&lt;=&gt;</code>); groups in "
        "<code>()</code>, <code>[]</code> or <code>{}</code>; hydrates with <code>*</code>, "
        "<code>.</code> or <code>·</code>, as in <code>CuSO4*5H2O</code>; phases such as "
        "<code>(aq)</code> are left out of the answer.</p>"
        "<p class=\"note\">Address for programs: <code>/balance.php?reaction=H2+%2B+O2+%3D+"
        "H2O</code>.</p></section>\n";
    AppendTail(out);
    return out;
}

std::string StatusPage(std::string_view status_line, std::string_view explanation) {
    std::string out;
    AppendHead(out, "Зентавир");
    out += "<section class=\"answer\"><p>";
    AppendEscaped(out, status_line);
    out += ": ";
    AppendEscaped(out, explanation);
    out += "</p><p><a href=\"/\">Home page</a></p></section>\n";
    AppendTail(out);
    return out;
}

}  // namespace zentavir::balancer
