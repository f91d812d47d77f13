/*
 * Carries out sound commands on one thread: it finds a file in the embedded store, reads it as
 * WAV, makes sure an output is open and gives the samples to that output's mixer. The players it
 * gets back are kept here, because dropping one stops its sound. A failing output only raises a
 * shared flag from its own thread; the next sound that can be played sees it, drops the old
 * players and reopens.
 */
#include "platform/sound/sound_thread.h"

#include "platform/log.h"
#include "platform/sound/embedded_store.h"
#include "platform/sound/wav.h"

namespace platform::sound {
namespace {

constexpr std::string_view kThreadTarget = "platform::sound";

}  // namespace

SoundThread::SoundThread(std::shared_ptr<AudioOutput> output) : device_(std::move(output)) {}

void SoundThread::handle(const SoundCommand& command) {
    struct Visitor {
        SoundThread& t;
        void operator()(const SoundCommand::Play& play) const {
            // Players of one-shots that have ended stay in the list until the next play command
            // clears them out here.
            std::erase_if(t.playing_, [](const Player& p) { return !p.has_sound(); });
            if (auto player = t.start_sound(play.file, false)) t.playing_.push_back(std::move(*player));
        }
        void operator()(const SoundCommand::PlayLoop& loop) const {
            // The old loop goes first, so it stops even when the new file cannot be played.
            t.loops_.erase(loop.id);
            if (auto player = t.start_sound(loop.file, true))
                t.loops_.insert_or_assign(loop.id, std::move(*player));
        }
        void operator()(const SoundCommand::Stop& stop) const { t.loops_.erase(stop.id); }
        void operator()(const SoundCommand::StopAll&) const { t.stop_all(); }
    };
    std::visit(Visitor{*this}, command.value);
}

void SoundThread::stop_all() {
    loops_.clear();
    playing_.clear();
}

std::optional<Player> SoundThread::start_sound(const std::string& file, bool looping) {
    // A file that failed once is not read again, so it is logged once. This check comes before the
    // output is touched, so such a file never opens one.
    if (unplayable_.contains(file)) return std::nullopt;
    base::Result<WavAudio> audio = std::unexpected(base::Error("not in the pack"));
    if (const auto bytes = asset(file)) audio = read_wav(*bytes);
    if (!audio) {
        log::warn(kThreadTarget, "a sound of the pack does not play",
                  {{"file", file}, {"error", audio.error()}});
        unplayable_.insert(file);
        return std::nullopt;
    }
    // The exchange reads and clears the flag in one step. The players belong to the failed
    // output's mixer, so they are dropped before the output is.
    if (output_failed_->exchange(false)) {
        stop_all();
        output_.reset();
    }
    if (!output_) {
        // The callback holds the flag by shared pointer and nothing of this object, as it may run
        // on the output's thread.
        auto opened = device_->open([failed = output_failed_](const std::string& error) {
            log::warn(kThreadTarget, "the sound output failed; reopening on the next sound",
                      {{"error", error}});
            failed->store(true);
        });
        if (!opened) {
            // Repeated failures to open are logged once; a successful open clears the mark, so a
            // later outage is logged again.
            if (!output_warned_) {
                log::warn(kThreadTarget, "no sound output; staying silent until one opens",
                          {{"error", opened.error()}});
                output_warned_ = true;
            }
            return std::nullopt;
        }
        output_ = std::move(*opened);
        output_warned_ = false;
    }
    VoiceSource source{audio->channels, audio->samples, {}, looping};
    if (looping) {
        // A loop repeats from memory; a one-shot reads where the file lies.
        source.owned.assign(audio->samples.begin(), audio->samples.end());
    }
    return output_->mixer().play(std::move(source));
}

}  // namespace platform::sound
