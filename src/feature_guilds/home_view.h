#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractItemModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "core_guilds/guilds.h"
#include "core_guilds/intent.h"
#include "core_guilds/source.h"
#include "framework/entity.h"
#include "framework/executor.h"
#include "framework/subscription.h"

namespace ui_kit {
class KeyedListModel;
}

namespace feature_guilds {

// What the person does on the Home page besides intents.
enum class HomeEvent : std::uint8_t {
    OpenNavigation = 0,
    Transmit = 1,  // "Stream now"
    RetryServers = 2,
    SignIn = 3,
    ReopenSignIn = 4,  // open the browser again
    CancelSignIn = 5,
};

// What Home shows about the account, as the Shell maps it.
enum class HomeAccess : std::uint8_t {
    Ready = 0,
    Waiting = 1,  // signed in, the new source's servers not read yet: both sections, empty
    SignIn = 2,   // signed out
    SigningIn = 3,
    SignInFailed = 4,
    Connecting = 5,  // the login is being restored
    AccountUnreachable = 6,
};

// The "For you" list: nothing accepted yet, the last accepted list, or the last accepted call failed.
struct ForYouLoading {
    bool operator==(const ForYouLoading&) const = default;
};
struct ForYouLoaded {
    std::shared_ptr<const std::vector<core_guilds::ThreadActivity>> items;
};
struct ForYouFailed {
    bool operator==(const ForYouFailed&) const = default;
};
using ForYouState = std::variant<ForYouLoading, ForYouLoaded, ForYouFailed>;

// The Home page: the rooms with people across the servers and the "For you" list, or the sign-in
// states. Reads `Guilds`, loads "For you" in the background; requests leave as HomeEvent or Intent.
class HomeView final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool showAccess READ show_access NOTIFY changed)
    Q_PROPERTY(QString accessStatus READ access_status NOTIFY changed)
    Q_PROPERTY(QString signInLabel READ sign_in_label NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signing_in NOTIFY changed)
    // "none", "servers-failed", "rooms" or "nobody".
    Q_PROPERTY(QString roomsBody READ rooms_body NOTIFY changed)
    // "none", "failed", "rows" or "all-read".
    Q_PROPERTY(QString forYouBody READ for_you_body NOTIFY changed)
    Q_PROPERTY(bool streamEnabled READ stream_enabled NOTIFY changed)
    Q_PROPERTY(QColor liveBorder READ live_border NOTIFY changed)
    Q_PROPERTY(QColor liveBorderHovered READ live_border_hovered NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rooms READ rooms CONSTANT)
    Q_PROPERTY(QAbstractItemModel* activities READ activities CONSTANT)
public:
    // Loads on a background thread of its own.
    HomeView(framework::Handle<core_guilds::Guilds> guilds,
             std::shared_ptr<core_guilds::MessageSource> source, QObject* parent);
    HomeView(framework::Handle<core_guilds::Guilds> guilds,
             std::shared_ptr<core_guilds::MessageSource> source,
             std::shared_ptr<framework::Executor> background, QObject* parent);

    // Only on a change, without a redraw: becoming visible reloads, becoming hidden makes a load in flight
    // stale.
    void set_visible(bool visible);
    // A new read of "For you"; the previous one's result is then ignored.
    void reload();
    void set_narrow(bool narrow);
    void set_servers_failed(bool failed);
    void set_access(HomeAccess access);

    Q_INVOKABLE void open_navigation();
    Q_INVOKABLE void stream_now();
    Q_INVOKABLE void retry_servers();
    Q_INVOKABLE void sign_in();
    Q_INVOKABLE void reopen_browser();
    Q_INVOKABLE void cancel_sign_in();
    Q_INVOKABLE void retry_for_you();
    Q_INVOKABLE void join_room(const QString& server_id, const QString& room_id);
    Q_INVOKABLE void open_activity(const QString& row_key);
    // The width of every cell of the rooms grid (see home_cell_width).
    Q_INVOKABLE qreal cellWidth(qreal available, qreal basis, qreal gap) const;

    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] bool servers_failed() const { return servers_failed_; }
    [[nodiscard]] HomeAccess access() const { return access_; }
    [[nodiscard]] std::uint64_t load_generation() const { return load_generation_; }
    [[nodiscard]] const ForYouState& for_you() const { return for_you_; }

    [[nodiscard]] bool show_access() const;
    [[nodiscard]] QString access_status() const;
    [[nodiscard]] QString sign_in_label() const;
    [[nodiscard]] bool signing_in() const { return access_ == HomeAccess::SigningIn; }
    [[nodiscard]] QString rooms_body() const;
    [[nodiscard]] QString for_you_body() const;
    [[nodiscard]] bool stream_enabled() const;
    [[nodiscard]] QColor live_border() const;
    [[nodiscard]] QColor live_border_hovered() const;
    [[nodiscard]] ui_kit::KeyedListModel* room_cards() const { return rooms_; }
    [[nodiscard]] ui_kit::KeyedListModel* activity_rows() const { return activities_; }
    [[nodiscard]] QAbstractItemModel* rooms() const;
    [[nodiscard]] QAbstractItemModel* activities() const;

private:
    void start_load();
    void finish_load(std::uint64_t number,
                     core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> result);
    void redraw();
    void refresh_rows();
    void send(HomeEvent event);

    framework::Handle<core_guilds::Guilds> guilds_;
    std::shared_ptr<core_guilds::MessageSource> source_;
    std::shared_ptr<framework::Executor> background_;
    framework::Subscriptions subscriptions_;
    ui_kit::KeyedListModel* rooms_;
    ui_kit::KeyedListModel* activities_;
    std::vector<std::pair<QString, core_guilds::Intent>> row_intents_;  // by row key, for clicks
    ForYouState for_you_ = ForYouLoading{};
    bool visible_ = false;
    bool narrow_ = false;
    bool servers_failed_ = false;
    HomeAccess access_ = HomeAccess::Ready;
    std::uint64_t load_generation_ = 0;
    bool load_in_flight_ = false;
    bool reload_wanted_ = false;  // asked for while a load was in flight
};

}  // namespace feature_guilds
