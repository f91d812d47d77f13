/*
 * Builds small Guilds snapshots from short ids and gives view tests a fixture that feeds them to
 * one Guilds entity. The builders nest: rooms and channels go into servers, and servers into a
 * snapshot, which show() applies inside an update before letting the main thread finish its work.
 * Translations, theme and tokens are installed before the entity is created; the theme and tokens
 * are cleared after it is gone.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QString>
#include <memory>

#include "core_guilds/guilds.h"
#include "framework/globals.h"
#include "framework/main_thread.h"
#include "framework/update.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/keyed_list_model.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace feature_guilds::testing {

using core_guilds::Channel;
using core_guilds::Person;
using core_guilds::Room;
using core_guilds::RoomMember;
using core_guilds::Server;
using core_guilds::Snapshot;

class LightAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// Takes live before microphone, the reverse of the order in RoomMember, so member("bruno", true)
// is a live person with the microphone on.
inline RoomMember member(const char* person, bool live = false, bool microphone = true) {
    return {core_guilds::PersonId(person), microphone, live};
}

inline Room room(const char* id, std::vector<RoomMember> people = {}) {
    Room out(id, id);
    out.people = std::move(people);
    return out;
}

// The name doubles as the id: channel("general") is later addressed as ChannelId("general").
inline Channel channel(const char* name, std::uint32_t unread = 0, std::uint32_t mentions = 0) {
    Channel out(name, "");
    out.unread = unread;
    out.mentions = mentions;
    return out;
}

inline Server server(const char* id, const char* name, std::vector<Room> rooms = {},
                     std::vector<Channel> channels = {}) {
    Server out(id, name, "XY");
    out.rooms = std::move(rooms);
    out.channels = std::move(channels);
    return out;
}

// Ana is the signed-in person; Bruno Souza and Carla are others.
inline Snapshot people(std::vector<Server> servers = {}, bool signed_in = true) {
    Snapshot snapshot;
    snapshot.people = {Person("ana", "Ana Lima"), Person("bruno", "Bruno Souza"), Person("carla", "Carla")};
    snapshot.servers = std::move(servers);
    // Signed out leaves me unset, while Ana stays in the list of people.
    if (signed_in) snapshot.me = core_guilds::PersonId("ana");
    return snapshot;
}

// The catalogs, the kit and the design tokens installed, and one Guilds entity.
class GuildsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
        // A failure here ends SetUp before guilds is created; GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        guilds = std::make_unique<core_guilds::Guilds>();
    }
    void TearDown() override {
        // The entity goes first, then queued work runs while the theme and tokens are still
        // installed.
        guilds.reset();
        framework::run_until_idle();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    void show(Snapshot snapshot) {
        framework::update([&] { guilds->apply(core_guilds::SourceEvent::Snapshot{std::move(snapshot)}); });
        // A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_TRUE(framework::run_until_idle());
    }
    void speak(core_i18n::Language language) {
        framework::update([&] { ui_kit::i18n::translations().set_language(language); });
        ASSERT_TRUE(framework::run_until_idle());
    }
    template <typename Body>
    void in_update(Body body) {
        framework::update(body);
        ASSERT_TRUE(framework::run_until_idle());
    }

    std::unique_ptr<core_guilds::Guilds> guilds;
};

// The value of `role` for the row with `key`; invalid when there is no such row.
inline QVariant role_of(const ui_kit::KeyedListModel& model, const QString& key, const QByteArray& role) {
    for (int i = 0; i < model.count(); ++i) {
        if (model.rows()[static_cast<std::size_t>(i)].key == key) return model.value(i, role);
    }
    // An invalid QVariant reads as an empty string, false or 0, so a check for one of those does
    // not prove that the row exists.
    return {};
}

}  // namespace feature_guilds::testing
