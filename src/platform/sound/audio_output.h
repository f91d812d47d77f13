#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "platform/sound/mixer.h"

namespace platform::sound {

// An output stream that is open: what is attached to its mixer is heard. Dropping it closes the stream.
class OpenOutput {
public:
    virtual ~OpenOutput() = default;
    virtual Mixer& mixer() = 0;
};

// Called, from the output's own thread, when an open output fails; with the error's text.
using OutputErrorCallback = std::function<void(const std::string& error)>;

// Where sound goes: the system's default output, or a stand-in in tests.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual base::Result<std::unique_ptr<OpenOutput>> open(OutputErrorCallback on_error) = 0;
};

}  // namespace platform::sound
