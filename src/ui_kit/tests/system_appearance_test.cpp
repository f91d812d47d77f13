/*
 * Runs PortalAppearance against a small Settings service that the test itself puts on the session
 * bus, and checks the palette rule used without a portal. The fixture registers the fake object
 * and its service name before each test; connect is then given that name, reads the scheme and
 * follows SettingChanged. Scheme 1 gives dark, 2 gives light and 0 gives the fallback passed to
 * connect. Without a session bus the portal tests are skipped.
 */
#include "ui_kit/system_appearance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QSignalSpy>

namespace ui_kit {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The portal's Settings interface with one setting, served on the test's own session bus connection.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    unsigned scheme = 0;

public slots:
    // Older portals answer with the value wrapped twice; the reader unwraps both.
    QDBusVariant Read(const QString& name_space, const QString& key) {
        if (name_space != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            // An invalid variant stands for any setting but the colour scheme.
            return QDBusVariant(QVariant());
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
    }

signals:
    void SettingChanged(const QString& name_space, const QString& key, const QDBusVariant& value);
};

QPalette palette_with_window(QColor window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

TEST(SystemAppearanceTest, PaletteLightnessDecidesWithoutAPortal) {
    EXPECT_TRUE(palette_is_dark(palette_with_window(QColor(0x20, 0x20, 0x24))));
    EXPECT_FALSE(palette_is_dark(palette_with_window(QColor(0xf0, 0xf0, 0xf0))));
    EXPECT_TRUE(PaletteAppearance(true).is_dark());
}

class PortalAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.isConnected()) GTEST_SKIP() << "no session bus";
        // The process id keeps two test runs on one session bus from claiming the same name.
        service_ = QStringLiteral("org.tavix.test.Portal%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(bus_.registerObject(kPath, &portal_,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(bus_.registerService(service_));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp has skipped the test, so the missing bus is
        // checked again here.
        if (!bus_.isConnected()) return;
        bus_.unregisterService(service_);
        bus_.unregisterObject(kPath);
    }

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    QString service_;
    FakePortal portal_;
};

TEST_F(PortalAppearanceTest, ReadsTheSchemeAndFollowsItsChanges) {
    portal_.scheme = 1;
    auto appearance = PortalAppearance::connect(bus_, false, service_);
    ASSERT_NE(appearance, nullptr);
    EXPECT_TRUE(appearance->is_dark());

    QSignalSpy changed(appearance.get(), &framework::Entity::changed);
    emit portal_.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(2U));
    // The change travels over the bus, so the event loop has to run before is_dark can be read.
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(appearance->is_dark());

    // Other settings leave it alone; "no preference" goes back to the palette met at start.
    emit portal_.SettingChanged("org.freedesktop.appearance", "accent-color", QDBusVariant(1U));
    emit portal_.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(0U));
    ASSERT_TRUE(changed.wait(5000));
    // Two changes for three signals: the accent colour, sent before the last scheme change, raised
    // none.
    EXPECT_EQ(changed.count(), 2);
    // Scheme 0 falls back to the false handed to connect, so the answer is light again.
    EXPECT_FALSE(appearance->is_dark());
}

TEST_F(PortalAppearanceTest, NoPreferenceUsesTheFallback) {
    portal_.scheme = 0;
    auto appearance = PortalAppearance::connect(bus_, true, service_);
    ASSERT_NE(appearance, nullptr);
    EXPECT_TRUE(appearance->is_dark());
}

TEST_F(PortalAppearanceTest, NoAnswerMeansNoPortal) {
    EXPECT_EQ(PortalAppearance::connect(bus_, false, service_ + QStringLiteral("Missing")), nullptr);
}

}  // namespace
}  // namespace ui_kit

#include "system_appearance_test.moc"
