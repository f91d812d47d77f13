// Source lists, previews and presets as the backend sends them, and events posted from other threads.
#include <thread>

#include "feature_room/tests/transmit_fixture.h"

namespace feature_room::testing {
namespace {

// RGB32 keeps no alpha, so pixel() gives back the same opaque qRgb value the tests compare with.
QImage picture(QRgb colour) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The style defaults to 5, the value the carry-over test expects to survive.
TransmitSource with_image(TransmitSource source, QRgb colour, std::uint8_t style = 5) {
    source.preview = ImagePreview{picture(colour)};
    source.preview_style = style;
    return source;
}

// 0 stands for no picture: no such source, no preview, or a placeholder. A test asserts first that
// a generation is not 0, so that a missing picture cannot pass for a kept one.
std::uint64_t generation_of(const TransmitSource* source) {
    if (source == nullptr || !source->preview) return 0;
    const auto* image = std::get_if<ImagePreview>(&*source->preview);
    return image == nullptr ? 0 : image->generation;
}

TEST_F(TransmitTest, PreviewsAreCarriedOverAndReleasedWhenReplacedOrDropped) {
    post_sources({with_image(display_source("d1", true), qRgb(255, 0, 0)),
                  with_image(window_source("w1", "A", "B"), qRgb(0, 255, 0))});
    const auto d1 = generation_of(transmit->find_source("d1"));
    const auto w1 = generation_of(transmit->find_source("w1"));
    ASSERT_NE(d1, 0u);
    ASSERT_NE(w1, 0u);
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(images.find(d1)->pixel(0, 0), qRgb(255, 0, 0));
    // The path of the url begins with a slash. What follows it is an id that find also takes, and
    // it must lead to the same picture as the bare generation.
    EXPECT_EQ(images.find(PreviewImages::url_of(d1, "d1").path().mid(1)), images.find(d1))
        << "the provider's id";

    // d1 comes without a picture and keeps its old one with its style; w1 is gone and released.
    auto bare = display_source("d1", true);
    bare.preview.reset();
    // Style 9 comes without a picture, so it must not replace the 5 that belongs to the kept one.
    bare.preview_style = 9;
    post_sources({bare, window_source("w2", "C", "D")});
    EXPECT_EQ(generation_of(transmit->find_source("d1")), d1);
    EXPECT_EQ(transmit->find_source("d1")->preview_style, 5);
    EXPECT_FALSE(images.find(w1));
    EXPECT_EQ(images.size(), 1u);

    // A Previews update replaces d1's picture under a new address; an unknown id is dropped.
    post({BackendEvent::Previews{{{"d1", ImagePreview{picture(qRgb(0, 0, 255))}, 7},
                                  {"zz", ImagePreview{picture(qRgb(1, 1, 1))}, 1}}}});
    const auto d1_new = generation_of(transmit->find_source("d1"));
    EXPECT_NE(d1_new, d1);
    EXPECT_FALSE(images.find(d1));
    EXPECT_EQ(images.find(d1_new)->pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(transmit->find_source("d1")->preview_style, 7);
    // Still one: the old picture of d1 is released, and the one sent for zz is not kept.
    EXPECT_EQ(images.size(), 1u);
    EXPECT_NE(Transmit::image_url(*transmit->find_source("d1")), PreviewImages::url_of(d1, "d1"));

    // A placeholder in place of the picture releases it too, and so does the end of Transmit.
    post({BackendEvent::Previews{{{"d1", PlaceholderPreview{"d1"}, 0}}}});
    EXPECT_EQ(images.size(), 0u);
    post({BackendEvent::Previews{{{"w2", ImagePreview{picture(qRgb(2, 2, 2))}, 0}}}});
    EXPECT_EQ(images.size(), 1u);
    // The fixture owns images, so the store can still be read after Transmit is gone.
    transmit.reset();
    EXPECT_EQ(images.size(), 0u);
}

TEST_F(TransmitTest, QualityFallsBackWhenTheChosenPresetGoes) {
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        std::vector<QualityPreset> presets;
        std::optional<std::string> expected;
    };
    // The flag in a preset marks it as recommended: in the second case b is taken although a comes
    // first.
    const Case cases[] = {
        {"kept while offered", "motion_720", standard_quality_presets(), "motion_720"},
        {"gone: the recommended", "gone", {{"a", false}, {"b", true}}, "b"},
        {"gone, none recommended: the first", "gone", {{"a", false}, {"b", false}}, "a"},
        {"an empty list leaves it", "gone", {}, "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over from the quality set at creation, so a choice made in the one
        // before does not carry over.
        make();
        EXPECT_EQ(transmit->quality(), "auto") << "the recommended preset at creation";
        if (c.chosen) act([&](Transmit& t) { t.select_quality(*c.chosen); });
        {
            std::lock_guard lock(log->mutex);
            log->presets = c.presets;
        }
        // Transmit takes up the changed presets along with a source list. The lock is given up
        // before this, so the mutex is not held while Transmit reacts.
        post_sources();
        EXPECT_EQ(transmit->quality(), c.expected);
        EXPECT_EQ(transmit->presets(), c.presets);
    }
}

TEST_F(TransmitTest, NoPresetsAtCreationMeansNoQualityAndNoStart) {
    // A backend without presets: confirm sends nothing and emits nothing.
    auto [sender2, receiver2] = framework::UnboundedChannel<BackendEvent>::create();
    auto empty_log = std::make_shared<RecordingBackend::Log>();
    // Cleared before Transmit is built, because the first quality is chosen at creation.
    empty_log->presets.clear();
    Transmit bare(std::make_unique<RecordingBackend>(sender2, empty_log), std::move(receiver2),
                  TransmitServices{&time, &time, &images}, nullptr);
    EXPECT_FALSE(bare.quality());
    framework::update([&] { bare.open_sheet(nullptr); });
    sender2.send({BackendEvent::Sources{sample_sources()}});
    ASSERT_TRUE(framework::run_until_idle());
    // There are sources to pick from but no quality, so confirm stays in Picking and the refresh
    // from opening the sheet remains the only call.
    framework::update([&] { bare.confirm(); });
    EXPECT_TRUE(bare.picking());
    EXPECT_EQ(empty_log->calls, Strings{"refresh_sources(false)"});
}

TEST_F(TransmitTest, ASourceListThatDropsThePickRepicksTheMainDisplay) {
    picking("w1");
    EXPECT_TRUE(transmit->share_sound());
    // w1 is gone and d2 is the main display, so d2 is taken although d1 comes first. Sharing sound
    // changes with the repick: off for d2, on again for w2 below.
    post_sources({display_source("d1", false), display_source("d2", true), window_source("w2", "N", "E")});
    EXPECT_EQ(transmit->picked(), "d2");
    EXPECT_FALSE(transmit->share_sound());
    post_sources({window_source("w2", "N", "E", true)});
    EXPECT_EQ(transmit->picked(), "w2") << "no main display: the first source";
    EXPECT_TRUE(transmit->share_sound());
    post_sources({});
    EXPECT_EQ(transmit->picked(), "w2") << "an empty list picks nothing new";

    // Outside Picking a list never changes the pick.
    act([](Transmit& t) { t.cancel(); });
    post_sources({display_source("d9", true)});
    EXPECT_EQ(transmit->picked(), "w2");
    // Neither the repicks nor the cancel may emit an event.
    EXPECT_TRUE(take_events().empty());
}

TEST_F(TransmitTest, EventsFromAnotherThreadApplyInPostOrder) {
    picking("d2");
    act([](Transmit& t) { t.confirm(); });
    act([](Transmit& t) { t.go_live_now(); });
    // Clears what the setup recorded, so that only the outcome of the posted events is compared.
    forget();
    // The thread gets its own copy of the sender. It is joined before the queue is drained, and
    // the draining happens on the test's thread.
    std::thread poster([sender = sender] {
        sender.send({BackendEvent::Live{false}});
        sender.send({BackendEvent::Live{true}});
        sender.send({BackendEvent::Notice{}});
        sender.send({BackendEvent::Ended{}});
        sender.send({BackendEvent::Failed{TransmitFailure::Other}});
    });
    poster.join();
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(take_events(), (Strings{"Live", "Live(local)", "Notice", "Ended", "Failed(Other)"}));
    // The five events lead to a single stop.
    EXPECT_EQ(take_calls(), Strings{"stop"});
}

TEST_F(TransmitTest, PostsAfterTransmitIsGoneVanish) {
    auto keep = sender;
    std::thread poster([keep] {
        for (int i = 0; i < 200; ++i) keep.send({BackendEvent::Sources{sample_sources()}});
    });
    // Transmit ends while the other thread may still be posting. A list can land before or after
    // the channel closes, and either way no event may come out of it.
    transmit.reset();
    poster.join();
    EXPECT_FALSE(keep.send({BackendEvent::Live{false}})) << "the channel closed with Transmit";
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace feature_room::testing
