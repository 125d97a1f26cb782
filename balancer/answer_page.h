#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "balancer/balance.h"

namespace zentavir::balancer {

/// The balanced equation in the page's markup: coefficients (1 left out), counts in <sub>,
/// groups and hydrate parts in parentheses, one space around each sign, and an empty <wbr>
/// just before each sign's space, e.g. "2 H<sub>2</sub><wbr> + O<sub>2</sub><wbr> = 2
/// H<sub>2</sub>O".
std::string EquationMarkup(const Reaction& reaction, const Balanced& balanced);

/// The balanced equation as the tool shows it: "2H2+O2=2H2O".
std::string PlainEquation(const Reaction& reaction, const Balanced& balanced);

/// The answer page for a balanced reaction (UTF-8 HTML); `typed` is shown in the form.
std::string BalancedPage(const Reaction& reaction, const Balanced& balanced,
                         std::string_view typed);

/// The answer page for a refused reaction: it says why and holds the word "error".
std::string RefusalPage(const Refusal& refusal, std::string_view typed);

/// An answer page, and the kind of refusal it holds when it is one.
struct Answer {
    std::string page;
    std::optional<RefusalKind> refused;
};

/// Reads and balances `reaction` (UTF-8) and writes its answer page.
Answer AnswerFor(std::string_view reaction);

/// AnswerFor(reaction).page
std::string AnswerPage(std::string_view reaction);

/// What the service is, with a form that balances from a browser.
std::string HomePage();

/// A short page for a status other than 200 ("404 Not Found").
std::string StatusPage(std::string_view status_line, std::string_view explanation);

}  // namespace zentavir::balancer
