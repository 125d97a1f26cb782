#include <windows.h>

#include "server/batch_thread.h"

namespace zentavir::balancer {

void MakeThisABatchThread() {
    // Windows has no batch policy; one step below normal lets a thread that wakes to answer a
    // request run first, and still gives searches every processor nothing else wants.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace zentavir::balancer
