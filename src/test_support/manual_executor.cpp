#include "test_support/manual_executor.h"

namespace test_support {

bool ManualExecutor::run_one() {
    if (jobs_.empty()) return false;
    framework::Job job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
    return true;
}

void ManualExecutor::run_all() {
    while (run_one()) {
    }
}

}  // namespace test_support
