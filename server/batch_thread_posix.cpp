#include <pthread.h>
#include <sched.h>

#include "server/batch_thread.h"

namespace zentavir::balancer {

void MakeThisABatchThread() {
    // A batch thread keeps its full share of the processor, but a thread that wakes up to
    // answer a request does not wait behind it. (A lower niceness would also starve searches
    // behind every other process of the machine.)
    const sched_param no_priority{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &no_priority);
}

}  // namespace zentavir::balancer
