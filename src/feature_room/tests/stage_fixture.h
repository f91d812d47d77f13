/*
 * Sets up a room stage on fake time: guild data, room signals and a Transmit wired to a recording
 * backend, with English text installed. A test acts through in_update and plays the backend
 * through post; both drain the main thread before they return, so what the test checks next has
 * settled. The picking, counting and live helpers build on one another, each taking Transmit one
 * state further.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core_guilds/guilds.h"
#include "core_guilds/room_signals.h"
#include "feature_room/tests/recording_backend.h"
#include "feature_room/tests/transmit_fixture.h"
#include "feature_room/transmit.h"
#include "framework/main_thread.h"
#include "framework/timers.h"
#include "framework/update.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace feature_room::testing {

using core_guilds::Person;
using core_guilds::PersonId;
using core_guilds::RoomMember;

// The flags are taken live first but stored microphone first: member("ana", true, false) is live
// with the microphone off.
inline RoomMember member(const char* id, bool live = false, bool microphone = true) {
    return RoomMember{PersonId(id), microphone, live};
}

// "me" is the person; Ana Souza and Bia Lima are others. The room is s1/r1.
inline core_guilds::Snapshot room_snapshot(std::vector<RoomMember> people) {
    core_guilds::Snapshot snapshot;
    snapshot.people = {Person("me", "Me Myself"), Person("ana", "Ana Souza"), Person("bia", "Bia Lima")};
    snapshot.me = PersonId("me");
    core_guilds::Server server("s1", "Jogatina", "JG");
    server.rooms.emplace_back("r1", "Sala principal");
    server.rooms.back().people = std::move(people);
    snapshot.servers.push_back(std::move(server));
    return snapshot;
}

// English catalogs and the Guilds, RoomSignals and Transmit (over the recording backend, on fake
// time) the views read.
class RoomTest : public ::testing::Test {
protected:
    RoomTest() {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        auto [events, receiver] = framework::UnboundedChannel<BackendEvent>::create();
        sender = events;
        transmit =
            std::make_unique<Transmit>(std::make_unique<RecordingBackend>(events, log), std::move(receiver),
                                       TransmitServices{&time, &time, &images}, nullptr);
    }
    void TearDown() override { ASSERT_TRUE(framework::run_until_idle()); }

    // Picking from Idle with the sample sources listed and `id` picked.
    void picking(const std::string& id = "d2") {
        // The list has to come before the pick. A list that arrives while picking replaces a pick
        // it lacks, so picking("gone") would lose its id the other way round.
        in_update([&] { transmit->open_sheet(nullptr); });
        post({BackendEvent::Sources{sample_sources()}});
        in_update([&] { transmit->select_source(id); });
    }
    // Counting down on `id`.
    void counting(const std::string& id = "d2") {
        picking(id);
        in_update([&] { transmit->confirm(); });
    }
    // Live on `id`.
    void live(const std::string& id = "d2", bool local = false) {
        counting(id);
        time.advance(std::chrono::seconds(3));
        post({BackendEvent::Live{local}});
    }
    void post(BackendEvent event) {
        sender.send(std::move(event));
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(framework::run_until_idle());
    }
    std::vector<std::string> take_calls() {
        std::lock_guard lock(log->mutex);
        return std::exchange(log->calls, {});
    }

    // In s1/r1 with `people`.
    void enter(std::vector<RoomMember> people) {
        in_update([&] {
            // The joined ids must match the ones room_snapshot gives its server and room. A second
            // call replaces the earlier members.
            guilds->apply(core_guilds::SourceEvent::Snapshot{room_snapshot(std::move(people))});
            guilds->set_room(core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1")});
        });
    }
    template <typename Body>
    void in_update(Body body) {
        framework::update(body);
        ASSERT_TRUE(framework::run_until_idle());
    }

    // Transmit gets pointers to time and images and releases its pictures when it ends, so both
    // are declared before it and outlive it.
    test_support::FakeTime time;
    PreviewImages images;
    std::shared_ptr<RecordingBackend::Log> log = std::make_shared<RecordingBackend::Log>();
    framework::Sender<BackendEvent> sender;
    std::unique_ptr<Transmit> transmit;
    std::unique_ptr<core_guilds::Guilds> guilds = std::make_unique<core_guilds::Guilds>();
    std::unique_ptr<core_guilds::RoomSignals> room_signals = std::make_unique<core_guilds::RoomSignals>();
};

}  // namespace feature_room::testing
