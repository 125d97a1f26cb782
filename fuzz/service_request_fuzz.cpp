// Any bytes as what a request brings the balancing service, as far as the service handles it
// itself (the HTTP is libmicrohttpd's): the method, the path and the decoded "reaction" value.
// The route must follow the service's rules, the reaction text must be one the page can carry
// (and what the page shows of it strict UTF-8 without control characters), the work of a
// reaction moved from slice to slice of its budget (as from the thread that took the request to
// the search pool) must come to the answer it comes to at once, and the request's log line must
// stay one plain line whatever the request held.
//
// Input: METHOD "\n" PATH ["\n" REACTION]; without the second line break, no reaction.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "balancer/balance_request.h"
#include "balancer/reaction_from_query.h"
#include "balancer/typed_balance.h"
#include "fuzz/fuzz_check.h"
#include "pages/html_text.h"
#include "server/request_log.h"
#include "server/request_route.h"
#include "text/code_page.h"

namespace {

using namespace zentavir::balancer;

bool IsListedPath(std::string_view path) {
    for (const PathRoute& listed : PathRoutes()) {
        if (listed.path == path) return true;
    }
    return false;
}

// Properties every route keeps, whatever the request: only GET and HEAD are answered, and both
// alike; only a listed path is found; the "reaction" argument picks between a path's two pages
// and changes nothing else; an answer is made only for a request that brings a reaction.
void CheckRoute(std::string_view method, std::string_view path, bool has_reaction) {
    const RequestRoute route = RouteRequest(method, path, has_reaction);
    const bool readable = method == "GET" || method == "HEAD";
    FUZZ_CHECK((route.status == 405) == !readable);
    FUZZ_CHECK((route.status == 405) == (route.page == ServicePage::kNotAllowed));
    FUZZ_CHECK((route.status == 404) == (route.page == ServicePage::kNotFound));
    FUZZ_CHECK(route.status == 200 || route.status == 404 || route.status == 405);
    if (readable) FUZZ_CHECK((route.status == 200) == IsListedPath(path));
    if (route.page == ServicePage::kAnswer || route.page == ServicePage::kWebAnswer) {
        FUZZ_CHECK(has_reaction);
    }
    if (route.page == ServicePage::kNoReaction || route.page == ServicePage::kHome) {
        FUZZ_CHECK(!has_reaction);
    }

    // The pages a reaction chooses between: the tool's answer or its refusal, the web page's
    // answer or the web page.
    const RequestRoute other = RouteRequest(method, path, !has_reaction);
    FUZZ_CHECK(other.status == route.status);
    const auto tool_page = [](ServicePage page) {
        return page == ServicePage::kAnswer || page == ServicePage::kNoReaction;
    };
    const auto web_page = [](ServicePage page) {
        return page == ServicePage::kWebAnswer || page == ServicePage::kHome;
    };
    FUZZ_CHECK(other.page == route.page || (tool_page(other.page) && tool_page(route.page)) ||
               (web_page(other.page) && web_page(route.page)));
    if (readable) {
        FUZZ_CHECK(RouteRequest(method == "GET" ? "HEAD" : "GET", path, has_reaction) == route);
    }
}

// Whether `text` is UTF-8 that a strict reader takes: no stray or missing continuation bytes,
// no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsStrictUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::uint32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

void CheckReactionText(std::string_view value) {
    const std::string text = ReactionFromQuery(value);
    // The tool reads every page back, so the reaction shown on it must decode there; what a
    // browser sends in strict UTF-8 is kept as it came.
    if (!text.empty()) FUZZ_CHECK(!zentavir::Utf8ToText(text).empty());
    if (IsStrictUtf8(value)) FUZZ_CHECK(text == value);
}

// What a page shows of the query (the form's value, a refusal's reason) is strict UTF-8 and
// holds no control character, whatever bytes it came from.
void CheckShownText(std::string_view value) {
    std::string shown;
    AppendHtmlText(shown, value);
    FUZZ_CHECK(IsStrictUtf8(shown));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        if (c == 0xC2 && i + 1 < shown.size()) {
            FUZZ_CHECK(static_cast<unsigned char>(shown[i + 1]) >= 0xA0);  // no C1 control
        }
    }
}

// Work that starts in a short slice of its budget and goes on in longer ones, as a request's
// does when it moves from the thread that took it to the search pool, keeps what each step found
// and gives the answer it gives in one go; unless a bound of processor time decided either.
void CheckMovedWork(const std::string& text) {
    const OrRefusal<TypedBalance> at_once = BalanceTyped(text);
    BalanceRequest moved(text, OtherWays::kLeaveOut);
    WorkBudget budget(SearchLimits{}.max_time);
    for (std::chrono::nanoseconds slice = std::chrono::microseconds(5);; slice *= 2) {
        const BudgetSlice on_this_thread(budget, slice);
        if (moved.Work(budget) == BalanceRequest::Progress::kDone) break;
    }
    const auto* refused_at_once = std::get_if<Refusal>(&at_once);
    const auto* refused_moved = std::get_if<Refusal>(&moved.outcome());
    if ((refused_at_once != nullptr && refused_at_once->out_of_time) ||
        (refused_moved != nullptr && refused_moved->out_of_time)) {
        return;
    }
    FUZZ_CHECK(at_once.index() == moved.outcome().index());
    if (refused_at_once != nullptr) {
        FUZZ_CHECK(refused_at_once->reason == refused_moved->reason);
        FUZZ_CHECK(refused_at_once->hint == refused_moved->hint);
    } else {
        FUZZ_CHECK(std::get<TypedBalance>(at_once).balanced.coefficients ==
                   std::get<TypedBalance>(moved.outcome()).balanced.coefficients);
    }
}

void CheckLogLine(std::string_view method, std::string_view path, bool has_reaction,
                  std::string_view reaction) {
    const RequestRoute route = RouteRequest(method, path, has_reaction);
    const std::string line =
        RequestLogLine("127.0.0.1", method, path, route.status, 1234, reaction, has_reaction);
    FUZZ_CHECK(line.size() <= kMaxLogLine);
    FUZZ_CHECK(!line.empty() && line.back() == '\n');
    std::size_t quotes = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        quotes += c == '"';
    }
    // Only the log's own quotes: around the request, and around the reaction when there is one.
    FUZZ_CHECK(quotes == (has_reaction ? 4u : 2u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    const std::string_view method = input.substr(0, first);
    std::string_view path, reaction;
    bool has_reaction = false;
    if (first != std::string_view::npos) {
        const std::string_view rest = input.substr(first + 1);
        const std::size_t second = rest.find('\n');
        path = rest.substr(0, second);
        if (second != std::string_view::npos) {
            reaction = rest.substr(second + 1);
            has_reaction = true;
        }
    }
    CheckRoute(method, path, has_reaction);
    CheckReactionText(reaction);
    CheckShownText(reaction);
    CheckMovedWork(ReactionFromQuery(reaction));
    CheckLogLine(method, path, has_reaction, reaction);
    return 0;
}
