#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/updates/release.h"

namespace feature_updates {

using platform::updates::UpdatePhase;

// What the update views show. The variant order is part of the contract: views and logs go by index.
struct UpdateState {
    struct Disabled {
        friend bool operator==(const Disabled&, const Disabled&) = default;
    };
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Checking {
        friend bool operator==(const Checking&, const Checking&) = default;
    };
    struct UpToDate {
        friend bool operator==(const UpToDate&, const UpToDate&) = default;
    };
    struct Downloading {
        std::string version;
        std::optional<std::uint8_t> percent;  // empty while the size is unknown
        friend bool operator==(const Downloading&, const Downloading&) = default;
    };
    struct Installing {
        std::string version;
        friend bool operator==(const Installing&, const Installing&) = default;
    };
    struct Ready {
        std::string version;
        friend bool operator==(const Ready&, const Ready&) = default;
    };
    struct Manual {
        std::string version;
        friend bool operator==(const Manual&, const Manual&) = default;
    };
    struct Retrying {
        friend bool operator==(const Retrying&, const Retrying&) = default;
    };
    struct Failed {
        UpdatePhase phase = UpdatePhase::Check;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    using Value = std::variant<Disabled, Idle, Checking, UpToDate, Downloading, Installing, Ready, Manual,
                               Retrying, Failed>;
    Value value;

    template <typename V>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<V>(value);
    }
    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// What the update model tells the Shell: a quiet check found a release that is now downloaded or
// that can only be installed by hand, or a restart button was pressed.
struct UpdatesEvent {
    struct Ready {
        std::string version;
    };
    struct Manual {
        std::string version;
    };
    struct RestartRequested {};
    std::variant<Ready, Manual, RestartRequested> value;
};

}  // namespace feature_updates
