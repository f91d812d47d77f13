#include "test_support/qml_fixture.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QTest>

#include <utility>

namespace test_support {

QmlFixture::QmlFixture() : engine_(std::make_unique<QQmlEngine>()) {
    // Qt 6.4 does not search the resource folder for QML modules by itself.
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QmlFixture::~QmlFixture() {
    unload();
}

void QmlFixture::unload() {
    delete std::exchange(root_, nullptr);
    window_.reset();
}

bool QmlFixture::load_source(const QString& qml, const QVariantMap& initial, QSize size, bool settled) {
    QQmlComponent component(engine_.get());
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/Fixture.qml")));
    return finish(component, initial, size, settled);
}

bool QmlFixture::load_url(const QUrl& url, const QVariantMap& initial, QSize size) {
    QQmlComponent component(engine_.get(), url);
    return finish(component, initial, size);
}

bool QmlFixture::finish(QQmlComponent& component, const QVariantMap& initial, QSize size, bool settled) {
    if (component.isError()) {
        errors_ = component.errorString();
        return false;
    }
    QObject* object = component.createWithInitialProperties(initial);
    if (object == nullptr) {
        errors_ = component.errorString();
        return false;
    }
    root_ = qobject_cast<QQuickItem*>(object);
    if (root_ == nullptr) {
        errors_ = QStringLiteral("the component's root is not an Item");
        delete object;
        return false;
    }
    // The drawing goes with the first object it was handed that dies: a view that went first would
    // leave its bindings reading null, and the errors they print would hide the ones that matter.
    for (const QVariant& value : initial) {
        if (QObject* given = value.value<QObject*>()) {
            QObject::connect(given, &QObject::destroyed, engine_.get(), [this] { unload(); });
        }
    }
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(size);
    root_->setParentItem(window_->contentItem());
    root_->setSize(QSizeF(size));
    window_->show();
    if (settled) settle();
    return true;
}

QQuickItem* QmlFixture::find(const QString& name) const {
    if (root_ == nullptr) return nullptr;
    if (root_->objectName() == name) return root_;
    return root_->findChild<QQuickItem*>(name);
}

bool QmlFixture::click(const QString& name) {
    QQuickItem* item = find(name);
    if (item == nullptr) return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
    return true;
}

void QmlFixture::settle() {
    QCoreApplication::processEvents();
    if (window_) {
        window_->requestUpdate();
        QCoreApplication::processEvents();
    }
}

namespace {

void polish_below(QQuickItem* item) {
    item->ensurePolished();
    for (QQuickItem* child : item->childItems()) polish_below(child);
}

}  // namespace

void QmlFixture::polish_round() {
    if (window_) polish_below(window_->contentItem());
}

void QmlFixture::polish() {
    if (!window_) return;
    polish_round();
    // Then the window's own rounds, which go on while an item asks again: a layout that holds a layout
    // settles only after the inner one has.
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_.get(), &frame);
}

QImage QmlFixture::grab() {
    settle();
    return window_ ? window_->grabWindow() : QImage();
}

}  // namespace test_support
