#pragma once

#include <variant>

#include "core_guilds/guilds.h"
#include "core_guilds/intent.h"
#include "feature_guilds/rail_selection.h"
#include "framework/entity.h"

namespace feature_guilds {

// What the person does on the rail: an intent (tags 0 to 9), the settings button (10) or search (11).
struct RailEvent {
    struct OpenSettings {
        bool operator==(const OpenSettings&) const = default;
    };
    struct Search {
        bool operator==(const Search&) const = default;
    };
    std::variant<core_guilds::Intent, OpenSettings, Search> value;

    [[nodiscard]] std::uint8_t tag() const {
        if (const auto* intent = std::get_if<core_guilds::Intent>(&value)) return intent->tag();
        return std::holds_alternative<OpenSettings>(value) ? 10 : 11;
    }
};

// The narrow column of servers at the window's left edge. Reads `Guilds`,
// never changes it; what the person does leaves as a RailEvent.
class RailView final : public framework::Entity {
    Q_OBJECT
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
public:
    RailView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent);

    // Each redraws only on a real change.
    void set_selection(RailSelection selection);
    void set_narrow(bool narrow);

    [[nodiscard]] const RailSelection& selection() const { return selection_; }
    [[nodiscard]] bool narrow() const { return narrow_; }

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    RailSelection selection_ = RailSelection::none();
    bool narrow_ = false;
};

}  // namespace feature_guilds
