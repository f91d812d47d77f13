/*
 * Draws the mascot as a small scene-graph subtree: the bust picture at the back, the two screens
 * over it and the antenna light in front. The setters store what to show, and all but the
 * variant's call advance(), which takes a frame from the motion object, keeps it in frame_ and
 * asks for a repaint. updatePaintNode() later turns frame_ into nodes and textures while the
 * item's own thread is held, so both sides use the same fields without a lock. Bust textures are
 * shared through one cache per window, while the screens' and the light's textures belong to the
 * item's nodes.
 */
#include "ui_kit/mascot/mascot_item.h"

#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <tuple>

#include "ui_kit/bust_asset.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/mascot/busts.h"
#include "ui_kit/tokens.h"

namespace ui_kit::mascot {
namespace {

// The bust picture of one variant at one pixel size, decoded and scaled once per process.
QImage bust_picture(std::size_t index, int side) {
    static std::mutex guard;  // windows may render on threads of their own
    static QHash<QPair<int, int>, QImage> pictures;
    // Held while decoding too, so a second thread that wants the same picture waits for it rather
    // than decoding it again.
    const std::lock_guard lock(guard);
    const QPair<int, int> key(static_cast<int>(index), side);
    if (auto found = pictures.find(key); found != pictures.end()) return *found;
    QImage picture;
    if (const auto bytes = bust_asset(kBusts[index].asset_path)) {
        picture =
            QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    }
    // The result is a square of `side` pixels whatever the source's proportions; the node later
    // stretches it to the item's box.
    if (!picture.isNull() && picture.width() != side) {
        picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A failed load leaves a null picture, which is stored as well, so a bust that cannot be
    // decoded is not tried again at this size.
    pictures.insert(key, picture);
    return picture;
}

// One texture per bust and pixel size in each window, dropped with the window's scene graph. Made
// during a sync, on the render thread where there is one, so it cannot be the window's child: it
// ends with the scene graph instead.
class BustTextures : public QObject {
public:
    // Finds the cache through a dynamic property of the window and makes it on the first call, so
    // the mascots of one window share their textures.
    static BustTextures& of(QQuickWindow* window) {
        // Only this file sets the property, always to a BustTextures.
        auto* cache = static_cast<BustTextures*>(window->property(kProperty).value<QObject*>());
        if (cache == nullptr) {
            cache = new BustTextures(window);
            window->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(cache)));
        }
        return *cache;
    }

    QSGTexture* texture(std::size_t index, int side) {
        const QPair<int, int> key(static_cast<int>(index), side);
        if (auto found = textures_.find(key); found != textures_.end()) return *found;
        const QImage picture = bust_picture(index, side);
        // Nothing is stored here for a null picture; a later call asks bust_picture() again, which
        // answers from its own cache.
        if (picture.isNull()) return nullptr;
        QSGTexture* texture = window_->createTextureFromImage(picture);
        // The cache keeps ownership, so a node that shows this texture must be told not to delete
        // it.
        textures_.insert(key, texture);
        return texture;
    }

private:
    static constexpr const char* kProperty = "tavixBustTextures";

    explicit BustTextures(QQuickWindow* window) : window_(window) {
        // Direct, so that end() runs inside the signal, on the thread that emits it; a queued call
        // would free the textures after the scene graph had moved on.
        connect(window, &QQuickWindow::sceneGraphInvalidated, this, &BustTextures::end, Qt::DirectConnection);
    }
    ~BustTextures() override { qDeleteAll(textures_); }
    // On the render thread, with the window's thread waiting for it.
    void end() {
        // An invalid QVariant removes the property. This comes before the delete so that the next
        // of() makes a new cache instead of finding a dangling pointer.
        window_->setProperty(kProperty, QVariant());
        delete this;
    }

    QQuickWindow* window_;
    QHash<QPair<int, int>, QSGTexture*> textures_;
};

// The antenna's light: a disc with a soft halo around it, for a disc of `d` pixels.
QImage light_picture(double d, double blur, double spread, const QColor& colour) {
    // The halo reaches blur + spread beyond the disc on each side: for d = 7, blur = 12 and spread
    // = 3 it is 15, and the picture is 7 + 30 = 37 pixels square.
    const double halo = blur + spread;
    const int side = std::max(1, static_cast<int>(std::ceil(d + 2 * halo)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(side / 2.0, side / 2.0);
    QColor glow = colour;
    glow.setAlphaF(colour.alphaF() * 0.7F);
    QRadialGradient gradient(centre, d / 2 + halo);
    // The part of the radius where the glow stays even, before it fades over the blur: with the
    // sizes above, (3.5 + 3) / (3.5 + 15), about 0.35.
    const double solid = (d / 2 + spread) / (d / 2 + halo);
    gradient.setColorAt(0, glow);
    gradient.setColorAt(std::clamp(solid, 0.0, 1.0), glow);
    // The outer stop keeps the glow's colour and drops only its alpha, so the fade changes opacity
    // and not hue.
    QColor clear = glow;
    clear.setAlpha(0);
    gradient.setColorAt(1, clear);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, d / 2 + halo, d / 2 + halo);
    // Painted after the glow, so the disc shows at the colour's full strength.
    painter.setBrush(colour);
    painter.drawEllipse(centre, d / 2, d / 2);
    return image;
}

// The root's children, in drawing order.
struct Nodes : QSGNode {
    // Each pointer is null until its layer is first drawn. The nodes are children of this root and
    // are deleted with it.
    QSGImageNode* bust = nullptr;
    QSGImageNode* screens = nullptr;
    QSGOpacityNode* light_opacity = nullptr;
    QSGImageNode* light = nullptr;
    // The textures of the two pictures of this mascot; the bust's are shared per window.
    std::unique_ptr<QSGTexture> screens_texture;
    std::unique_ptr<QSGTexture> light_texture;
    std::optional<ScreensKey> screens_key;
    // Pixel side and colour of the light on show; a new picture is painted only when one of them
    // differs.
    std::tuple<int, QRgb> light_key{};
};

}  // namespace

MascotItem::MascotItem(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents, true);
    // Colours are read while painting, so a change of tokens or theme needs a new frame even when
    // no glide runs.
    palette_ += framework::observe(tokens::Tokens::get(), [this] { advance(); });
    palette_ += framework::observe(KitTheme::get(), [this] { advance(); });
}

void MascotItem::componentComplete() {
    // The base call comes first because advance() does nothing until the item counts as complete.
    QQuickItem::componentComplete();
    advance();  // the first frame, at the properties QML gave
}

MascotItem::~MascotItem() = default;

void MascotItem::set_element_id(const QString& id) {
    if (id == element_id_) return;
    element_id_ = id;
    // Another mascot: its glides start afresh.
    motion_.reset();
    advance();
    emit elementIdChanged();
}

void MascotItem::set_mascot_state(int state) {
    // A number outside the states becomes neutral before the comparison, so setting -1 on a
    // neutral mascot changes nothing and emits no signal.
    const auto value = state >= 0 && state < static_cast<int>(MascotState::kCount)
                           ? static_cast<MascotState::Value>(state)
                           : MascotState::Neutral;
    if (value == targets_.state) return;
    targets_.state = value;
    advance();
    emit mascotStateChanged();
}

void MascotItem::set_countdown(int countdown) {
    // Values from 0 to 255 are kept, though only 1 to 3 have a digit to show; others, such as 300,
    // become none and read back as -1.
    const std::optional<std::uint8_t> value = countdown >= 0 && countdown <= 255
                                                  ? std::optional(static_cast<std::uint8_t>(countdown))
                                                  : std::nullopt;
    if (value == targets_.countdown) return;
    targets_.countdown = value;
    advance();
    emit countdownChanged();
}

void MascotItem::set_variant(const QString& variant) {
    if (variant == variant_) return;
    variant_ = variant;
    const QByteArray bytes = variant.toUtf8();
    bust_ = variant.isNull() ? 0 : bust_index(std::string_view(bytes.constData(), bytes.size()));
    // A repaint is enough here: the variant is not among the motion's targets, so no glide starts.
    update();
    emit variantChanged();
}

void MascotItem::set_blink(double blink) {
    // The fraction is dropped, so going from 3.2 to 3.9 is no change. Zero, negative, infinite and
    // NaN values become 0, which means no blink.
    const auto value = blink > 0 && std::isfinite(blink) ? static_cast<std::uint64_t>(blink) : 0U;
    if (value == targets_.blink) return;
    targets_.blink = value;
    advance();
    emit blinkChanged();
}

// Read at each paint rather than stored, so the screens follow the current palette.
ScreensColors MascotItem::screens_colors() const {
    const auto& c = tokens::Tokens::colors();
    return {c.stage_mark, c.stage_mark_pupil, c.mark_shade, c.stage_text};
}

void MascotItem::advance() {
    // While QML is still setting properties the setters only record targets, so the first frame
    // sees them together instead of gliding from one to the next.
    if (!isComponentComplete()) return;
    const auto now = motion::time().clock->now();
    frame_ = motion_.frame(targets_, now);
    ++frames_;
    update();
    // While something moves, the request leads back here and so keeps the animation going; once
    // still, the next call comes from a setter or a palette change.
    next_frame_.request(frame_.moving ? motion::FrameRequest::Need::Glide : motion::FrameRequest::Need::Rest,
                        [this] { advance(); });
}

void MascotItem::geometryChange(const QRectF& next, const QRectF& previous) {
    QQuickItem::geometryChange(next, previous);
    // A move alone leaves the nodes valid, as they are laid out in the item's own coordinates.
    if (next.size() != previous.size()) update();
}

void MascotItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // A new pixel ratio changes the pixel size of the pictures, a new scene may mean another
    // window with its own textures, and a hidden item skipped its painting and has to catch up
    // once shown.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange ||
        change == ItemVisibleHasChanged) {
        update();
    }
}

// Brings the old subtree up to date instead of building it anew: each layer is created when first
// needed, given new textures or rectangles when they change, and, for the screens and the light,
// removed when no longer shown.
QSGNode* MascotItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    ++paints_;
    auto* nodes = static_cast<Nodes*>(old);
    // The scene graph asks hidden items too: a mascot under a hidden parent would decode its bust and
    // draw its screens for nothing. It draws once shown (see itemChange).
    if (!isVisible()) return nodes;
    QQuickWindow* win = window();
    const QRectF box = boundingRect();
    const float scale = win != nullptr ? static_cast<float>(win->effectiveDevicePixelRatio()) : 1.0F;
    // Pictures are sized in device pixels by the shorter edge: a 40 by 40 box at scale 1.5 gives
    // 60.
    const int side = static_cast<int>(std::lround(std::min(box.width(), box.height()) * scale));
    if (win == nullptr || side <= 0 || side > static_cast<int>(kMaxSide)) {
        // The old subtree has to be deleted here, since returning null only tells the scene graph
        // that the item has no node. Its own textures go with it.
        delete nodes;
        return nullptr;
    }
    if (nodes == nullptr) nodes = new Nodes;

    // The bust.
    QSGTexture* bust_texture = BustTextures::of(win).texture(bust_, side);
    if (bust_texture != nullptr && nodes->bust == nullptr) {
        nodes->bust = win->createImageNode();
        nodes->bust->setOwnsTexture(false);
        nodes->bust->setFiltering(QSGTexture::Linear);
        nodes->bust->setTexture(bust_texture);
        nodes->bust->setRect(box);
        // Put first among the children, so the bust lies below screens or a light that joined
        // earlier.
        nodes->prependChildNode(nodes->bust);
    }
    if (bust_texture != nullptr) {
        // The texture differs after a change of variant or pixel size.
        if (nodes->bust->texture() != bust_texture) nodes->bust->setTexture(bust_texture);
        nodes->bust->setRect(box);
    }

    // The screens, when the bust has its corners.
    const auto& geometry = bust_geometry()[bust_];
    std::optional<QImage> screens;
    if (geometry) {
        const ScreensInput input{
            .colors = screens_colors(), .variant = bust_, .channels = frame_.channels, .bust = *geometry};
        screens = screens_.image_for(input, box, scale);
    }
    if (screens) {
        // Uploading is tied to the key, so a repaint that leaves the screens as they were keeps
        // the texture it has.
        if (nodes->screens_key != screens_.key() || nodes->screens_texture == nullptr) {
            nodes->screens_texture.reset(win->createTextureFromImage(*screens));
            nodes->screens_key = screens_.key();
            // reset() has just freed the texture the node was showing, so the node must get the
            // new one in this same pass.
            if (nodes->screens != nullptr) nodes->screens->setTexture(nodes->screens_texture.get());
        }
        if (nodes->screens == nullptr) {
            nodes->screens = win->createImageNode();
            nodes->screens->setOwnsTexture(false);
            nodes->screens->setFiltering(QSGTexture::Linear);
            nodes->screens->setTexture(nodes->screens_texture.get());
            nodes->screens->setRect(box);
            if (nodes->light_opacity != nullptr) {
                // Keeps the light in front when it was there before the screens.
                nodes->insertChildNodeBefore(nodes->screens, nodes->light_opacity);
            } else {
                nodes->appendChildNode(nodes->screens);
            }
        }
        nodes->screens->setRect(box);
    } else if (nodes->screens != nullptr) {
        nodes->removeChildNode(nodes->screens);
        // The node goes before its texture, so nothing in the tree is left pointing at a freed
        // one. Clearing the key makes returning screens upload again.
        delete nodes->screens;
        nodes->screens = nullptr;
        nodes->screens_texture.reset();
        nodes->screens_key.reset();
    }

    // The antenna light, while it is above 0.
    if (geometry && geometry->antena && frame_.light > 0) {
        const QColor colour = tokens::Tokens::colors().stage_live;
        const double s = box.width();  // the light's sizes follow the mascot's edge
        // `d` is in item units while blur and spread are already in device pixels, hence the extra
        // factor on `d` alone below. For a width of 40 at scale 2: d = 2.8, or 5.6 pixels, blur =
        // 9.6 and spread = 2.4, which make a picture of 30 pixels.
        const double d = 0.07 * s;
        const double blur = 0.12 * s * scale;
        const double spread = 0.03 * s * scale;
        // The light's strength is left out of the key: a fade changes only the node's opacity and
        // reuses the same picture.
        const auto key = std::make_tuple(side, colour.rgba());
        if (nodes->light_texture == nullptr || nodes->light_key != key) {
            nodes->light_texture.reset(
                win->createTextureFromImage(light_picture(d * scale, blur, spread, colour)));
            nodes->light_key = key;
        }
        // The software renderer reads a node's texture as soon as it joins the tree: texture first.
        if (nodes->light_opacity == nullptr) {
            nodes->light_opacity = new QSGOpacityNode;
            nodes->light = win->createImageNode();
            nodes->light->setOwnsTexture(false);
            nodes->light->setFiltering(QSGTexture::Linear);
            nodes->light->setTexture(nodes->light_texture.get());
            nodes->light_opacity->appendChildNode(nodes->light);
            nodes->appendChildNode(nodes->light_opacity);
        } else if (nodes->light->texture() != nodes->light_texture.get()) {
            nodes->light->setTexture(nodes->light_texture.get());
        }
        const QSizeF texture = nodes->light_texture->textureSize();
        // Back from device pixels to item units: 30 pixels at scale 2 cover 15.
        const double w = texture.width() / scale;
        const double h = texture.height() / scale;
        // The antenna tip is scaled from the bust's own space to the box: x = 100 in a width of
        // 200 lands at 25 in a box 50 wide. The light is then centred on it.
        const double x = geometry->antena->x * box.width() / geometry->largura;
        const double y = geometry->antena->y * box.height() / geometry->altura;
        nodes->light->setRect(QRectF(x - w / 2, y - h / 2, w, h));
        nodes->light_opacity->setOpacity(std::min(1.0F, frame_.light));
    } else if (nodes->light_opacity != nullptr) {
        nodes->removeChildNode(nodes->light_opacity);
        delete nodes->light_opacity;  // deletes its image node too
        nodes->light_opacity = nullptr;
        nodes->light = nullptr;
        nodes->light_texture.reset();
    }
    return nodes;
}

}  // namespace ui_kit::mascot
