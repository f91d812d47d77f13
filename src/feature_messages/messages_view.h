#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core_guilds/guilds.h"
#include "core_guilds/source.h"
#include "feature_messages/calendar_day.h"
#include "feature_messages/message_list_model.h"
#include "feature_messages/messages_types.h"
#include "feature_messages/outbox.h"
#include "feature_messages/people.h"
#include "framework/concern_state.h"
#include "framework/entity.h"
#include "framework/executor.h"
#include "framework/timers.h"

namespace feature_messages {

class TabInterceptor;

// The open channel's conversation: its rows, loading and polling through the
// message source, sending with pending and failed rows, reactions, replies,
// the side panel and both composers' drafts. Reads `Guilds`, never changes it;
// what the Shell must do leaves as a MessagesEvent.
class MessagesView final : public framework::Entity {
    Q_OBJECT
    // One change signal per concern: a keystroke re-evaluates the drafts' bindings only.
    Q_PROPERTY(QString channelName READ channel_name NOTIFY channelChanged)
    Q_PROPERTY(QString topic READ topic NOTIFY channelChanged)
    Q_PROPERTY(QString channelPlaceholder READ channel_placeholder NOTIFY channelChanged)
    Q_PROPERTY(QString threadPlaceholder READ thread_placeholder NOTIFY channelChanged)
    Q_PROPERTY(QString alsoInChannelLabel READ also_in_channel_label NOTIFY channelChanged)
    Q_PROPERTY(bool loadFailed READ load_failed NOTIFY loadChanged)
    Q_PROPERTY(Centre centre READ centre NOTIFY loadChanged)
    Q_PROPERTY(QAbstractItemModel* messages READ messages_model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* threadMessages READ thread_model CONSTANT)
    // The panel drawn beside the conversation: a thread shows once it has its rows.
    Q_PROPERTY(feature_messages::side_panel::Kind shownPanel READ shown_panel NOTIFY panelChanged)
    // The root message's id of the thread shown; empty while none is.
    Q_PROPERTY(QString threadRoot READ thread_root NOTIFY panelChanged)
    Q_PROPERTY(bool alsoInChannel READ also_in_channel NOTIFY panelChanged)
    Q_PROPERTY(bool following READ following NOTIFY panelChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY narrowChanged)
    Q_PROPERTY(QString channelDraft READ channel_draft NOTIFY draftsChanged)
    Q_PROPERTY(QString threadDraft READ thread_draft NOTIFY draftsChanged)
    Q_PROPERTY(QString reactInsteadText READ react_instead_text NOTIFY draftsChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(QString replyingText READ replying_text NOTIFY replyChanged)
    Q_PROPERTY(QStringList quickReactions READ quick_reactions CONSTANT)
public:
    // What the centre shows: the rows, or with none the blank before the first load, the empty
    // channel, or the failed load (whose retry stands above the composer).
    enum class Centre { Rows, Blank, Empty, Failed };
    Q_ENUM(Centre)

    MessagesView(framework::Handle<core_guilds::Guilds> guilds,
                 std::shared_ptr<core_guilds::MessageSource> source, QWindow* window, QObject* parent);
    MessagesView(framework::Handle<core_guilds::Guilds> guilds,
                 std::shared_ptr<core_guilds::MessageSource> source, QWindow* window,
                 MessagesServices services, QObject* parent);
    ~MessagesView() override;

    // What the Shell calls.
    void open_channel(const core_guilds::ServerId& server, const core_guilds::ChannelId& channel);
    void show_thread(const core_guilds::MessageId& message);
    // Forgets the channel and what was read from the source, which is being swapped. Unsent
    // messages stay: they show again, failed with retry, when the same person's source is back.
    void clear();
    // Drops every unsent message: the person signs out.
    void discard_unsent();
    void set_visible(bool visible);
    void set_narrow(bool narrow);
    void refresh_placeholders();

    // Loading and polling.
    void load_first_page();
    void refresh();
    void restart_polling();

    // Panels.
    void open_thread_panel(const core_guilds::MessageId& root);
    void close_side_panel();
    void toggle_members();
    void toggle_following();
    void set_also_in_channel(bool on);

    // Writing. The submits answer whether a message left.
    bool submit(const QString& text);
    bool submit_thread_reply(const QString& text);
    void retry(const core_guilds::MessageId& id);
    void start_reply(const core_guilds::MessageId& id);
    void cancel_reply();
    void set_channel_draft(const QString& text);
    void set_thread_draft(const QString& text);
    // The channel composer's input took or lost the keyboard focus; with a window, the item
    // holding it then is the composer Tab answers for.
    void set_composer_focused(bool focused);
    // The page shows, or stopped showing, the react-instead bar: Tab reacts only while it is on screen.
    void set_react_hint_shown(bool shown) { react_hint_shown_ = shown; }

    // Reactions.
    void toggle_reaction(const core_guilds::MessageId& id, std::string_view key);
    [[nodiscard]] std::optional<ReactionSuggestion> reaction_suggestion() const;
    bool react_instead();

    // For QML: each runs as one update.
    Q_INVOKABLE void setChannelDraft(const QString& text);
    Q_INVOKABLE void setThreadDraft(const QString& text);
    Q_INVOKABLE void setComposerFocused(bool focused);
    Q_INVOKABLE void setReactHintShown(bool shown);
    Q_INVOKABLE void submitChannel();
    Q_INVOKABLE void submitThread();
    Q_INVOKABLE void retryMessage(const QString& id);
    Q_INVOKABLE void replyTo(const QString& id);
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void toggleReaction(const QString& id, const QString& key);
    Q_INVOKABLE void openThread(const QString& id);
    Q_INVOKABLE void closeSidePanel();
    Q_INVOKABLE void toggleMembers();
    Q_INVOKABLE void toggleFollowing();
    Q_INVOKABLE void setAlsoInChannel(bool on);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openNavigation();
    Q_INVOKABLE void openPalette();
    // The list's logical top row, told by the list as it moves; nothing observes it.
    Q_INVOKABLE void setTopRow(int row) { top_row_ = row > 0 ? static_cast<std::uint64_t>(row) : 0; }
    [[nodiscard]] std::uint64_t top_row() const { return top_row_; }

    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] bool loaded() const { return load_state_ == LoadState::Loaded; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] LoadState load_state() const { return load_state_; }
    [[nodiscard]] std::optional<core_guilds::ServerId> server() const;
    [[nodiscard]] std::optional<core_guilds::ChannelId> channel() const;
    // The people the rows are named against; a new copy only when the snapshot's people changed.
    [[nodiscard]] const People& people() const { return people_; }
    [[nodiscard]] const std::optional<core_guilds::MessageId>& pending_thread() const {
        return pending_thread_;
    }
    [[nodiscard]] const std::vector<core_guilds::Message>& rows() const { return *rows_; }
    [[nodiscard]] const std::optional<core_guilds::MessageId>& last_read() const { return last_read_; }
    [[nodiscard]] const SidePanel& side_panel() const { return side_panel_; }
    [[nodiscard]] std::optional<core_guilds::MessageId> reply_target() const;
    [[nodiscard]] std::uint64_t generation() const { return generation_; }
    [[nodiscard]] bool following() const { return following_; }
    [[nodiscard]] bool also_in_channel() const { return also_in_channel_; }
    [[nodiscard]] QString channel_name() const { return channel_name_; }
    [[nodiscard]] QString topic() const { return topic_; }
    [[nodiscard]] QString channel_draft() const { return channel_draft_; }
    [[nodiscard]] QString thread_draft() const { return thread_draft_; }
    [[nodiscard]] QString channel_placeholder() const { return channel_placeholder_; }
    [[nodiscard]] QString thread_placeholder() const { return thread_placeholder_; }
    [[nodiscard]] bool load_failed() const { return load_state_ == LoadState::Failed; }
    [[nodiscard]] Centre centre() const;
    [[nodiscard]] bool blank() const { return centre() == Centre::Blank; }
    [[nodiscard]] bool empty_channel() const { return centre() == Centre::Empty; }
    [[nodiscard]] bool thread_shown() const;
    [[nodiscard]] SidePanel::Kind shown_panel() const;
    [[nodiscard]] QString thread_root() const;
    [[nodiscard]] bool replying() const { return reply_target_.has_value(); }
    [[nodiscard]] QString replying_text() const;
    [[nodiscard]] QString react_instead_text() const;
    [[nodiscard]] QString also_in_channel_label() const;
    [[nodiscard]] MessageListModel* messages_model() const { return messages_; }
    [[nodiscard]] MessageListModel* thread_model() const { return thread_; }

signals:
    // "composer" or "thread-composer" should take the keyboard focus.
    void focusRequested(const QString& target);
    void scrollToEndRequested();
    void threadScrollToEndRequested();
    // The properties' change signals, by concern; emitted when a notification is delivered.
    void channelChanged();
    void loadChanged();
    void panelChanged();
    void narrowChanged();
    void draftsChanged();
    void replyChanged();

private:
    struct ReplyTarget {
        core_guilds::MessageId id;
        QString first_name;  // kept for a target that leaves the rows
    };
    // Calls for one chip reach the source one at a time, in order.
    struct ReactionKey {
        core_guilds::ServerId server;
        core_guilds::ChannelId channel;
        core_guilds::MessageId message;
        std::string reaction;
        auto operator<=>(const ReactionKey&) const = default;
    };
    struct ReactionLane {
        std::deque<bool> queued;
        bool in_flight = false;
        bool desired = false;  // the chip's state as the person left it
    };

    // What each concern's properties read, as last published.
    struct ChannelTexts {
        QString name;
        QString topic;
        QString placeholder;
        QString thread_placeholder;
        QString also_in_channel_label;
        bool operator==(const ChannelTexts&) const = default;
    };
    struct Load {
        LoadState state = LoadState::NotLoaded;
        Centre centre = Centre::Blank;
        bool operator==(const Load&) const = default;
    };
    struct Panel {
        SidePanel::Kind shown = SidePanel::Kind::None;
        QString thread_root;
        bool also_in_channel = false;
        bool following = true;
        bool operator==(const Panel&) const = default;
    };
    struct Drafts {
        QString channel;
        QString thread;
        QString react_instead;
        bool operator==(const Drafts&) const = default;
    };
    struct Reply {
        bool replying = false;
        QString text;
        bool operator==(const Reply&) const = default;
    };
    // What changed since the last publish: a draft alone touches only the drafts' values, so a key does
    // not compute the other concerns' texts (a reply's searches the rows and names its author).
    enum class Touched { Unknown, Drafts, All };
    // Hides Entity::notify inside the view, so every change but a draft's republishes every concern.
    void notify() {
        touched_ = Touched::All;
        Entity::notify();
    }
    void notify_drafts();
    // Emits the signal of each touched concern whose values differ from what was published.
    void publish();
    // Tab only acts for the live channel composer of the shown page, holding the focus now.
    [[nodiscard]] bool composer_holds_focus() const;
    [[nodiscard]] framework::Executor& writes() const;
    [[nodiscard]] std::optional<core_guilds::PersonId> me() const;

    [[nodiscard]] QStringList quick_reactions() const;
    [[nodiscard]] const core_guilds::Person* signed_in() const;
    [[nodiscard]] ListInputs list_inputs() const;
    [[nodiscard]] SharedRows thread_rows() const;
    [[nodiscard]] const core_guilds::Message* find_row(const core_guilds::MessageId& id) const;
    [[nodiscard]] bool is_open(const core_guilds::ChannelKey& channel) const;
    std::vector<core_guilds::Message>& mutable_rows();
    core_guilds::Message* row_mut(const core_guilds::MessageId& id);
    // The snapshot's people, copied only when they changed: every list input shares the copy.
    void take_people();
    void sync_lists();
    // The thread panel's list alone: what opening or closing a panel changes.
    void sync_thread();
    void put_rows(std::vector<core_guilds::Message> rows);

    void show_unsent_rows_only();
    void finish_first_load(std::uint64_t generation,
                           core_guilds::SourceResult<std::vector<core_guilds::Message>> page);
    void apply_page(std::uint64_t generation,
                    core_guilds::SourceResult<std::vector<core_guilds::Message>> page);
    void arm_poll(std::uint64_t generation, std::chrono::milliseconds interval);

    std::optional<core_guilds::Message> pending_row(const QString& text);
    std::optional<core_guilds::MessageId> post_channel_message(
        const QString& trimmed, std::optional<core_guilds::MessageId> reply_to);
    void send(const core_guilds::MessageId& pending_id);
    void finish_send(const core_guilds::MessageId& pending_id,
                     core_guilds::SourceResult<core_guilds::Message> stored);
    void replace_pending(const core_guilds::MessageId& pending_id, core_guilds::Message stored);

    void dispatch_reaction(const ReactionKey& key);
    void finish_reaction(const ReactionKey& key, bool on, bool stored);
    void revert_reaction(const ReactionKey& key, bool on);
    void keep_reactions_in_flight(std::vector<core_guilds::Message>& rows) const;

    framework::Handle<core_guilds::Guilds> guilds_;
    std::shared_ptr<core_guilds::MessageSource> source_;
    QPointer<QWindow> window_;
    bool had_window_ = false;
    MessagesServices services_;
    MessageListModel* messages_;
    MessageListModel* thread_;
    TabInterceptor* tab_ = nullptr;
    framework::Subscriptions subscriptions_;

    People people_;
    std::shared_ptr<std::vector<core_guilds::Message>> rows_;
    std::optional<core_guilds::ChannelKey> open_;
    QString channel_name_;
    QString topic_;
    LoadState load_state_ = LoadState::NotLoaded;
    std::uint64_t generation_ = 0;
    std::optional<core_guilds::MessageId> last_read_;
    std::optional<core_guilds::MessageId> pending_thread_;
    std::optional<ReplyTarget> reply_target_;
    SidePanel side_panel_;
    ReferenceDays days_;
    std::uint64_t pending_counter_ = 0;
    Outbox outbox_;
    std::map<ReactionKey, ReactionLane> reactions_;
    // Chips the source stored while the refresh under way may already have read the source.
    std::vector<std::pair<ReactionKey, bool>> settled_during_refresh_;

    framework::Timer poll_timer_;
    std::optional<std::uint64_t> refresh_in_flight_;  // the generation of the one refresh under way
    bool refresh_wanted_ = false;

    QString channel_draft_;
    QString thread_draft_;
    QString channel_placeholder_;
    QString thread_placeholder_;
    bool composer_focused_ = false;
    bool react_hint_shown_ = false;
    QPointer<QObject> composer_;  // the focused composer's input item, gone with it
    bool narrow_ = false;
    bool also_in_channel_ = false;
    bool following_ = true;
    bool visible_ = true;
    std::uint64_t top_row_ = 0;
    framework::ConcernState<ChannelTexts> published_channel_;
    framework::ConcernState<Load> published_load_;
    framework::ConcernState<Panel> published_panel_;
    framework::ConcernState<bool> published_narrow_;
    framework::ConcernState<Drafts> published_drafts_;
    framework::ConcernState<Reply> published_reply_;
    Touched touched_ = Touched::All;
};

}  // namespace feature_messages
