#pragma once

namespace zentavir::balancer {

/// Makes the calling thread one whose long work gives way to threads that wake to answer a
/// request: a batch thread on Linux (SCHED_BATCH), a thread of lower priority on Windows.
/// Where the system refuses, nothing changes.
void MakeThisABatchThread();

}  // namespace zentavir::balancer
