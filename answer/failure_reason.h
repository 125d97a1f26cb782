#pragma once

#include <string_view>

#include "text/text.h"

namespace zentavir {

/// The page's text as a reader sees it: tags dropped (block tags and <br> end a line), the
/// contents of <head>, <script>, <style> and comments left out, character references decoded,
/// every run of spaces, tabs and line breaks inside a line one space.
Text VisibleText(std::string_view page);

/// Why the service refused: the first line of the page's visible text that holds a failure word
/// ("Warning" or "error"), trimmed; empty when no visible line holds one (a word that stands only
/// in markup gives no reason).
Text FailureReason(std::string_view page);

/// The service's hint to a refusal: the visible text of the first element whose class is
/// "hint" (our service's `<p class="hint">Может быть, вы имели в виду <a ...>H2O</a>?</p>`),
/// on one line; empty when the page has none.
Text FailureHint(std::string_view page);

}  // namespace zentavir
