#pragma once

#include <memory>
#include <string>

#include "platform/sound/audio_output.h"

namespace platform::sound {

// The sound server's default sink through its simple API. Each open connects anew, so a server that
// starts later is found by the next open. A writer thread mixes 10 ms at a time and sleeps while
// nothing plays; its first failed write reports the error once and ends the writing.
class PulseOutput final : public AudioOutput {
public:
    explicit PulseOutput(std::string application_name = "Tavix");
    base::Result<std::unique_ptr<OpenOutput>> open(OutputErrorCallback on_error) override;

private:
    std::string application_name_;
};

}  // namespace platform::sound
