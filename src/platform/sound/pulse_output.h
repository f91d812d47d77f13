#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/sound/audio_output.h"

namespace platform::sound {

inline constexpr const char* kPulseSimpleLibrary = "libpulse-simple.so.0";

struct PulseFunctions;

// The sound server's default sink through its simple API. Each open connects anew, so a server that
// starts later is found by the next open. A writer thread mixes 10 ms at a time and sleeps while
// nothing plays; its first failed write reports the error once and ends the writing.
// The client library is loaded at the first open, not at start; without it every open fails.
class PulseOutput final : public AudioOutput {
public:
    explicit PulseOutput(std::string application_name = "Tavix", std::string library = kPulseSimpleLibrary);
    ~PulseOutput() override;
    base::Result<std::unique_ptr<OpenOutput>> open(OutputErrorCallback on_error) override;

private:
    std::string application_name_;
    std::string library_;
    std::once_flag loaded_;
    base::Result<std::shared_ptr<const PulseFunctions>> functions_;
};

}  // namespace platform::sound
