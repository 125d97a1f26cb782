#pragma once

#include "client/http_client.h"
#include "client/service_hosts.h"
#include "command/show_answer.h"
#include "command/text_box.h"

namespace zentavir {

/// One press of the balance button, as one straight sequence: read the reaction, encode it,
/// visit the home page, fetch the answer into the status box, then ShowAnswer: check it ("Fail"
/// into the status box and stop), cut the equation (first cut into the status box) and convert
/// it into the result box. Catches nothing: a failed request throws FetchError and leaves the boxes
/// as they stood at that step.
CheckedAnswer RunBalanceCommand(const PressBoxes& boxes, HttpClient& http_client,
                                const ServiceHosts& hosts);

}  // namespace zentavir
