/*
 * Holds the stage's view state and turns the room, its signals and the stream into rows for a list
 * model. A change in one of these sources, in the language or in the view's own layout, focus or
 * size ends in `redraw`, which rebuilds the tiles, replaces the model's rows and notifies. The
 * `changed` signal then runs `publish`, which hands on the grouped header, hint and countdown
 * values with their signals. The button handlers work inside `framework::update` and go through
 * the setters, emitted events or Transmit.
 */
#include "feature_room/stage_view.h"

#include <algorithm>
#include <cmath>

#include "core_guilds/intent.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/keyed_list_model.h"

namespace feature_room {
namespace {

using core_guilds::PersonId;
using core_guilds::RoomMember;
using ui_kit::KeyedListModel;

// Gives ids such as `stage-tile-` followed by the person's id. Both parts go into one `arg` call,
// so a `%1` inside an id is not replaced in turn.
QString tile_element_id(std::string_view kind, const PersonId& person) {
    return QStringLiteral("stage-%1-%2")
        .arg(QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())),
             QString::fromStdString(person.text()));
}

QString media_name(TileMedia media) {
    switch (media) {
        case TileMedia::Eyes:
            return QStringLiteral("eyes");
        case TileMedia::Screen:
            return QStringLiteral("screen");
        case TileMedia::OwnStream:
            return QStringLiteral("own");
    }
    return {};
}

QString badge_name(TileBadge badge) {
    switch (badge) {
        case TileBadge::None:
            return {};
        case TileBadge::Live:
            return QStringLiteral("live");
        case TileBadge::Paused:
            return QStringLiteral("paused");
        case TileBadge::Local:
            return QStringLiteral("local");
    }
    return {};
}

// The order must match the values in `tile_row`, which are given by position: a role added here
// needs its value at the same place there.
QList<QByteArray> tile_roles() {
    return {"tileId",       "eyesId",       "eyelidId",   "focusId",      "person",    "tileX",
            "tileY",        "tileWidth",    "tileHeight", "compact",      "name",      "label",
            "gazeX",        "gazeY",        "eyePixels",  "eyeMode",      "speaking",  "microphoneOff",
            "reconnecting", "media",        "badge",      "badgeText",    "focusable", "focusTooltip",
            "paused",       "previewImage", "previewKey", "previewStyle", "own"};
}

// The person's id is the row's key. A tile without a preview gives an empty image and key and
// style 0.
KeyedListModel::Row tile_row(const StageTile& tile) {
    const auto& id = tile.rect.id;
    const auto preview = tile.preview.value_or(StreamPreview{});
    return {QString::fromStdString(id.text()),
            {tile_element_id("tile", id),
             tile_element_id("eyes", id),
             tile_element_id("eyelid", id),
             tile_element_id("focus", id),
             QString::fromStdString(id.text()),
             tile.rect.x,
             tile.rect.y,
             tile.rect.width,
             tile.rect.height,
             tile.rect.in_strip,
             tile.name,
             tile.label,
             tile.gaze_x,
             tile.gaze_y,
             tile.eye_pixels,
             tile.eye_mode,
             tile.speaking,
             tile.microphone_off,
             tile.reconnecting,
             media_name(tile.media),
             badge_name(tile.badge),
             tile.badge_text,
             tile.focusable,
             tile.focus_tooltip,
             tile.paused,
             preview.image,
             preview.placeholder,
             static_cast<int>(preview.style),
             tile.own}};
}

bool same_size(float a, float b) {
    return a == b;
}  // a NaN is never the same

// Fills either the key or the image, not both; a source without a preview gives nothing.
std::optional<StreamPreview> preview_of(const TransmitSource& source) {
    if (!source.preview) return std::nullopt;
    if (const auto* placeholder = std::get_if<PlaceholderPreview>(&*source.preview)) {
        return StreamPreview{{}, QString::fromStdString(placeholder->key), source.preview_style};
    }
    return StreamPreview{Transmit::image_url(source), {}, source.preview_style};
}

// What the backend shows of the stream now, else the source's own picture.
std::optional<StreamPreview> stream_preview(const Transmit& transmit,
                                            const std::optional<std::string>& source_id) {
    // The backend's picture comes first and carries no key. Without it, an unset or unknown source
    // id ends in no preview.
    if (auto live = transmit.backend().live_preview(nullptr)) return StreamPreview{*live, {}, 0};
    const auto* source = source_id ? transmit.find_source(*source_id) : nullptr;
    return source != nullptr ? preview_of(*source) : std::nullopt;
}

}  // namespace

StageView::StageView(framework::Handle<core_guilds::Guilds> guilds,
                     framework::Handle<core_guilds::RoomSignals> room_signals,
                     framework::Handle<Transmit> transmit, QObject* parent)
    : Entity(parent),
      guilds_(std::move(guilds)),
      room_signals_(std::move(room_signals)),
      transmit_(std::move(transmit)),
      tile_rows_(new KeyedListModel(tile_roles(), this)) {
    // Each handle may be empty; its subscriptions are then left out, and the methods below check
    // for it again.
    if (guilds_) subscriptions_ += framework::observe(*guilds_, [this] { redraw(); });
    if (room_signals_) subscriptions_ += framework::observe(*room_signals_, [this] { redraw(); });
    if (transmit_) {
        subscriptions_ += framework::observe(*transmit_, [this] { redraw(); });
        // Of Transmit's events, notices alone cause a redraw here; its notifications are covered
        // by the observer above.
        subscriptions_ += framework::subscribe<TransmitEvent>(*transmit_, [this](const TransmitEvent& event) {
            if (std::holds_alternative<TransmitEvent::Notice>(event.value)) redraw();
        });
    }
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { redraw(); });
    // Fills the fields before `publish` reads them. `changed` is connected after this, so the
    // constructor makes the first publication itself.
    redraw();
    connect(this, &Entity::changed, this, &StageView::publish);
    publish();
}

// The header values were stored by the last `redraw`, while the muted hint and the countdown
// number are worked out at this moment.
void StageView::publish() {
    framework::publish(header_,
                       {in_room_, room_name_, people_text_, live_text_, live_count_, layout_, narrow_}, this,
                       &StageView::headerChanged);
    framework::publish(muted_hint_, muted_hint(), this, &StageView::hintChanged);
    framework::publish(countdown_,
                       {counting(), countdown_number(), countdown_hint(), countdown_image(), countdown_key(),
                        countdown_style()},
                       this, &StageView::countdownChanged);
}

void StageView::set_layout(StageLayout layout) {
    if (layout == layout_) return;
    layout_ = layout;
    redraw();
}

// Layout and person change together in one redraw. A later layout switch leaves `focused_` as it
// is, so returning to Focus shows the same person while they are in the room.
void StageView::focus_on(const PersonId& person) {
    layout_ = StageLayout::Focus;
    focused_ = person;
    redraw();
}

void StageView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    redraw();
}

void StageView::set_stage_size(float width, float height) {
    framework::update([&] {
        if (same_size(width, stage_width_) && same_size(height, stage_height_)) return;
        stage_width_ = width;
        stage_height_ = height;
        redraw();
    });
}

void StageView::set_rem_size(float rem) {
    framework::update([&] {
        // The negated comparison also refuses NaN, so `rem_` keeps its last positive value.
        if (!(rem > 0.0F) || rem == rem_) return;
        rem_ = rem;
        redraw();
    });
}

// Lays the tiles out again from the same inputs as `redraw`, so the side agrees with the picture.
// On a stage 1000 px wide, a tile at x 100 and 300 wide has its centre at 0.25 and goes left. From
// 0.4 to 0.6 inclusive is the centre, which also serves anyone without a tile.
sound_pack::Side StageView::pan_of(const PersonId& person) const {
    using sound_pack::Side;
    const auto* room = guilds_ ? guilds_->joined_room() : nullptr;
    if (room == nullptr) return Side::Centre;
    const auto tiled = tiled_members(room->people, guilds_->snapshot().me, focused_);
    const auto rects = layout_tiles(layout_, tiled, focused_, stage_width_, stage_height_);
    const auto tile = std::ranges::find(rects, person, &TileRect::id);
    if (tile == rects.end() || !(stage_width_ > 0.0F)) return Side::Centre;
    const float centre = (tile->x + tile->width * 0.5F) / stage_width_;
    if (centre < 0.4F) return Side::Left;
    if (centre > 0.6F) return Side::Right;
    return Side::Centre;
}

void StageView::choose_layout(int layout) {
    // Checked before the cast because any int may arrive. The bound holds as long as `SideBySide`
    // has the highest value.
    if (layout < 0 || layout > static_cast<int>(StageLayout::SideBySide)) return;
    framework::update([&] { set_layout(static_cast<StageLayout>(layout)); });
}

void StageView::focus_tile(const QString& person) {
    framework::update([&] { focus_on(PersonId(person.toStdString())); });
}

void StageView::open_navigation() {
    framework::update([&] { emit_event(OpenNavigation{}); });
}

void StageView::unmute() {
    framework::update([&] { emit_event(core_guilds::Intent(core_guilds::Intent::SetMicrophone{true})); });
}

bool StageView::muted_hint() const {
    return in_room_ && room_signals_ && room_signals_->voice_while_muted();
}

QAbstractItemModel* StageView::tiles() const {
    return tile_rows_;
}

void StageView::go_live_now() {
    framework::update([&] {
        if (transmit_) transmit_->go_live_now();
    });
}

void StageView::cancel_countdown() {
    framework::update([&] {
        if (transmit_) transmit_->cancel();
    });
}

std::optional<OwnStream> StageView::own_stream() const {
    const auto live = transmit_ ? transmit_->live_view() : std::nullopt;
    if (!live) return std::nullopt;
    OwnStream own{live->since, live->local, live->paused, std::nullopt};
    // A paused stream carries no preview, so its tile gets none to draw.
    if (!live->paused) own.preview = stream_preview(*transmit_, transmit_->current_source());
    return own;
}

bool StageView::counting() const {
    return in_room_ && transmit_ &&
           std::holds_alternative<TransmitState::Countdown>(transmit_->state().value);
}

int StageView::countdown_number() const {
    const auto* countdown =
        transmit_ ? std::get_if<TransmitState::Countdown>(&transmit_->state().value) : nullptr;
    // 0 means no countdown; a running one shows at least 1, even when `remaining` has reached 0.
    // Unlike `counting`, this does not ask whether the person is in a room.
    return countdown != nullptr ? std::max<int>(countdown->remaining, 1) : 0;
}

QString StageView::countdown_hint() const {
    // `counting` also proves that `transmit_` is set, so it has to come before the reads below. An
    // unknown source leaves the name in the hint empty.
    if (!counting()) return {};
    const auto& picked = transmit_->picked();
    const auto* source = picked ? transmit_->find_source(*picked) : nullptr;
    return ui_kit::i18n::t_args("room.transmit.countdown.hint",
                                {{"source", source != nullptr ? source->label().primary : QString()}});
}

std::optional<StreamPreview> StageView::countdown_preview() const {
    return counting() ? stream_preview(*transmit_, transmit_->picked()) : std::nullopt;
}

void StageView::redraw() {
    ++redraws_;
    const auto* room = guilds_ ? guilds_->joined_room() : nullptr;
    in_room_ = room != nullptr;
    // Cleared before the room is checked, so that outside a room the model ends up with no rows.
    tiles_.clear();
    if (room != nullptr) {
        const auto tiled = tiled_members(room->people, guilds_->snapshot().me, focused_);
        const auto rects = layout_tiles(layout_, tiled, focused_, stage_width_, stage_height_);
        // Used when there is no RoomSignals. The frame holds pointers and spans into these locals,
        // so they must outlive `build_tiles`.
        const core_guilds::RoomSignalsState no_signals;
        const TileFrame frame{tiled,
                              &guilds_->snapshot(),
                              room_signals_ ? &room_signals_->state() : &no_signals,
                              layout_,
                              rects,
                              rem_,
                              own_stream()};
        tiles_ = build_tiles(frame);
        // Counts the whole room, not the tiled members: a room of 100 shows 64 tiles and still
        // says 100.
        const auto people = room->people.size();
        const auto live = static_cast<std::size_t>(std::ranges::count_if(room->people, &RoomMember::live));
        room_name_ = QString::fromStdString(room->name);
        people_text_ = ui_kit::i18n::t_count("room.stage.people", people);
        live_count_ = static_cast<int>(live);
        live_text_ = live > 0 ? ui_kit::i18n::t_count("guilds.live_count", live)
                              : ui_kit::i18n::t("room.stage.nobody_live");
    } else {
        room_name_.clear();
        people_text_.clear();
        live_text_.clear();
        live_count_ = 0;
    }
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(tiles_.size());
    for (const auto& tile : tiles_) rows.push_back(tile_row(tile));
    tile_rows_->set_rows(std::move(rows));
    // Comes last, so that observers find the rows and the header fields already renewed.
    notify();
}

}  // namespace feature_room
