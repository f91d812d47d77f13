/*
 * Loads the real account block into a QML fixture and checks what a person would see and click.
 * Clicks travel from the QML through the section to the account, and the account's state comes
 * back the same way as visible buttons and text. The account itself runs on the fakes of the base
 * fixture, so no browser is opened.
 */
#include <QtQml/qqmlextensionplugin.h>

#include <QQuickItem>

#include "feature_account/account_section.h"
#include "feature_account/tests/account_fixture.h"
#include "framework/globals.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

// QML modules linked in statically are registered through their plugins, so the imports must stay
// even though no code here names them.
Q_IMPORT_QML_PLUGIN(Tavix_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace feature_account {
namespace {

// A fixed answer keeps the test independent of the desktop's light or dark setting.
class LightAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

class AccountBlockQmlTest : public testing::AccountTest {
protected:
    // The order matters: theme and tokens are in place before the QML is loaded, and the section,
    // which needs the account, exists before it is handed over as the view property.
    void SetUp() override {
        AccountTest::SetUp();
        ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        make_account(api.config());
        section = std::make_unique<AccountSection>(account.get(), nullptr);
        ASSERT_TRUE(qml.load_url(QUrl("qrc:/qt/qml/Tavix/Account/qml/AccountBlock.qml"),
                                 {{"view", QVariant::fromValue<QObject*>(section.get())}}, {600, 200}))
            << qml.errors().toStdString();
    }
    void TearDown() override {
        // The section was given a plain pointer to the account, so it goes before the base class
        // destroys the account. The globals are cleared last, and the next test installs its own.
        section.reset();
        AccountTest::TearDown();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }
    // An item that is not found counts as not shown, so a false answer covers both a hidden button
    // and one that does not exist.
    [[nodiscard]] bool shown(const char* id) {
        relayout();
        auto* item = qml.find(QString::fromLatin1(id));
        return item != nullptr && item->isVisible();
    }

    // A few frames, so the row lays out the buttons a state change showed.
    void relayout() {
        for (int frame = 0; frame < 3; ++frame) {
            qml.polish();
            qml.settle();
        }
    }

    std::unique_ptr<AccountSection> section;
    test_support::QmlFixture qml;
};

TEST_F(AccountBlockQmlTest, TheButtonsFollowTheStateAndActOnTheAccount) {
    EXPECT_TRUE(shown("sign-in"));
    EXPECT_FALSE(shown("sign-out"));
    ASSERT_TRUE(qml.click("sign-in"));
    settle();
    // The fixture records each URL instead of opening it: one entry shows that the click reached
    // the account, and reopening adds the second.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(shown("reopen-sign-in"));
    EXPECT_TRUE(shown("cancel-sign-in"));
    EXPECT_FALSE(shown("sign-in"));
    relayout();
    ASSERT_TRUE(qml.click("reopen-sign-in"));
    settle();
    EXPECT_EQ(opened.size(), 2u);
    ASSERT_TRUE(qml.click("cancel-sign-in"));
    settle();
    EXPECT_TRUE(account->state().is<AccountState::SignedOut>());
    EXPECT_TRUE(shown("sign-in"));

    // The state is set directly, so the block can be looked at while restoring without a keychain
    // read that would end it.
    act([](Account& a) { a.set_state(AccountState{AccountState::Restoring{}}); });
    EXPECT_TRUE(shown("account-status"));
    EXPECT_FALSE(shown("sign-in"));
}

TEST_F(AccountBlockQmlTest, ANameIsShownAsPlainText) {
    act([](Account& a) { a.set_state(AccountState{AccountState::SignedIn{"<b>x</b>", "x@example.com"}}); });
    qml.settle();
    auto* status = qml.find("account-status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), "Signed in as <b>x</b> (x@example.com).");
    // The text property would hold the same characters under rich text, where the tags would turn
    // into bold type, so the format is checked as well.
    EXPECT_EQ(status->property("textFormat").toInt(), 0) << "Text.PlainText";
    EXPECT_TRUE(shown("sign-out"));
}

}  // namespace
}  // namespace feature_account
