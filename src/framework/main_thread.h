#pragma once

#include <functional>

namespace framework {

using Job = std::move_only_function<void()>;

// Runs `job` on the main thread, inside an update, after the jobs posted
// before it. Safe from any thread; dropped quietly once the application is gone.
void post_to_main(Job job);

// For tests: runs posted main-thread jobs (and the Qt events they cause)
// until none is left. Returns false when `max_rounds` passed without getting
// there, so a test that never settles fails instead of hanging.
bool run_until_idle(int max_rounds = 10000);

// How many posted main-thread jobs have not run yet.
int pending_main_jobs();

}  // namespace framework
