#include "feature_messages/messages_view.h"

namespace feature_messages {

MessagesView::MessagesView(framework::Handle<core_guilds::Guilds> guilds,
                           std::shared_ptr<core_guilds::MessageSource> source, QWindow* window,
                           QObject* parent)
    : Entity(parent), guilds_(std::move(guilds)), source_(std::move(source)), window_(window) {}

void MessagesView::open_channel(const core_guilds::ServerId& server, const core_guilds::ChannelId& channel) {
    if (server_ == server && channel_ == channel) return;
    server_ = server;
    channel_ = channel;
    loaded_ = false;
    pending_thread_.reset();
    notify();
}

void MessagesView::show_thread(const core_guilds::MessageId& message) {
    if (!loaded_) pending_thread_ = message;
    notify();
}

void MessagesView::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    notify();
}

void MessagesView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

void MessagesView::clear() {
    server_.reset();
    channel_.reset();
    pending_thread_.reset();
    loaded_ = false;
    notify();
}

void MessagesView::refresh_placeholders() {
    notify();
}

}  // namespace feature_messages
