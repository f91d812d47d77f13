/*
 * Stands in for a sound device: pull mixes the current stream's frames on the caller's thread and
 * records them, while state and wait_until report on opens and players. One mutex guards the
 * output's fields, and the mixer's own lock is taken inside it, so mixer callbacks have to arrive
 * with the mixer's lock free.
 */
#include "platform/sound/null_output.h"

namespace platform::sound {

class NullOutput::Stream final : public OpenOutput {
public:
    // The mixer's callback holds the owner weakly, as a player can keep that callback alive after
    // the stream is gone.
    Stream(std::shared_ptr<NullOutput> owner, OutputErrorCallback on_error)
        : owner_(std::move(owner)), on_error_(std::move(on_error)), mixer_([weak = std::weak_ptr(owner_)] {
              if (auto owner = weak.lock()) owner->changed();
          }) {}
    ~Stream() override {
        {
            std::lock_guard lock(owner_->mutex_);
            // A later open may have replaced this stream; then the newer one stays current.
            if (owner_->current_ == this) owner_->current_ = nullptr;
        }
        owner_->changed();
    }
    Mixer& mixer() override { return mixer_; }
    const OutputErrorCallback& on_error() const { return on_error_; }

private:
    std::shared_ptr<NullOutput> owner_;
    OutputErrorCallback on_error_;
    Mixer mixer_;
};

base::Result<std::unique_ptr<OpenOutput>> NullOutput::open(OutputErrorCallback on_error) {
    std::unique_ptr<Stream> stream;
    {
        std::lock_guard lock(mutex_);
        if (refusal_) {
            ++refused_;
            changed_.notify_all();
            return std::unexpected(base::Error(*refusal_));
        }
        stream = std::make_unique<Stream>(shared_from_this(), std::move(on_error));
        current_ = stream.get();
        ++opens_;
    }
    // Needs mutex_ released, since changed locks it.
    changed();
    return stream;
}

void NullOutput::refuse_opens(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    refusal_ = std::move(error);
}

void NullOutput::fail(const std::string& error) {
    OutputErrorCallback callback;
    {
        std::lock_guard lock(mutex_);
        // Copied so it runs unlocked: the callback may drop the stream, whose destructor takes
        // mutex_.
        if (current_ != nullptr) callback = current_->on_error();
    }
    if (callback) callback(error);
}

std::vector<std::int16_t> NullOutput::pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * kOutputChannels, 0);
    std::lock_guard lock(mutex_);
    if (current_ != nullptr) current_->mixer().mix(out);
    recorded_.insert(recorded_.end(), out.begin(), out.end());
    return out;
}

NullOutput::State NullOutput::state_locked() const {
    State s;
    s.opens = opens_;
    s.refused = refused_;
    s.open = current_ != nullptr;
    if (current_ != nullptr) {
        s.attached = current_->mixer().attached();
        s.sounding = current_->mixer().sounding();
    }
    return s;
}

NullOutput::State NullOutput::state() const {
    std::lock_guard lock(mutex_);
    return state_locked();
}

bool NullOutput::wait_until(const std::function<bool(const State&)>& ready, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // `ready` runs with mutex_ held, so it must not call back into this output.
    return changed_.wait_for(lock, limit, [&] { return ready(state_locked()); });
}

std::vector<std::int16_t> NullOutput::recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

void NullOutput::changed() {
    {
        // Player counts change outside mutex_. Passing through it keeps the notification from
        // falling between a waiter's check and its sleep, where it would be lost.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

}  // namespace platform::sound
