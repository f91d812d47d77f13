/*
 * Runs queued jobs on the calling thread, and settles several executors together with the
 * main-thread queue.
 */
#include "test_support/manual_executor.h"

#include <algorithm>

#include "framework/main_thread.h"

namespace test_support {

bool ManualExecutor::run_one() {
    if (jobs_.empty()) return false;
    // Taken off the queue before running, since the job may post to this same executor.
    framework::Job job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
    return true;
}

void ManualExecutor::run_all() {
    while (run_one()) {
    }
}

bool settle(std::initializer_list<ManualExecutor*> executors) {
    for (int round = 0; round < 100; ++round) {
        for (ManualExecutor* executor : executors) executor->run_all();
        if (!framework::run_until_idle()) return false;
        // Checked after the main-thread jobs, which may have posted more work.
        const bool idle =
            std::ranges::all_of(executors, [](const ManualExecutor* e) { return e->pending() == 0; });
        if (idle && framework::pending_main_jobs() == 0) return true;
    }
    return false;
}

}  // namespace test_support
