#pragma once

#include "command/text_box.h"
#include "service/http_client.h"
#include "service/service_hosts.h"

namespace zentavir {

/// One press of the balance button, as one straight sequence: read Edit1, encode the reaction,
/// visit the home page, fetch the answer into Memo2, check it ("Fail" into Memo2 and stop), cut
/// the equation (first cut into Memo2) and convert it into Memo1. Catches nothing: a failed
/// request throws FetchError and leaves the boxes as they stood at that step.
void RunBalanceCommand(const PressBoxes& boxes, HttpClient& IdHTTP1, const ServiceHosts& hosts);

}  // namespace zentavir
