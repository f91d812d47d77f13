#pragma once

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace test_support {

// Loads one QML component offscreen in its own window, so tests can find items
// by objectName, click them and grab the frame.
class QmlFixture {
public:
    QmlFixture();
    ~QmlFixture();

    QQmlEngine& engine() { return *engine_; }

    // Loads QML source text (imports included). Initial properties set the
    // component's required properties. Returns false and records errors on failure.
    // Unsettled, no event or timer runs after the window is shown, as before its first frame.
    bool load_source(const QString& qml, const QVariantMap& initial = {}, QSize size = {800, 600},
                     bool settled = true);
    bool load_url(const QUrl& url, const QVariantMap& initial = {}, QSize size = {800, 600});
    [[nodiscard]] QString errors() const { return errors_; }

    QQuickItem* root() const { return root_; }
    QQuickWindow* window() const { return window_.get(); }

    // The first item below the root whose objectName is `name`, or nullptr.
    QQuickItem* find(const QString& name) const;
    // Clicks the centre of the item named `name`; false when it does not exist.
    bool click(const QString& name);
    // Lets the event loop run until the scene has been rendered once more.
    void settle();
    // The offscreen window does not always run the layouts' polish before a frame: runs it by hand, from
    // the root down, then the window's rounds until no item asks again.
    void polish();
    // One polish of every item from the root down, as the window's first round; an item that asks again
    // waits for the next round.
    void polish_round();
    QImage grab();

private:
    void unload();
    bool finish(class QQmlComponent& component, const QVariantMap& initial, QSize size, bool settled = true);

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    QQuickItem* root_ = nullptr;
    QString errors_;
};

}  // namespace test_support
