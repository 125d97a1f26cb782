#pragma once

#include "answer/check_answer.h"
#include "client/http_client.h"
#include "client/service_hosts.h"
#include "command/text_box.h"

namespace zentavir {

/// What one press found in the answer, for a caller that reports more than the boxes show.
struct PressOutcome {
    Verdict verdict = Verdict::kPass;
    Text answer;  ///< the answer as the status box held it when it was checked
};

/// One press of the balance button, as one straight sequence: read Edit1, encode the reaction,
/// visit the home page, fetch the answer into Memo2, check it ("Fail" into Memo2 and stop), cut
/// the equation (first cut into Memo2) and convert it into Memo1. Catches nothing: a failed
/// request throws FetchError and leaves the boxes as they stood at that step.
PressOutcome RunBalanceCommand(const PressBoxes& boxes, HttpClient& IdHTTP1,
                               const ServiceHosts& hosts);

}  // namespace zentavir
