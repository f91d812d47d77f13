#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "framework/entity.h"
#include "framework/main_thread.h"

namespace framework {

// Somewhere to run blocking work off the main thread.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void post(Job job) = 0;
};

// A fixed number of named threads taking jobs in order. A fixed size (not the
// core count) so a 2-core machine still has room for several blocking calls.
// Destroying the pool drops the jobs not yet started and joins the threads.
class ThreadPool : public Executor {
public:
    ThreadPool(std::string name, int threads);
    ~ThreadPool() override;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(Job job) override;

private:
    void run_worker();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// One thread, so jobs that change state run one after another in post order.
class SequentialLane final : public ThreadPool {
public:
    explicit SequentialLane(std::string name) : ThreadPool(std::move(name), 1) {}
};

// Runs `work` on `executor` and hands its result to `then(entity, result)` on
// the main thread inside an update. When the entity is gone by then, the
// result is dropped quietly.
template <typename T, typename Work, typename Then>
void spawn(Executor& executor, Handle<T> target, Work work, Then then) {
    executor.post([target, work = std::move(work), then = std::move(then)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            post_to_main([target, then = std::move(then)]() mutable {
                if (T* entity = target.data()) then(*entity);
            });
        } else {
            auto result = work();
            post_to_main([target, result = std::move(result), then = std::move(then)]() mutable {
                if (T* entity = target.data()) then(*entity, std::move(result));
            });
        }
    });
}

}  // namespace framework
