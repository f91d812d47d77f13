/*
 * Plays interface sounds through PulseAudio's simple API, calling the client library through
 * function pointers looked up at run time. Opening loads that table once, connects to the server
 * and hands the connection to a stream object, which owns it and runs one writer thread. That
 * thread waits until the mixer has sound, mixes a chunk and writes it, and the blocking write sets
 * the pace. The error callback runs on the writer thread, not on the thread that opened the
 * output.
 */
#include "platform/sound/pulse_output.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <thread>

#include "framework/thread_name.h"
#include "platform/shared_library.h"

namespace platform::sound {

struct PulseFunctions {
    decltype(&::pa_simple_new) pa_simple_new = nullptr;
    decltype(&::pa_simple_write) pa_simple_write = nullptr;
    decltype(&::pa_simple_free) pa_simple_free = nullptr;
    decltype(&::pa_strerror) pa_strerror = nullptr;
};

namespace {

base::Result<std::shared_ptr<const PulseFunctions>> load_pulse(const std::string& file_name) {
    auto library = SharedLibrary::open(file_name);
    if (!library) return std::unexpected(library.error());
    auto functions = std::make_shared<PulseFunctions>();
    library->find(functions->pa_simple_new, "pa_simple_new");
    library->find(functions->pa_simple_write, "pa_simple_write");
    library->find(functions->pa_simple_free, "pa_simple_free");
    library->find(functions->pa_strerror, "pa_strerror");
    // One check after the four lookups covers them together, so a failed lookup becomes an error
    // instead of a partly filled table.
    if (auto found = library->found_all(); !found) return std::unexpected(found.error());
    return functions;
}

constexpr std::size_t kChunkFrames = kSampleRate / 100;
// About 20 ms queued at the server: short enough for interface sounds, long enough not to starve.
constexpr std::uint32_t kTargetBytes = kSampleRate / 50 * kOutputChannels * 2;

class PulseStream final : public OpenOutput {
public:
    PulseStream(std::shared_ptr<const PulseFunctions> pulse, pa_simple* stream, OutputErrorCallback on_error)
        : pulse_(std::move(pulse)), stream_(stream), on_error_(std::move(on_error)) {
        writer_ = std::jthread([this](std::stop_token stop) { write_loop(stop); });
    }
    ~PulseStream() override {
        // The writer may be inside a write on this connection, so it must end before the
        // connection is freed. A stop is seen only between chunks, so the join can wait for a
        // write in progress.
        writer_.request_stop();
        if (writer_.joinable()) writer_.join();
        pulse_->pa_simple_free(stream_);
    }
    Mixer& mixer() override { return mixer_; }

private:
    void write_loop(std::stop_token stop) {
        framework::name_current_thread("tavix-sound-out");
        std::array<std::int16_t, kChunkFrames * kOutputChannels> chunk{};
        while (mixer_.wait_for_sound(stop)) {
            mixer_.mix(chunk);
            int error = 0;
            if (pulse_->pa_simple_write(stream_, chunk.data(), sizeof chunk, &error) < 0) {
                // One failure is one report: the stream is of no use from here on.
                if (on_error_) on_error_(pulse_->pa_strerror(error));
                return;
            }
        }
    }

    std::shared_ptr<const PulseFunctions> pulse_;
    pa_simple* stream_;
    OutputErrorCallback on_error_;
    Mixer mixer_;
    std::jthread writer_;
};

}  // namespace

PulseOutput::PulseOutput(std::string application_name, std::string library)
    : application_name_(std::move(application_name)), library_(std::move(library)) {}

PulseOutput::~PulseOutput() = default;

base::Result<std::unique_ptr<OpenOutput>> PulseOutput::open(OutputErrorCallback on_error) {
    // A failed load is kept as well: later opens return the same error without trying the library
    // again.
    std::call_once(loaded_, [this] { functions_ = load_pulse(library_); });
    if (!functions_) return std::unexpected(functions_.error());
    const std::shared_ptr<const PulseFunctions>& pulse = *functions_;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kSampleRate;
    spec.channels = kOutputChannels;
    pa_buffer_attr attr{};
    // All bits set asks the server for its own default; only the target length is chosen here.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz and two channels this is 48000 / 50 * 2 * 2 = 3840 bytes, the size of two chunks
    // of the writer.
    attr.tlength = kTargetBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pulse->pa_simple_new(nullptr, application_name_.c_str(), PA_STREAM_PLAYBACK, nullptr,
                                             "interface sounds", &spec, nullptr, &attr, &error);
    if (stream == nullptr) return std::unexpected(base::Error(pulse->pa_strerror(error)));
    // The stream takes over the connection and shares the function table, so it can still call the
    // library after this output is gone.
    return std::make_unique<PulseStream>(pulse, stream, std::move(on_error));
}

}  // namespace platform::sound
