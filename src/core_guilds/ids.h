#pragma once

#include <compare>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace core_guilds {

// An identifier over one shared, immutable text. Copies share the text;
// equality, order and hashing go by the text's content, so two ids built
// separately from the same text are equal. Any text, the empty one included,
// is a valid id. `Tag` only keeps the five kinds of id apart.
template <typename Tag>
class Id {
public:
    Id() : text_(empty_text()) {}
    explicit Id(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    explicit Id(std::string_view text) : Id(std::string(text)) {}
    explicit Id(const char* text) : Id(std::string(text)) {}

    [[nodiscard]] const std::string& text() const { return *text_; }

    friend bool operator==(const Id& a, const Id& b) { return a.text_ == b.text_ || *a.text_ == *b.text_; }
    friend std::strong_ordering operator<=>(const Id& a, const Id& b) { return *a.text_ <=> *b.text_; }

    // The debug form: the type's name with the text as its one field, `ServerId("s1")`.
    friend std::ostream& operator<<(std::ostream& out, const Id& id) {
        return out << Tag::kTypeName << "(\"" << id.text() << "\")";
    }

private:
    static const std::shared_ptr<const std::string>& empty_text() {
        static const auto empty = std::make_shared<const std::string>();
        return empty;
    }

    std::shared_ptr<const std::string> text_;
};

struct ServerIdTag {
    static constexpr std::string_view kTypeName = "ServerId";
};
struct ChannelIdTag {
    static constexpr std::string_view kTypeName = "ChannelId";
};
struct RoomIdTag {
    static constexpr std::string_view kTypeName = "RoomId";
};
struct MessageIdTag {
    static constexpr std::string_view kTypeName = "MessageId";
};
struct PersonIdTag {
    static constexpr std::string_view kTypeName = "PersonId";
};

using ServerId = Id<ServerIdTag>;
using ChannelId = Id<ChannelIdTag>;
using RoomId = Id<RoomIdTag>;
using MessageId = Id<MessageIdTag>;
using PersonId = Id<PersonIdTag>;

// The key under which a channel's messages are kept.
using ChannelKey = std::pair<ServerId, ChannelId>;

}  // namespace core_guilds

template <typename Tag>
struct std::hash<core_guilds::Id<Tag>> {
    std::size_t operator()(const core_guilds::Id<Tag>& id) const noexcept {
        return std::hash<std::string>{}(id.text());
    }
};
