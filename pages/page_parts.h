#pragma once

#include <string>
#include <string_view>

#include "balancer/reaction/reaction.h"

namespace zentavir::balancer {

/// Appends `text` as HTML text or attribute content: the HTML specials escaped, and always
/// valid UTF-8 without control characters.
void AppendEscaped(std::string& out, std::string_view text);

/// Appends `text` as a query value: everything but letters, digits and "-._~" percent-encoded.
void AppendQueryValue(std::string& out, std::string_view text);

/// The start of a page of this service, up to and with its heading: Russian, with the
/// service's own style sheet and icon, and no resource from anywhere else.
void AppendHead(std::string& out, std::string_view title);

/// The form that balances a reaction on the web page, holding `typed`. `described_by` names the
/// element that says what is wrong with it, or is empty.
void AppendForm(std::string& out, std::string_view typed, std::string_view described_by = {});

/// A refusal's reason as the end of a sentence: escaped, then "." unless it ends in a question
/// mark or a full stop of its own ("... или другого иона?" takes no "." after it).
void AppendReasonSentence(std::string& out, std::string_view reason);

/// The hint of a refusal as a link that balances the corrected reaction; nothing without one.
void AppendHint(std::string& out, const Refusal& refusal);

/// The end of a page of this service.
void AppendTail(std::string& out);

}  // namespace zentavir::balancer
