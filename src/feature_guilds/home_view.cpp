/*
 * Holds the state behind the home page: the room cards, the "For you" list with its background
 * load, and how far sign-in has come. Changes that affect rows go through redraw(); those that
 * affect only a property just notify. Loads run from reload() through start_load() to
 * finish_load(), one at a time, and load_generation_ tells whether a result is still wanted.
 * Actions leave as HomeEvent or Intent events for others to carry out.
 */
#include "feature_guilds/home_view.h"

#include <algorithm>

#include "feature_guilds/home_rows.h"
#include "ui_kit/color_mix.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/keyed_list_model.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tokens.h"

namespace feature_guilds {
namespace {

constexpr double kLiveBorderWeight = 0.45;
constexpr double kLiveBorderHoveredWeight = 0.6;

}  // namespace

// Gives the view a thread pool of its own; the other constructor takes the executor from the
// caller.
HomeView::HomeView(framework::Handle<core_guilds::Guilds> guilds,
                   std::shared_ptr<core_guilds::MessageSource> source, QObject* parent)
    : HomeView(std::move(guilds), std::move(source), std::make_shared<framework::ThreadPool>("home-loads", 1),
               parent) {}

HomeView::HomeView(framework::Handle<core_guilds::Guilds> guilds,
                   std::shared_ptr<core_guilds::MessageSource> source,
                   std::shared_ptr<framework::Executor> background, QObject* parent)
    : Entity(parent),
      guilds_(std::move(guilds)),
      source_(std::move(source)),
      background_(std::move(background)),
      rooms_(new ui_kit::KeyedListModel(room_card_roles(), this)),
      activities_(new ui_kit::KeyedListModel(activity_roles(), this)) {
    if (guilds_) {
        subscriptions_ += framework::observe(*guilds_, [this] {
            // A hidden page redraws from the new state but does not ask the source;
            // set_visible(true) makes up for it.
            if (visible_) reload();
            redraw();
        });
    }
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { redraw(); });
    // The live cards' mixed border colours follow the palette.
    subscriptions_ += framework::observe(ui_kit::tokens::Tokens::get(), [this] { notify(); });
    // Like the line above, this only notifies: rows carry no colours, so there is nothing to
    // rebuild.
    subscriptions_ += framework::observe(ui_kit::KitTheme::get(), [this] { notify(); });
    refresh_rows();
}

QAbstractItemModel* HomeView::rooms() const {
    return rooms_;
}

QAbstractItemModel* HomeView::activities() const {
    return activities_;
}

// Showing the page always starts or requests a load. Hiding it raises the generation, so a load
// still running comes back outdated and finish_load() drops it. Items loaded earlier are kept and
// stay visible during the next load.
void HomeView::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        reload();
    } else {
        ++load_generation_;
    }
}

void HomeView::reload() {
    ++load_generation_;
    // Only a failure is reset to loading, so a retry replaces the error at once while a list
    // already loaded stays up until the new result arrives.
    if (std::holds_alternative<ForYouFailed>(for_you_)) {
        for_you_ = ForYouLoading{};
        redraw();
    }
    if (!source_ || !background_) return;
    // One load at a time: a slow source gets no pile of calls; the newest request runs after it.
    if (load_in_flight_) {
        // A flag and not a counter: ten requests during one load lead to a single further load.
        reload_wanted_ = true;
        return;
    }
    start_load();
}

// source_ and background_ must be set and no load may be running; reload() checks both. The work
// captures its own shared pointer to the source and nothing of the view, so the source outlives
// the call even if the view goes away. The generation is captured at the start, to be compared
// when the result arrives.
void HomeView::start_load() {
    load_in_flight_ = true;
    reload_wanted_ = false;
    framework::spawn(
        *background_, framework::Handle<HomeView>(this), [source = source_] { return source->threads(); },
        [number = load_generation_](
            HomeView& view, core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> result) {
            view.finish_load(number, std::move(result));
        });
}

// Suppose a load starts as number 1 and a guild change raises the generation to 2. Result 1 is
// then discarded, and the next load starts as number 2. Had the page been hidden instead, no
// further load would start.
void HomeView::finish_load(std::uint64_t number,
                           core_guilds::SourceResult<std::vector<core_guilds::ThreadActivity>> result) {
    // Cleared before any return; if it stayed set, reload() would only ever note requests and no
    // load would start again.
    load_in_flight_ = false;
    if (reload_wanted_) {
        // Outdated by a later request: that one runs now, while the page is still shown.
        reload_wanted_ = false;
        if (visible_) start_load();
        return;
    }
    // A reload during the load was handled above, so a mismatch here means that the page was
    // hidden in the meantime.
    if (number != load_generation_) return;
    if (result) {
        for_you_ = ForYouLoaded{
            std::make_shared<const std::vector<core_guilds::ThreadActivity>>(std::move(*result))};
    } else {
        // Replaces a list loaded earlier as well, so its rows disappear on the redraw.
        for_you_ = ForYouFailed{};
    }
    redraw();
}

// The where label is part of the activity rows, so a change of width class has to rebuild them.
void HomeView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    redraw();
}

void HomeView::set_servers_failed(bool failed) {
    if (failed == servers_failed_) return;
    servers_failed_ = failed;
    // Only rooms_body() depends on this flag, so no rows are rebuilt.
    notify();
}

void HomeView::set_access(HomeAccess access) {
    if (access == access_) return;
    access_ = access;
    // for_you_body() shows nothing until access is Ready, so the list is fetched anew at that
    // point. A hidden page leaves this to set_visible(true).
    if (access == HomeAccess::Ready && visible_) reload();
    notify();
}

void HomeView::redraw() {
    refresh_rows();
    notify();
}

// row_intents_ is rebuilt in the same pass as the rows and with the same keys, so open_activity()
// knows the action of each row shown. While the list is loading or has failed, both are empty.
void HomeView::refresh_rows() {
    // Static because `state` is a reference that must stay valid to the end; without guilds it
    // yields no cards and no activity rows.
    static const core_guilds::GuildsState kNothing;
    const auto& state = guilds_ ? guilds_->state() : kNothing;
    rooms_->set_rows(feature_guilds::room_cards(state));
    std::vector<ui_kit::KeyedListModel::Row> rows;
    row_intents_.clear();
    if (const auto* loaded = std::get_if<ForYouLoaded>(&for_you_)) {
        for (const auto& item : *loaded->items) {
            auto built = activity_row(item, state.snapshot, narrow_);
            // Skipped only for this refresh: the item stays in the loaded list and gets its row
            // back if a later snapshot has its server and channel.
            if (!built) continue;
            // The key has to be copied before the next line moves the row away.
            row_intents_.emplace_back(built->row.key, std::move(built->intent));
            rows.push_back(std::move(built->row));
        }
    }
    activities_->set_rows(std::move(rows));
}

bool HomeView::show_access() const {
    return access_ != HomeAccess::Ready && access_ != HomeAccess::Waiting;
}

// Ready and Waiting give no text, the same two states in which show_access() is false.
QString HomeView::access_status() const {
    using ui_kit::i18n::t;
    switch (access_) {
        case HomeAccess::SignIn:
            return t("guilds.home.sign_in_hint");
        case HomeAccess::SigningIn:
            return t("guilds.home.signing_in");
        case HomeAccess::SignInFailed:
            return t("guilds.home.sign_in_failed");
        case HomeAccess::Connecting:
            return t("guilds.home.connecting");
        case HomeAccess::AccountUnreachable:
            return t("guilds.home.account_unreachable");
        case HomeAccess::Ready:
        case HomeAccess::Waiting:
            break;
    }
    return {};
}

// Empty while signing in or connecting, when there is nothing for the person to start.
QString HomeView::sign_in_label() const {
    using ui_kit::i18n::t;
    switch (access_) {
        case HomeAccess::SignIn:
        case HomeAccess::SignInFailed:
            return t("guilds.home.sign_in");
        case HomeAccess::AccountUnreachable:
            return t("guilds.home.retry");
        default:
            return {};
    }
}

// Access is checked first, then the failure flag, so a failure hides even cards that are already
// built.
QString HomeView::rooms_body() const {
    if (access_ != HomeAccess::Ready) return QStringLiteral("none");
    if (servers_failed_) return QStringLiteral("servers-failed");
    return rooms_->count() > 0 ? QStringLiteral("rooms") : QStringLiteral("nobody");
}

QString HomeView::for_you_body() const {
    if (access_ != HomeAccess::Ready || std::holds_alternative<ForYouLoading>(for_you_)) {
        return QStringLiteral("none");
    }
    if (std::holds_alternative<ForYouFailed>(for_you_)) return QStringLiteral("failed");
    return activities_->count() > 0 ? QStringLiteral("rows") : QStringLiteral("all-read");
}

// One room on one server is enough, occupied or not, whereas room_cards() lists only rooms with
// people.
bool HomeView::stream_enabled() const {
    if (!guilds_) return false;
    return std::ranges::any_of(guilds_->snapshot().servers,
                               [](const core_guilds::Server& server) { return !server.rooms.empty(); });
}

// Mixed anew on each read, so the notifications set up in the constructor are enough to follow a
// palette change.
QColor HomeView::live_border() const {
    const auto& colors = ui_kit::tokens::Tokens::colors();
    return ui_kit::mix_oklab(colors.live, colors.border, kLiveBorderWeight);
}

QColor HomeView::live_border_hovered() const {
    const auto& colors = ui_kit::tokens::Tokens::colors();
    return ui_kit::mix_oklab(colors.live, colors.border_strong, kLiveBorderHoveredWeight);
}

qreal HomeView::cellWidth(qreal available, qreal basis, qreal gap) const {
    return home_cell_width(available, basis, gap);
}

void HomeView::send(HomeEvent event) {
    framework::update([&] { emit_event(event); });
}

void HomeView::open_navigation() {
    send(HomeEvent::OpenNavigation);
}

// Checks again itself, so a call made while no server has a room emits nothing.
void HomeView::stream_now() {
    if (stream_enabled()) send(HomeEvent::Transmit);
}

void HomeView::retry_servers() {
    send(HomeEvent::RetryServers);
}

void HomeView::sign_in() {
    send(HomeEvent::SignIn);
}

void HomeView::reopen_browser() {
    send(HomeEvent::ReopenSignIn);
}

void HomeView::cancel_sign_in() {
    send(HomeEvent::CancelSignIn);
}

void HomeView::retry_for_you() {
    framework::update([&] { reload(); });
}

void HomeView::join_room(const QString& server_id, const QString& room_id) {
    framework::update([&] {
        emit_event(core_guilds::Intent{core_guilds::Intent::JoinRoom{
            core_guilds::ServerId(server_id.toStdString()), core_guilds::RoomId(room_id.toStdString())}});
    });
}

// Looks the key up among the current rows; a click on a row that a refresh has since removed does
// nothing.
void HomeView::open_activity(const QString& row_key) {
    const auto it = std::ranges::find(row_intents_, row_key, &std::pair<QString, core_guilds::Intent>::first);
    if (it == row_intents_.end()) return;
    framework::update([&] { emit_event(it->second); });
}

}  // namespace feature_guilds
