/*
 * Draws the settings section, the notice and the block screen offscreen and drives them by item
 * id. States set on the model must appear as texts and visible buttons, and clicks must come back
 * as checks, restart events or opened links. Each load builds a view over the fixture's model and
 * hands it to a fresh QML scene as "view". The scene refers to the view and the view is built on
 * the model, so they are taken down in that order.
 */
#include <QtQml/qqmlextensionplugin.h>

#include <QDir>
#include <QQuickItem>

#include "feature_updates/tests/updates_fixture.h"
#include "feature_updates/update_block.h"
#include "feature_updates/update_notice.h"
#include "feature_updates/updates_section.h"
#include "framework/globals.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

// Statically linked QML plugins need these references; without them the linker may drop the
// plugins and their modules would not be registered with the engine.
Q_IMPORT_QML_PLUGIN(Tavix_UpdatesPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_MascotPlugin)

namespace feature_updates::testing {
namespace {

using namespace std::chrono_literals;
using S = UpdateState;

// Pins the appearance to light, so what is drawn does not depend on the desktop setting of the
// machine running the tests.
class LightAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// One of the three views drawn offscreen over a model on virtual time.
class UpdateViewsQmlTest : public UpdatesTest {
protected:
    // Language, theme and design tokens are in place before any view is loaded. English is
    // installed each time because the tests compare English texts and one of them switches the
    // language.
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        make();
        // A check without a queued answer now fails instead of finding nothing newer, which is how
        // the tests reach the failure texts without further setup.
        checker->set_fallback(check_error());
    }
    // The scene goes before the view it refers to, and the globals go last, after everything drawn
    // with them.
    void TearDown() override {
        qml.reset();
        view.reset();
        UpdatesTest::TearDown();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    // Replaces the current scene and view with a new pair over the same model, so the model's
    // state carries over from one load to the next. Item pointers obtained before a load are
    // invalid after it.
    template <typename View>
    void load(const char* document, QSize size) {
        // Assigning the new view destroys the old one, so the scene that still refers to it has to
        // go first.
        qml.reset();
        // The link callback records the address and reports success, so no browser is opened and
        // tests can compare the exact links.
        view = std::make_unique<View>(
            updates.get(),
            [this](const std::string& url) {
                opened.push_back(url);
                return true;
            },
            nullptr);
        qml = std::make_unique<test_support::QmlFixture>();
        ui_kit::install_asset_images(qml->engine());
        ASSERT_TRUE(qml->load_url(QUrl(QString("qrc:/qt/qml/Tavix/Updates/qml/") + document),
                                  {{"view", QVariant::fromValue<QObject*>(view.get())}}, size))
            << qml->errors().toStdString();
    }

    // A few frames, so the layouts place what a state change showed.
    void relayout() {
        for (int frame = 0; frame < 3; ++frame) {
            qml->polish();
            qml->settle();
        }
    }
    // Lays out before searching, so a state change made just before is reflected in what is found.
    // The result is null when the scene has no such item.
    QQuickItem* item(const char* id) {
        relayout();
        return qml->find(QString::fromLatin1(id));
    }
    // False both for a hidden item and for one that does not exist. Visibility in Qt Quick
    // includes the parents, so an item inside a hidden container counts as not shown.
    [[nodiscard]] bool shown(const char* id) {
        auto* found = item(id);
        return found != nullptr && found->isVisible();
    }
    // A missing item gives an empty string, so the comparison fails with a message instead of
    // dereferencing null.
    QString text_of(const char* id) {
        auto* found = item(id);
        return found ? found->property("text").toString() : QString();
    }
    bool click(const char* id) {
        relayout();
        return qml->click(QString::fromLatin1(id));
    }
    // Sets the state directly, without running a check or a download, so a test can show any state
    // at once.
    void show(S state) {
        act([&](Updates& u) { u.set_state(std::move(state)); });
    }
    [[nodiscard]] bool restart_requested() const {
        return std::ranges::any_of(events, [](const UpdatesEvent& e) {
            return std::holds_alternative<UpdatesEvent::RestartRequested>(e.value);
        });
    }

    // Declared before the scene, so that implicit destruction, which runs in reverse order, also
    // removes the scene first.
    std::unique_ptr<framework::Entity> view;
    std::unique_ptr<test_support::QmlFixture> qml;
    std::vector<std::string> opened;
};

TEST_F(UpdateViewsQmlTest, TheSettingsBlockShowsOneButtonAndClicksIt) {
    load<UpdatesSection>("UpdatesSection.qml", {600, 160});
    EXPECT_FALSE(shown("update-status")) << "no status line in Idle";
    ASSERT_TRUE(shown("check-updates"));
    EXPECT_FALSE(shown("restart-update"));
    EXPECT_FALSE(shown("download-update"));

    // The click only starts the check. Its job stays in the background executor until settle(),
    // which leaves the Checking state and the busy button open to inspection.
    ASSERT_TRUE(click("check-updates"));
    EXPECT_TRUE(state().is<S::Checking>());
    EXPECT_EQ(text_of("update-status"), "Checking…");
    EXPECT_TRUE(item("check-updates")->property("busy").toBool());
    EXPECT_FALSE(item("check-updates")->isEnabled());
    // The return value is ignored because the proof comes after settle(): one check in total means
    // the second click had no effect.
    click("check-updates");
    settle();
    EXPECT_EQ(checker->checks(), 1) << "a busy button takes no click";
    EXPECT_EQ(text_of("update-status"), "Couldn't look for updates.");
    EXPECT_TRUE(item("check-updates")->isEnabled());

    // An unknown percent is displayed as 0% in this view.
    show(S{S::Downloading{"0.3.0", std::nullopt}});
    EXPECT_EQ(text_of("update-status"), "Downloading… 0%");
    EXPECT_FALSE(shown("check-updates"));

    show(S{S::Manual{"0.3.0"}});
    ASSERT_TRUE(shown("download-update"));
    EXPECT_EQ(text_of("download-update"), "Download the new version");
    ASSERT_TRUE(click("download-update"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://tavix.example/download"});

    show(S{S::Ready{"0.3.0"}});
    ASSERT_TRUE(shown("restart-update"));
    EXPECT_FALSE(shown("download-update"));
    ASSERT_TRUE(click("restart-update"));
    settle();
    EXPECT_TRUE(restart_requested());
}

TEST_F(UpdateViewsQmlTest, TheNoticeShowsItsOfferAlone) {
    load<UpdateNotice>("UpdateNotice.qml", {300, 40});
    // With no update known and none required, the notice offers nothing at all.
    for (const char* id : {"update-restart", "update-download", "update-required"})
        EXPECT_FALSE(shown(id)) << id;

    show(S{S::Manual{"0.3.0"}});
    ASSERT_TRUE(shown("update-download"));
    EXPECT_EQ(text_of("update-download"), "New version available");
    ASSERT_TRUE(click("update-download"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://tavix.example/download"});

    // Clears the manual offer first, so the required label is tested on a model that has no
    // release to offer.
    show(S{S::Idle{}});
    act([](Updates& u) { u.require(); });
    ASSERT_TRUE(shown("update-required"));
    EXPECT_FALSE(shown("update-download"));
    EXPECT_EQ(text_of("update-required"), "Required update when you leave the room");

    // The queued release is used before the error fallback, and act carries the check through the
    // download to Ready. The restart button then takes the place of the required label.
    checker->answer(release());
    act([](Updates& u) { u.check(false); });
    ASSERT_TRUE(shown("update-restart"));
    EXPECT_FALSE(shown("update-required"));
    ASSERT_TRUE(click("update-restart"));
    settle();
    EXPECT_TRUE(restart_requested());
}

TEST_F(UpdateViewsQmlTest, TheScreenFollowsTheDownloadAndOffersRetryAndDownloadAfterAFailure) {
    load<UpdateBlock>("UpdateBlock.qml", {900, 600});
    auto* mascot = item("update-block-mascot");
    ASSERT_NE(mascot, nullptr);
    EXPECT_EQ(mascot->property("mascotState").toInt(), 2) << "asleep";
    // No check has run at this point; the screen already reads as searching and offers no retry.
    EXPECT_EQ(text_of("update-block-title"), "Tavix needs an update");
    EXPECT_EQ(text_of("update-block-status"), "Looking for the new version…");
    EXPECT_FALSE(shown("update-block-retry"));

    show(S{S::Downloading{"0.3.0", 40}});
    ASSERT_TRUE(shown("update-block-progress"));
    EXPECT_DOUBLE_EQ(item("update-block-progress")->property("value").toDouble(), 40.0);
    EXPECT_EQ(text_of("update-block-status"), "Downloading version 0.3.0… 40%");
    EXPECT_FALSE(shown("update-block-retry"));
    EXPECT_FALSE(shown("update-block-download"));

    act([](Updates& u) { u.require(); });
    // The failure is set by hand, so no signature is checked here; the test covers only the text
    // and the two buttons it brings up.
    show(S{S::Failed{UpdatePhase::Signature}});
    EXPECT_FALSE(shown("update-block-progress"));
    EXPECT_EQ(text_of("update-block-status"),
              "The downloaded update doesn't match its signature, so it wasn't installed.");
    ASSERT_TRUE(shown("update-block-retry"));
    ASSERT_TRUE(shown("update-block-download"));
    // Earlier steps may already have caused checks, so only the increase of one is compared.
    const int before = checker->checks();
    ASSERT_TRUE(click("update-block-retry"));
    settle();
    EXPECT_EQ(checker->checks(), before + 1);
    // The retry ends in the error fallback, so the screen is back in a failed state and its
    // download button can still be clicked.
    ASSERT_TRUE(click("update-block-download"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://tavix.example/download"});

    // Switches the language while the scene stays loaded, so the texts have to update in place.
    ui_kit::i18n::translations().set_language(core_i18n::Language::PtBr);
    EXPECT_EQ(text_of("update-block-title"), "O Tavix precisa ser atualizado");
    EXPECT_EQ(text_of("update-block-retry"), "Tentar de novo");
}

// Saves the screen (downloading, failed), the notice (restart, required) and the settings block (ready) in
// both languages into the folder named by TAVIX_UPDATE_SCREENSHOTS (when set), to be looked at.
TEST_F(UpdateViewsQmlTest, Screenshots) {
    // Skipped unless the variable names a folder, so ordinary runs write no images.
    const QString folder = qEnvironmentVariable("TAVIX_UPDATE_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "TAVIX_UPDATE_SCREENSHOTS is not set";
    // Uses an expectation rather than an assertion, so one image that cannot be saved does not
    // stop the others.
    const auto save = [&](const QString& name) {
        relayout();
        EXPECT_TRUE(qml->grab().save(QDir(folder).filePath(name + ".png"))) << name.toStdString();
    };
    for (const auto language : {core_i18n::Language::PtBr, core_i18n::Language::EnUs}) {
        ui_kit::i18n::translations().set_language(language);
        const QString tag = language == core_i18n::Language::PtBr ? "pt" : "en";
        load<UpdateBlock>("UpdateBlock.qml", {900, 560});
        show(S{S::Downloading{"0.3.0", 62}});
        save("screen-downloading-" + tag);
        show(S{S::Failed{UpdatePhase::Download}});
        save("screen-failed-" + tag);
        load<UpdateNotice>("UpdateNotice.qml", {320, 40});
        show(S{S::Manual{"0.3.0"}});
        save("notice-download-" + tag);
        act([](Updates& u) { u.require(); });
        save("notice-required-" + tag);
        show(S{S::Ready{"0.3.0"}});
        save("notice-restart-" + tag);
        // No state is set before the first picture: the section shows the Ready left on the shared
        // model by the notice.
        load<UpdatesSection>("UpdatesSection.qml", {600, 90});
        save("section-ready-" + tag);
        show(S{S::Checking{}});
        save("section-checking-" + tag);
        // Takes down scene, view and model in that order, then builds a new model, so the second
        // language does not inherit the required flag or the last state.
        qml.reset();
        view.reset();
        updates.reset();
        make();
        // Repeats the fallback from SetUp for the new model, so that its unqueued checks fail in
        // the same way.
        checker->set_fallback(check_error());
    }
}

}  // namespace
}  // namespace feature_updates::testing
