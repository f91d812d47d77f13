#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace core_guilds {

enum class MicrophoneError : std::uint8_t { NotAllowed = 0, DeviceFailed = 1 };

// "not allowed in this room", "the device failed".
std::string_view display(MicrophoneError error);

// The error of every fallible guild-source operation: a kind and, for most
// kinds, a text that follows the kind's fixed prefix when displayed.
class SourceError {
public:
    enum class Kind : std::uint8_t {
        Unsupported = 0,
        Unreachable = 1,
        NotFound = 2,
        NotSignedIn = 3,
        Refused = 4,
        TooSoon = 5,
        Outdated = 6,
        Microphone = 7,
    };

    // `what` names the missing capability.
    static SourceError unsupported(std::string what);
    static SourceError unreachable(std::string text);
    // `what` names what was looked for: "room r of server s".
    static SourceError not_found(std::string what);
    static SourceError not_signed_in();
    static SourceError refused(std::string text);
    static SourceError too_soon(std::string text);
    static SourceError outdated(std::string text);
    static SourceError microphone(MicrophoneError error);

    [[nodiscard]] Kind kind() const { return kind_; }
    // The payload text; empty for NotSignedIn and Microphone.
    [[nodiscard]] const std::string& text() const { return text_; }
    // Meaningful for Microphone only.
    [[nodiscard]] MicrophoneError microphone_error() const { return microphone_; }

    // The lower-case sentence for the log: "not found: room r of server s".
    [[nodiscard]] std::string display() const;

    bool operator==(const SourceError&) const = default;

private:
    SourceError(Kind kind, std::string text, MicrophoneError microphone = MicrophoneError::NotAllowed)
        : kind_(kind), text_(std::move(text)), microphone_(microphone) {}

    Kind kind_;
    std::string text_;
    MicrophoneError microphone_;
};

std::ostream& operator<<(std::ostream& out, const SourceError& error);

}  // namespace core_guilds
