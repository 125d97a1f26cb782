#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "balancer/balance_outcome.h"
#include "balancer/plain_equation.h"
#include "balancer/solver/balance.h"
#include "balancer/typed_balance.h"
#include "pages/page_answer.h"

namespace zentavir::balancer {

/// The balanced equation in the page's markup: coefficients (1 left out), counts in <sub>,
/// groups and hydrate parts in parentheses, one space around each sign, and an empty <wbr>
/// just before each sign's space, e.g. "2 H<sub>2</sub><wbr> + O<sub>2</sub><wbr> = 2
/// H<sub>2</sub>O".
std::string EquationMarkup(const Reaction& reaction, const Balanced& balanced);
/// The same, appended to `out`.
void AppendEquationMarkup(std::string& out, const Reaction& reaction, const Balanced& balanced);

/// The equation for people: each coefficient kept with its formula, counts in <sub>, charges in
/// <sup>, groups in the brackets typed and hydrates after a middle dot (AppendTypedFormulaMarkup),
/// as "<span class="term"><span class="coefficient">2</span>H<sub>2</sub></span> + ...".
std::string ReadableEquationMarkup(const Reaction& reaction,
                                   const std::vector<mpz_class>& coefficients);
/// The same, appended to `out`.
void AppendReadableEquationMarkup(std::string& out, const Reaction& reaction,
                                  const std::vector<mpz_class>& coefficients);

// PlainEquation and AppendPlainSpecies, the balanced equation as the tool shows it ("2H2+O2=2H2O";
// charges, which only the web page and programs get, in braces): balancer/plain_equation.h.

/// The answer page for a balanced reaction (UTF-8 HTML); `typed` is shown in the form.
std::string BalancedPage(const Reaction& reaction, const Balanced& balanced,
                         std::string_view typed);

/// The answer page for a refused reaction: it says why, beside the word "error", and gives the
/// hint when there is one.
std::string RefusalPage(const Refusal& refusal, std::string_view typed);

/// The answer page for the tool of the reaction typed as `typed`, balanced as `answer`: the
/// balance, or the refusal; charged species are refused here, since the tool cannot show them.
PageAnswer AnswerPage(std::string_view typed, const OrRefusal<TypedBalance>& answer);

/// Reads and balances `reaction` (UTF-8) and writes its answer page for the tool (above). What
/// became of the reaction goes to `outcome` when it is given.
std::string AnswerPage(std::string_view reaction, BalanceOutcome* outcome = nullptr);

/// A short page for a status other than 200 ("404 Not Found").
std::string StatusPage(std::string_view status_line, std::string_view explanation);

}  // namespace zentavir::balancer
