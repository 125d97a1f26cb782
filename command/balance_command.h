#pragma once

#include "answer/check_answer.h"
#include "client/http_client.h"
#include "client/service_hosts.h"
#include "command/text_box.h"

namespace zentavir {

/// What one press found in the answer, for a caller that reports more than the boxes show.
struct CheckedAnswer {
    Verdict verdict = Verdict::kPass;
    Text answer;  ///< the answer as the status box held it when it was checked
};

/// One press of the balance button, as one straight sequence: read the reaction, encode it,
/// visit the home page, fetch the answer into the status box, check it ("Fail" into the status
/// box and stop), cut the equation (first cut into the status box) and convert it into the
/// result box. Catches nothing: a failed request throws FetchError and leaves the boxes as they
/// stood at that step.
CheckedAnswer RunBalanceCommand(const PressBoxes& boxes, HttpClient& http_client,
                                const ServiceHosts& hosts);

}  // namespace zentavir
