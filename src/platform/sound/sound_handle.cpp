/*
 * Starts the sound thread and ties its life to the handles that feed it. Handles share one link,
 * which holds the command queue, the thread and a flag for its end. Dropping the last handle
 * destroys the link, which closes the queue and waits for the thread to drain it. The thread owns
 * its own references to the queue, the flag and the output, so it can outlive the link if the wait
 * runs out.
 */
#include "platform/sound/sound_handle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "framework/thread_name.h"
#include "platform/log.h"
#include "platform/sound/sound_thread.h"

namespace platform::sound {
namespace {

constexpr std::string_view kHandleTarget = "platform::sound";
// How long dropping the last handle waits for the thread to finish what is queued.
constexpr auto kExitBound = std::chrono::seconds(2);

// Set by the thread as its last act, so the last handle can wait a bounded time for it.
struct Finished {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

}  // namespace

struct SoundHandle::Link {
    std::shared_ptr<CommandQueue> queue;
    std::thread thread;
    std::shared_ptr<Finished> finished;

    ~Link() {
        // A queue without a thread belongs to whoever reads it (tests); it stays open for them.
        if (!thread.joinable()) return;
        // Closing comes before the wait: without it the thread would block in receive once the
        // queue is empty, and the wait would run to its bound.
        queue->close();
        std::unique_lock lock(finished->mutex);
        if (finished->done.wait_for(lock, kExitBound, [&] { return finished->finished; })) {
            lock.unlock();
            // The flag is set as the thread's last act, so this join has next to nothing left to
            // wait for.
            thread.join();
        } else {
            lock.unlock();
            log::warn(kHandleTarget, "the sound thread did not end in time; leaving it");
            thread.detach();
        }
    }
};

SoundHandle SoundHandle::silent() {
    return SoundHandle(nullptr);
}

SoundHandle SoundHandle::over(std::shared_ptr<CommandQueue> queue) {
    // No thread is started and the finished flag stays null; the link's destructor returns before
    // it would touch either.
    auto link = std::make_shared<Link>();
    link->queue = std::move(queue);
    return SoundHandle(std::move(link));
}

void SoundHandle::play(std::string_view file) const {
    if (link_) link_->queue->send({SoundCommand::Play{std::string(file)}});
}

void SoundHandle::play_looped(std::string_view id, std::string_view file) const {
    if (link_) link_->queue->send({SoundCommand::PlayLoop{std::string(id), std::string(file)}});
}

SoundHandle start_sound_thread(std::shared_ptr<AudioOutput> output) {
    auto link = std::make_shared<SoundHandle::Link>();
    link->queue = std::make_shared<CommandQueue>();
    link->finished = std::make_shared<Finished>();
    try {
        link->thread =
            std::thread([queue = link->queue, finished = link->finished, output = std::move(output)] {
                framework::name_current_thread("tavix-sounds");
                {
                    // The inner scope destroys the state, and with it the players and the open
                    // output, before the flag is set. The last handle's wait therefore covers
                    // closing the output too.
                    SoundThread state(output);
                    while (auto command = queue->receive()) state.handle(*command);
                }
                std::lock_guard lock(finished->mutex);
                finished->finished = true;
                finished->done.notify_all();
            });
    } catch (const std::system_error& error) {
        log::warn(kHandleTarget, "could not start the sound thread; the app stays silent",
                  {{"error", error.what()}});
        return SoundHandle::silent();
    }
    return SoundHandle(std::move(link));
}

}  // namespace platform::sound
