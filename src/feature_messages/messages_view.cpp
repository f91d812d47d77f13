// The view's state outside loading, sending and reactions: construction, the
// channel it shows, panels, drafts and what QML calls.
#include "feature_messages/messages_view.h"

#include <algorithm>
#include <utility>

#include "feature_messages/conversation.h"
#include "feature_messages/reactions.h"
#include "feature_messages/tab_interceptor.h"
#include "framework/globals.h"
#include "ui_kit/i18n/translations.h"

namespace feature_messages {
namespace {

constexpr int kMessageCallThreads = 4;
// With two threads, writes may overtake each other; the order of one reaction's calls comes from
// its lane, not from this pool.
constexpr int kMessageWriteThreads = 2;

core_guilds::MessageId id_of(const QString& text) {
    return core_guilds::MessageId(text.toStdString());
}

}  // namespace

// The values follow the member order of MessagesServices. first_load_at_once is left at false, so
// first pages are read in the background.
MessagesServices MessagesServices::standard() {
    return {std::make_shared<framework::ThreadPool>("message-calls", kMessageCallThreads),
            &framework::qt_timers(), &local_today, write_pool()};
}

std::shared_ptr<framework::Executor> MessagesServices::write_pool() {
    return std::make_shared<framework::ThreadPool>("message-writes", kMessageWriteThreads);
}

MessagesView::MessagesView(framework::Handle<core_guilds::Guilds> guilds,
                           std::shared_ptr<core_guilds::MessageSource> source, QWindow* window,
                           QObject* parent)
    : MessagesView(std::move(guilds), std::move(source), window, MessagesServices::standard(), parent) {}

// services.today is called while the members are set up, so it must be callable. Both list models
// are children of the view, and Qt deletes them with it.
MessagesView::MessagesView(framework::Handle<core_guilds::Guilds> guilds,
                           std::shared_ptr<core_guilds::MessageSource> source, QWindow* window,
                           MessagesServices services, QObject* parent)
    : Entity(parent),
      guilds_(std::move(guilds)),
      source_(std::move(source)),
      window_(window),
      had_window_(window != nullptr),
      services_(std::move(services)),
      messages_(new MessageListModel(MessageListModel::Rules::Channel, this)),
      thread_(new MessageListModel(MessageListModel::Rules::Thread, this)),
      rows_(std::make_shared<std::vector<core_guilds::Message>>()),
      days_(today_and_yesterday(services_.today())) {
    channel_name_ = ui_kit::i18n::t("messages.channel");
    channel_placeholder_ =
        ui_kit::i18n::t_args("messages.composer.placeholder", {{"channel", channel_name_}});
    thread_placeholder_ = ui_kit::i18n::t("messages.thread.placeholder");
    take_people();
    // Names, quotes and labels follow the people and the language.
    subscriptions_ += framework::observe(*guilds_, [this] {
        // The people come first, because sync_lists builds the list inputs from them.
        take_people();
        sync_lists();
        notify();
    });
    if (auto* translations = framework::try_global<ui_kit::i18n::Translations>()) {
        subscriptions_ += framework::observe(*translations, [this] {
            // list_inputs() takes a new labels revision, so the lists see changed inputs after a
            // language switch even when rows and people are the same.
            sync_lists();
            notify();
        });
    }
    connect(this, &Entity::changed, this, &MessagesView::publish);
    // Called once by hand, so the published values are filled before the first change is
    // announced.
    publish();
    // The guarded pointer turns the key press into a plain "not handled" once the view is gone.
    tab_ = new TabInterceptor(
        [self = QPointer<MessagesView>(this)] {
            return self && framework::update([&] { return self->react_instead(); });
        },
        this);
    messages_->reset(rows_, list_inputs());
}

MessagesView::~MessagesView() = default;

std::optional<core_guilds::ServerId> MessagesView::server() const {
    if (!open_) return std::nullopt;
    return open_->first;
}

std::optional<core_guilds::ChannelId> MessagesView::channel() const {
    if (!open_) return std::nullopt;
    return open_->second;
}

std::optional<core_guilds::MessageId> MessagesView::reply_target() const {
    if (!reply_target_) return std::nullopt;
    return reply_target_->id;
}

// Opening the channel already open does nothing; reload() is the way to read it again. The parts
// tied to the former channel are dropped, drafts are kept, and the load comes last because it
// works from open_.
void MessagesView::open_channel(const core_guilds::ServerId& server, const core_guilds::ChannelId& channel) {
    if (open_ && open_->first == server && open_->second == channel) return;
    // The id stands in as the name when the guild snapshot does not know the server or the
    // channel.
    channel_name_ = QString::fromStdString(channel.text());
    topic_.clear();
    if (const core_guilds::Server* s = guilds_->snapshot().server(server)) {
        if (const auto c = std::ranges::find(s->channels, channel, &core_guilds::Channel::id);
            c != s->channels.end()) {
            channel_name_ = QString::fromStdString(c->name);
            topic_ = QString::fromStdString(c->topic);
        }
    }
    open_ = core_guilds::ChannelKey{server, channel};
    reply_target_.reset();
    side_panel_ = {};
    // A thread asked for before this call is forgotten, so show_thread has to follow open_channel,
    // not come before it.
    pending_thread_.reset();
    refresh_placeholders();
    load_first_page();
}

// Before the page is there the wish is parked, and finish_first_load takes it up. Only the
// channel's own rows are searched, so the id of a reply or of an unknown message opens nothing.
void MessagesView::show_thread(const core_guilds::MessageId& message) {
    if (load_state_ != LoadState::Loaded) {
        pending_thread_ = message;
        return;
    }
    if (std::ranges::find(*rows_, message, &core_guilds::Message::id) != rows_->end()) {
        open_thread_panel(message);
    }
}

// Empties the view and makes answers still on their way out of date through the new generation.
// The outbox and the drafts stay; unsent messages go only with discard_unsent().
void MessagesView::clear() {
    ++generation_;
    open_.reset();
    // A new list instead of emptying the old one, which the models may still share.
    rows_ = std::make_shared<std::vector<core_guilds::Message>>();
    last_read_.reset();
    reply_target_.reset();
    pending_thread_.reset();
    side_panel_ = {};
    load_state_ = LoadState::NotLoaded;
    poll_timer_.cancel();
    refresh_wanted_ = false;
    messages_->reset(rows_, list_inputs());
    sync_lists();
    notify();
}

// Rows already on show are not touched. A send under way still runs, but finish_send finds no
// entry for it and announces no failure.
void MessagesView::discard_unsent() {
    outbox_.clear();
}

// A view shown again refreshes at once instead of waiting out an interval. If its first page is
// still loading, nothing starts here: finish_first_load calls restart_polling, which looks at
// visible_.
void MessagesView::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    const auto interval = source_->poll_interval();
    if (visible && interval && load_state_ == LoadState::Loaded) {
        refresh();
        restart_polling();
    } else {
        poll_timer_.cancel();
    }
}

void MessagesView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

// Reads channel_name_, so the name has to be set before this is called.
void MessagesView::refresh_placeholders() {
    channel_placeholder_ =
        ui_kit::i18n::t_args("messages.composer.placeholder", {{"channel", channel_name_}});
    thread_placeholder_ = ui_kit::i18n::t("messages.thread.placeholder");
    notify();
}

// Does not check that the root is among the rows. If it is missing, the thread list stays empty
// and shown_panel() reports no panel.
void MessagesView::open_thread_panel(const core_guilds::MessageId& root) {
    side_panel_ = {SidePanel::Kind::Thread, root};
    // Heard by a panel already made; one this change makes opens at its end by itself.
    emit threadScrollToEndRequested();
    emit focusRequested(QStringLiteral("thread-composer"));
    sync_thread();
    notify();
}

// Focus moves to the composer only when a panel was really open, so a stray call does not pull it
// there.
void MessagesView::close_side_panel() {
    if (side_panel_.kind == SidePanel::Kind::None) return;
    side_panel_ = {};
    emit focusRequested(QStringLiteral("composer"));
    sync_thread();
    notify();
}

// Closed by the header's button, the panel leaves the keys on that button; only its own × hands them
// to the composer.
void MessagesView::toggle_members() {
    // Members take the place of an open thread, whose list sync_thread then empties. A second call
    // closes the panel.
    side_panel_ =
        side_panel_.kind == SidePanel::Kind::Members ? SidePanel{} : SidePanel{SidePanel::Kind::Members, {}};
    sync_thread();
    notify();
}

void MessagesView::toggle_following() {
    following_ = !following_;
    notify();
}

void MessagesView::set_also_in_channel(bool on) {
    if (on == also_in_channel_) return;
    also_in_channel_ = on;
    notify();
}

// The name is stored with the id, so replying_text() can still name the author after the message
// has left the rows. A message not found gets the general "someone" text.
void MessagesView::start_reply(const core_guilds::MessageId& id) {
    const auto* row = find_row(id);
    reply_target_ =
        ReplyTarget{id, row ? row::author_names(people_, *row).first : ui_kit::i18n::t("app.someone")};
    emit focusRequested(QStringLiteral("composer"));
    notify();
}

void MessagesView::cancel_reply() {
    if (!reply_target_) return;
    reply_target_.reset();
    notify();
}

void MessagesView::set_channel_draft(const QString& text) {
    if (text == channel_draft_) return;
    channel_draft_ = text;
    notify_drafts();
}

void MessagesView::set_thread_draft(const QString& text) {
    if (text == thread_draft_) return;
    thread_draft_ = text;
    notify_drafts();
}

void MessagesView::set_composer_focused(bool focused) {
    composer_focused_ = focused;
    // Remembers which item had the focus, for composer_holds_focus() to compare with later.
    composer_ = focused && window_ ? window_->focusObject() : nullptr;
}

// The flag alone is not enough when there is a window: its focus object must still be the item
// remembered when the composer reported focus. A hidden view never holds it.
bool MessagesView::composer_holds_focus() const {
    if (!visible_ || !composer_focused_) return false;
    // Without a window there is no item to ask: the flag alone speaks for the composer.
    if (!had_window_) return true;
    return window_ && composer_ && window_->focusObject() == composer_;
}

// Rows win over the load state, so unsent messages stay in sight even when the first load failed.
// Without rows, the state picks between blank, empty and failed.
MessagesView::Centre MessagesView::centre() const {
    if (!rows_->empty()) return Centre::Rows;
    switch (load_state_) {
        case LoadState::NotLoaded:
            return Centre::Blank;
        case LoadState::Loaded:
            return Centre::Empty;
        case LoadState::Failed:
            break;
    }
    return Centre::Failed;
}

// Looks at the thread model, not at rows_, so the answer is right only after sync_thread() has run
// for the latest change.
bool MessagesView::thread_shown() const {
    return side_panel_.kind == SidePanel::Kind::Thread && !thread_->rows()->empty();
}

// side_panel_ is what was asked for, this is what can be shown: a thread whose root has left the
// rows counts as no panel, yet shows again if the root returns.
SidePanel::Kind MessagesView::shown_panel() const {
    if (side_panel_.kind == SidePanel::Kind::Thread && !thread_shown()) return SidePanel::Kind::None;
    return side_panel_.kind;
}

QString MessagesView::thread_root() const {
    return thread_shown() ? QString::fromStdString(side_panel_.root.text()) : QString();
}

QString MessagesView::replying_text() const {
    if (!reply_target_) return {};
    // A target still among the rows is named as the people are now; one that left keeps its name.
    const auto* row = find_row(reply_target_->id);
    const QString name = row ? row::author_names(people_, *row).first : reply_target_->first_name;
    return ui_kit::i18n::t_args("messages.replying_to", {{"name", name}});
}

// Built from the same suggestion react_instead() acts on, so the hint names the message that Tab
// would react to.
QString MessagesView::react_instead_text() const {
    const auto suggestion = reaction_suggestion();
    if (!suggestion) return {};
    return ui_kit::i18n::t_args("messages.react_instead", {{"name", suggestion->name},
                                                           {"key", QString::fromStdString(suggestion->key)}});
}

QString MessagesView::also_in_channel_label() const {
    return ui_kit::i18n::t_args("messages.thread.also", {{"channel", channel_name_}});
}

QStringList MessagesView::quick_reactions() const {
    QStringList keys;
    for (const auto key : kQuickReactions)
        keys.push_back(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    return keys;
}

// Marks the next publish as drafts only, and just when nothing else has been marked since the last
// one, so a wider change is not cut down to the drafts.
void MessagesView::notify_drafts() {
    if (touched_ == Touched::Unknown) touched_ = Touched::Drafts;
    Entity::notify();
}

// Sorts the view's state into groups, each with its own signal. Typing touches only the drafts
// group, which spares working out the others on each keystroke.
void MessagesView::publish() {
    // Unknown (an announcement not raised here) republishes everything, as a change of all would.
    const bool drafts_only = std::exchange(touched_, Touched::Unknown) == Touched::Drafts;
    if (!drafts_only) {
        framework::publish(
            published_channel_,
            {channel_name_, topic_, channel_placeholder_, thread_placeholder_, also_in_channel_label()}, this,
            &MessagesView::channelChanged);
        framework::publish(published_load_, {load_state_, centre()}, this, &MessagesView::loadChanged);
        framework::publish(published_panel_, {shown_panel(), thread_root(), also_in_channel_, following_},
                           this, &MessagesView::panelChanged);
        framework::publish(published_narrow_, narrow_, this, &MessagesView::narrowChanged);
    }
    // Published in both cases, since the react hint depends on the rows and the people as well as
    // on the draft.
    framework::publish(published_drafts_, {channel_draft_, thread_draft_, react_instead_text()}, this,
                       &MessagesView::draftsChanged);
    if (!drafts_only) {
        framework::publish(published_reply_, {replying(), replying_text()}, this,
                           &MessagesView::replyChanged);
    }
}

// Without a pool for writes they share the one for reads, so services.background must be set in
// that case.
framework::Executor& MessagesView::writes() const {
    return services_.writes ? *services_.writes : *services_.background;
}

std::optional<core_guilds::PersonId> MessagesView::me() const {
    return guilds_->snapshot().me;
}

// Stricter than me(): null also when the id is set but the snapshot has no such person. Posting
// and reacting ask this one.
const core_guilds::Person* MessagesView::signed_in() const {
    const auto& snapshot = guilds_->snapshot();
    return snapshot.me ? snapshot.person(*snapshot.me) : nullptr;
}

bool MessagesView::is_open(const core_guilds::ChannelKey& channel) const {
    return open_ && *open_ == channel;
}

// The labels member is not listed, so its default takes the current language revision at each
// call.
ListInputs MessagesView::list_inputs() const {
    return {people_, days_, last_read_};
}

// Builds a new list with the root first: a root with two replies gives three rows. It is empty
// when no thread is open or the root is not among the channel's rows.
SharedRows MessagesView::thread_rows() const {
    auto thread = std::make_shared<std::vector<core_guilds::Message>>();
    if (side_panel_.kind != SidePanel::Kind::Thread) return thread;
    const auto root = std::ranges::find(*rows_, side_panel_.root, &core_guilds::Message::id);
    if (root == rows_->end()) return thread;
    thread->push_back(*root);
    thread->insert(thread->end(), root->replies.begin(), root->replies.end());
    return thread;
}

const core_guilds::Message* MessagesView::find_row(const core_guilds::MessageId& id) const {
    return conversation::find_message(*rows_, id);
}

// Every in-place change of the rows goes through here, which keeps lists already handed to the
// models unchanged. Pointers from an earlier find_row may lead into the old copy, so look rows up
// again afterwards.
std::vector<core_guilds::Message>& MessagesView::mutable_rows() {
    // The list models hold a share: copy before the first change.
    if (rows_.use_count() > 1) rows_ = std::make_shared<std::vector<core_guilds::Message>>(*rows_);
    return *rows_;
}

core_guilds::Message* MessagesView::row_mut(const core_guilds::MessageId& id) {
    // Looked up first, so an unknown id does not cost a copy of all rows. The second search is
    // needed because the copy holds the row at another address.
    if (find_row(id) == nullptr) return nullptr;
    return conversation::find_message(mutable_rows(), id);
}

// A new list is made each time, so the models keep the old one to compare with in show().
void MessagesView::put_rows(std::vector<core_guilds::Message> rows) {
    rows_ = std::make_shared<std::vector<core_guilds::Message>>(std::move(rows));
}

void MessagesView::take_people() {
    const auto& snapshot = guilds_->snapshot();
    // People are rebuilt only when the snapshot differs from them, as guild changes may concern
    // other things.
    if (!people_.same_as(snapshot)) people_ = People(snapshot);
}

// Call it after changing rows, people, days or the unread mark, and before notify(): publish()
// reads the thread model to decide which panel is shown.
void MessagesView::sync_lists() {
    messages_->show(rows_, list_inputs());
    sync_thread();
}

void MessagesView::sync_thread() {
    // A thread gets no unread mark; that belongs to the channel list alone.
    thread_->show(thread_rows(), {people_, days_, std::nullopt});
}

// From here down are the calls QML makes. Each does its work inside framework::update and turns
// string ids into message ids where needed.
void MessagesView::setChannelDraft(const QString& text) {
    framework::update([&] { set_channel_draft(text); });
}

void MessagesView::setThreadDraft(const QString& text) {
    framework::update([&] { set_thread_draft(text); });
}

void MessagesView::setComposerFocused(bool focused) {
    framework::update([&] { set_composer_focused(focused); });
}

void MessagesView::setReactHintShown(bool shown) {
    framework::update([&] { set_react_hint_shown(shown); });
}

void MessagesView::submitChannel() {
    // submit() receives the very draft it clears, which works because it trims the text into a
    // copy first. submitThread() relies on the same.
    framework::update([&] { submit(channel_draft_); });
}

void MessagesView::submitThread() {
    framework::update([&] { submit_thread_reply(thread_draft_); });
}

void MessagesView::retryMessage(const QString& id) {
    framework::update([&] { retry(id_of(id)); });
}

void MessagesView::replyTo(const QString& id) {
    framework::update([&] { start_reply(id_of(id)); });
}

void MessagesView::cancelReply() {
    framework::update([&] { cancel_reply(); });
}

void MessagesView::toggleReaction(const QString& id, const QString& key) {
    framework::update([&] { toggle_reaction(id_of(id), key.toStdString()); });
}

void MessagesView::openThread(const QString& id) {
    // Opens the panel directly, without the wait for the first page that show_thread has.
    framework::update([&] { open_thread_panel(id_of(id)); });
}

void MessagesView::closeSidePanel() {
    framework::update([&] { close_side_panel(); });
}

void MessagesView::toggleMembers() {
    framework::update([&] { toggle_members(); });
}

void MessagesView::toggleFollowing() {
    framework::update([&] { toggle_following(); });
}

void MessagesView::setAlsoInChannel(bool on) {
    framework::update([&] { set_also_in_channel(on); });
}

// Reads the open channel's first page again, also after a failed load. Unlike open_channel it
// keeps the reply target and the side panel, and with no channel open it does nothing.
void MessagesView::reload() {
    framework::update([&] { load_first_page(); });
}

void MessagesView::openNavigation() {
    // The view does not navigate itself; it raises an event for the Shell to act on.
    framework::update([&] { emit_event(MessagesEvent::OpenNavigation); });
}

void MessagesView::openPalette() {
    framework::update([&] { emit_event(MessagesEvent::OpenPalette); });
}

}  // namespace feature_messages
