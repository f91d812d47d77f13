/*
 * Runs posted jobs on a fixed set of threads that share one queue, guarded by `mutex_` and
 * signalled through `wake_`.
 */
#include "framework/executor.h"

#include "framework/thread_name.h"

namespace framework {

ThreadPool::ThreadPool(std::string name, int threads) {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        // Two threads named "io" become "io-1" and "io-2"; a single one stays "io".
        const std::string thread_name = threads == 1 ? name : name + "-" + std::to_string(i + 1);
        threads_.emplace_back([this, thread_name] {
            name_current_thread(thread_name);
            run_worker();
        });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Waits for jobs already running, so a blocking job delays destruction.
    for (auto& thread : threads_) thread.join();
}

void ThreadPool::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ThreadPool::run_worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock, so other threads can post and take jobs meanwhile.
        job();
    }
}

}  // namespace framework
