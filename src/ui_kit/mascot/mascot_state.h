#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace ui_kit::mascot {

// The twelve states the mascot shows. A value type over one byte that converts to its enumerator, so it
// switches and compares like an enum.
class MascotState {
public:
    enum Value : std::uint8_t {
        Neutral,
        Sleepy,
        Asleep,
        Listening,
        Muted,
        Live,
        Reconnecting,
        Countdown,
        Joy,
        Mention,
        LookHere,
        PoweringDown,
    };
    static constexpr std::size_t kCount = 12;

    constexpr MascotState(Value value = Neutral) : value_(value) {}  // NOLINT(google-explicit-constructor)
    constexpr operator Value() const { return value_; }              // NOLINT(google-explicit-constructor)
    [[nodiscard]] constexpr std::size_t index() const { return value_; }

    // The state's name in the design files: "neutro", "sono", …, "espia-seta", "desligando".
    [[nodiscard]] std::string_view name() const;
    // Its label's catalog key, "mascot.state.neutral" and so on.
    [[nodiscard]] std::string_view catalog_key() const;
    // The state a name stands for, byte for byte; any other name is neutral, warned about once per name.
    static MascotState from_name(std::string_view name);

private:
    Value value_;
};

std::ostream& operator<<(std::ostream& out, MascotState state);

}  // namespace ui_kit::mascot
