/*
 * Holds the state that palette rows are built from and the helpers that change it. Each helper
 * that changes state does so inside framework::update and then runs the main thread until idle, so
 * a test reads the settled result on its next line. The ids are fixed: join always names server s1
 * and room r1, the ones one_server makes, so that snapshot is applied first.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "app/palette/palette_items.h"
#include "framework/main_thread.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace app::palette::testing {

// Guilds and a stream over the demo backend on fake time, with English texts.
class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override { ui_kit::i18n::install(core_i18n::Language::EnUs); }
    // Runs what is still queued while the members it may refer to are alive; the fixture is
    // destroyed only after this.
    void TearDown() override { framework::run_until_idle(); }

    // One server "One" with a room of `people` and a channel with `unread` messages.
    static core_guilds::Snapshot one_server(std::size_t people = 0, std::uint32_t unread = 0) {
        core_guilds::Snapshot snapshot;
        core_guilds::Server server("s1", "One", "O");
        core_guilds::Room room("r1", "Lounge");
        // Ids run "0", "1" and so on, so no person repeats. The room is filled before it is copied
        // into the server.
        for (std::size_t i = 0; i < people; ++i)
            room.people.push_back({core_guilds::PersonId(std::to_string(i))});
        server.rooms = {room};
        core_guilds::Channel channel("general", "");
        channel.unread = unread;
        server.channels = {channel};
        snapshot.servers = {server};
        return snapshot;
    }

    void set_snapshot(core_guilds::Snapshot snapshot) {
        framework::update([&] {
            guilds.apply(core_guilds::SourceEvent{core_guilds::SourceEvent::Snapshot{std::move(snapshot)}});
        });
        framework::run_until_idle();
    }
    void join(bool microphone) {
        framework::update([&] {
            guilds.set_room(
                core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1"), microphone});
        });
        framework::run_until_idle();
    }

    // The stream's countdown started on the demo's first display, as its sheet's Enter starts it.
    void count_down() {
        // The sheet's opening settles before a source is picked and confirmed.
        framework::update([&] { transmit.open_sheet(nullptr); });
        framework::run_until_idle();
        framework::update([&] {
            transmit.select_source("tela-1");
            transmit.confirm();
        });
        framework::run_until_idle();
    }
    [[nodiscard]] bool live() const {
        return std::holds_alternative<feature_room::TransmitState::Live>(transmit.state().value);
    }

    static QStringList labels(const std::vector<PaletteItem>& items) {
        QStringList out;
        for (const auto& item : items) out << item.label;
        return out;
    }

    // Members are built top to bottom and destroyed in reverse: transmit takes this clock's
    // address and both ends of the channel, so it stays last.
    test_support::FakeTime time;
    core_guilds::Guilds guilds;
    std::pair<framework::Sender<feature_room::BackendEvent>, framework::Receiver<feature_room::BackendEvent>>
        channel = framework::UnboundedChannel<feature_room::BackendEvent>::create();
    feature_room::Transmit transmit{std::make_unique<feature_room::DemoBackend>(channel.first, false),
                                    std::move(channel.second),
                                    feature_room::TransmitServices{&time, &time, nullptr}, nullptr};
};

}  // namespace app::palette::testing
