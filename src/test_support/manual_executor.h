#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>

#include "framework/executor.h"

namespace test_support {

// Keeps posted jobs until the test runs them.
class ManualExecutor final : public framework::Executor {
public:
    void post(framework::Job job) override { jobs_.push_back(std::move(job)); }
    // Runs the oldest job; false when there was none.
    bool run_one();
    // Runs jobs, including ones posted meanwhile, until none is left.
    void run_all();
    [[nodiscard]] std::size_t pending() const { return jobs_.size(); }

private:
    std::deque<framework::Job> jobs_;
};

// Runs the executors' jobs and the main-thread results they post, round after round, until none of
// them has anything left; false when they never settle (jobs that keep posting more).
bool settle(std::initializer_list<ManualExecutor*> executors);

}  // namespace test_support
