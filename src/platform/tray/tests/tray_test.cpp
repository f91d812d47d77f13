/*
 * These tests drive TrayHandle through the fake facility and read back the labels it passed on and
 * the events it sent. Two cases do without the fake: one decodes the embedded icon, and one asks
 * the real facility to fail where no tray exists. The shared helper builds a handle with its
 * recorder, and each test then plays clicks or swaps labels on it.
 */
#include <gtest/gtest.h>

#include "platform/log_capture.h"
#include "platform/tray/tests/fake_tray_facility.h"

namespace platform::tray::testing {
namespace {

const TrayLabels kEnglish{"Tavix", "Show Tavix", "Quit"};

// The handle is declared last and so destroyed first, before the events its callback writes to.
struct Made {
    std::shared_ptr<FakeTrayFacility::State> state = std::make_shared<FakeTrayFacility::State>();
    std::vector<TrayEvent> events;
    std::unique_ptr<TrayHandle> handle;
};

std::unique_ptr<Made> make_tray() {
    // Held on the heap so that the address of events, captured by the callback, stays the same
    // when the result is returned.
    auto made = std::make_unique<Made>();
    auto handle = TrayHandle::create(std::make_unique<FakeTrayFacility>(made->state), kEnglish,
                                     [events = &made->events](TrayEvent event) { events->push_back(event); });
    EXPECT_TRUE(handle.has_value());
    if (handle) made->handle = std::move(*handle);
    return made;
}

TEST(TrayTest, TheIconIsThe32PixelRgbaImage) {
    const auto image = icon();
    ASSERT_TRUE(image.has_value()) << image.error().display();
    EXPECT_EQ(image->size(), QSize(32, 32));
    EXPECT_EQ(image->format(), QImage::Format_RGBA8888);
    // 32 × 32 pixels of 4 bytes each make 4096, so the rows carry no padding.
    EXPECT_EQ(image->sizeInBytes(), 4096);
}

TEST(TrayTest, MenuChoicesAndALeftReleaseBecomeEventsAndOtherClicksDoNothing) {
    auto tray = make_tray();
    EXPECT_EQ(tray->state->labels.show, "Show Tavix");
    EXPECT_EQ(tray->state->icon.size(), QSize(32, 32));
    // Of the four clicks only the last gives an event, the first Show in the expected list; the
    // two menu choices add Quit and Show in the order they are made.
    for (auto click : {IconClick::Right, IconClick::Middle, IconClick::Double, IconClick::LeftRelease}) {
        tray->state->on_icon(click);
    }
    tray->state->on_menu(MenuItem::Quit);
    tray->state->on_menu(MenuItem::Show);
    EXPECT_EQ(tray->events, (std::vector<TrayEvent>{TrayEvent::Show, TrayEvent::Quit, TrayEvent::Show}));
}

TEST(TrayTest, RelabellingChangesTheItemsAndKeepsThemWhenTheTooltipIsRefused) {
    auto tray = make_tray();
    tray->handle->set_tooltip({"Tavix", "Mostrar Tavix", "Sair"});
    EXPECT_EQ(tray->state->labels.show, "Mostrar Tavix");
    EXPECT_EQ(tray->state->labels.tooltip, "Tavix");

    tray->state->refuse_tooltip = base::Error("the shell refused");
    // Starts before the refused call so that its warning is captured.
    log::Capture log;
    tray->handle->set_tooltip(kEnglish);
    // The item texts are back in English although the tooltip was refused, because they are set
    // first.
    EXPECT_EQ(tray->state->labels.quit, "Quit");
    EXPECT_TRUE(log.has(log::Level::Warn, "platform::tray::platform", "could not update the tray tooltip"));
}

TEST(TrayTest, WithoutASystemTrayCreationFailsWithItsReason) {
    // The offscreen platform, like Xvfb without a tray, has no system tray.
    auto failed = TrayHandle::create(system_tray_facility(), kEnglish, [](TrayEvent) {});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().display(), "the desktop has no system tray");
}

}  // namespace
}  // namespace platform::tray::testing
