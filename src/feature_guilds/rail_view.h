#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QString>
#include <variant>

#include "core_guilds/guilds.h"
#include "core_guilds/intent.h"
#include "feature_guilds/rail_selection.h"
#include "feature_guilds/server_activity.h"
#include "framework/entity.h"
#include "framework/subscription.h"

namespace ui_kit {
class KeyedListModel;
}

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
    bool operator==(const RailEvent&) const = default;
};

// The narrow column of servers at the window's left edge. Reads `Guilds`,
// never changes it; what the person does leaves as a RailEvent.
class RailView final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool showExtras READ show_extras NOTIFY changed)
    Q_PROPERTY(bool showAddAndSearch READ show_add_and_search NOTIFY changed)
    Q_PROPERTY(bool homeSelected READ home_selected NOTIFY changed)
    Q_PROPERTY(QString accountText READ account_text NOTIFY changed)
    Q_PROPERTY(QString addLabel READ add_label NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* servers READ servers CONSTANT)
public:
    RailView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent);

    // Each redraws only on a real change.
    void set_selection(RailSelection selection);
    void set_narrow(bool narrow);

    Q_INVOKABLE void open_home();
    Q_INVOKABLE void open_server(const QString& server_id);
    Q_INVOKABLE void open_settings();
    Q_INVOKABLE void open_search();

    [[nodiscard]] const RailSelection& selection() const { return selection_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] const ActivityMap& activity() const { return activity_; }
    // False only for a signed-in person without servers.
    [[nodiscard]] bool show_extras() const;
    [[nodiscard]] bool show_add_and_search() const { return show_extras() && !narrow_; }
    [[nodiscard]] bool home_selected() const { return selection_.kind == RailSelection::Kind::Home; }
    // The signed-in person's name, else "You".
    [[nodiscard]] QString account_text() const;
    // "Create a server or join with an invite · Coming soon".
    [[nodiscard]] QString add_label() const;
    [[nodiscard]] ui_kit::KeyedListModel* server_rows() const { return servers_; }
    [[nodiscard]] QAbstractItemModel* servers() const;

private:
    void on_guilds_changed();
    void refresh_rows();

    framework::Handle<core_guilds::Guilds> guilds_;
    framework::Subscriptions subscriptions_;
    ui_kit::KeyedListModel* servers_;
    RailSelection selection_ = RailSelection::none();
    ActivityMap activity_;
    bool narrow_ = false;
};

}  // namespace feature_guilds
