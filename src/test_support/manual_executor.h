#pragma once

#include <cstddef>
#include <deque>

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

}  // namespace test_support
