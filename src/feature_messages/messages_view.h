#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWindow>

#include "core_guilds/guilds.h"
#include "core_guilds/source.h"
#include "framework/entity.h"

namespace feature_messages {

// What the person does on the messages page besides writing.
enum class MessagesEvent : std::uint8_t { OpenNavigation = 0, Search = 1, SendFailed = 2 };

// The messages of the open channel, its threads and the composer.
class MessagesView final : public framework::Entity {
    Q_OBJECT
public:
    MessagesView(framework::Handle<core_guilds::Guilds> guilds,
                 std::shared_ptr<core_guilds::MessageSource> source, QWindow* window, QObject* parent);

    // Nothing when that channel is already open; otherwise starts loading its first page.
    void open_channel(const core_guilds::ServerId& server, const core_guilds::ChannelId& channel);
    // Opens the thread once the messages are loaded; until then it waits as the pending thread.
    void show_thread(const core_guilds::MessageId& message);
    // Only on a change; polling runs only while visible with a loaded channel and a polled source.
    void set_visible(bool visible);
    void set_narrow(bool narrow);
    // Forgets the open channel and everything shown for it.
    void clear();
    void refresh_placeholders();

    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] const std::optional<core_guilds::ServerId>& server() const { return server_; }
    [[nodiscard]] const std::optional<core_guilds::ChannelId>& channel() const { return channel_; }
    [[nodiscard]] const std::optional<core_guilds::MessageId>& pending_thread() const {
        return pending_thread_;
    }

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    std::shared_ptr<core_guilds::MessageSource> source_;
    QPointer<QWindow> window_;
    bool visible_ = false;
    bool loaded_ = false;
    bool narrow_ = false;
    std::optional<core_guilds::ServerId> server_;
    std::optional<core_guilds::ChannelId> channel_;
    std::optional<core_guilds::MessageId> pending_thread_;
};

}  // namespace feature_messages
