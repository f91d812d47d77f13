/*
 * Translates API messages into the guild model and typed text back into the API's mention tokens.
 * Pages and reply lists both go through map_message, which works out the local time, the author,
 * the rendered mentions and the reactions of one message. Incoming tokens are rendered as "@" and
 * a name, and encode_mentions goes the other way by finding names in the text. Both directions
 * read the same GuildDirectory and keep no state between calls.
 */
#include "core_guilds_api/map_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <ranges>

#include "base/rfc3339.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "core_guilds_api/map_servers.h"

namespace core_guilds_api {
namespace {

using core_guilds::CalendarDate;
using core_guilds::Message;
using core_guilds::MessageReaction;

constexpr std::string_view kTokenOpen = "<@";
constexpr char kTokenClose = '>';

struct LocalTime {
    std::string display;  // "%H:%M", empty when the time was unreadable
    std::optional<CalendarDate> date;
};

// The computer's offset at that instant, summer time included; UTC when the zone can't tell.
std::int64_t local_offset_seconds(std::chrono::sys_seconds instant) {
    const std::time_t time = instant.time_since_epoch().count();
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

LocalTime local_time(std::string_view created_at, UtcOffset utc_offset) {
    const auto parsed = base::parse_rfc3339(created_at);
    // An unreadable time gives an empty display and no date; the message itself is still mapped.
    if (!parsed) return {};
    const std::int64_t offset = utc_offset ? *utc_offset : local_offset_seconds(parsed->utc);
    // The offset is added to the UTC instant and the sum is then split as if it were UTC, so the
    // date moves along with the clock: 23:30 with an offset of 7200 seconds becomes 01:30 on the
    // next day.
    const auto local = parsed->utc + std::chrono::seconds{offset};
    // Rounds down rather than towards zero, so the time of day stays between 0 and 24 hours for
    // instants before 1970 too.
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{local - day};
    char display[8];
    std::snprintf(display, sizeof display, "%02d:%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()));
    return {display, CalendarDate{static_cast<std::int32_t>(int{date.year()}), unsigned{date.month()},
                                  unsigned{date.day()}}};
}

bool is_token_id(std::string_view id) {
    const auto allowed = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
    };
    // An empty id is refused as well, which is how render_mentions rejects a token that has no
    // closing character.
    return !id.empty() && std::ranges::all_of(id, allowed);
}

// Known members' tokens become "@" and their name; anything else stays as it came.
std::string render_mentions(std::string_view content, const GuildDirectory& directory) {
    std::string out;
    out.reserve(content.size());
    std::size_t at = 0;
    while (at < content.size()) {
        const auto open = content.find(kTokenOpen, at);
        if (open == std::string_view::npos) break;
        out.append(content.substr(at, open - at));
        const auto id_begin = open + kTokenOpen.size();
        const auto close = content.find(kTokenClose, id_begin);
        const auto id =
            close == std::string_view::npos ? std::string_view{} : content.substr(id_begin, close - id_begin);
        const std::string* name = nullptr;
        if (is_token_id(id)) {
            // The own member is shown by the account's display name, whatever name the server has
            // for that member.
            name = id == directory.current_member_id() ? &directory.viewer_name() : directory.name_of(id);
        }
        // Only the opening is copied and the search goes on right behind it, because a real token
        // may start inside the rejected one. In "<@x <@12>" the first id reads "x <@12" and fails;
        // the second try finds 12 and, if that member is known, replaces it.
        if (name == nullptr) {
            out.append(kTokenOpen);
            at = id_begin;
            continue;
        }
        out += '@';
        out += *name;
        at = close + 1;
    }
    out.append(content.substr(std::min(at, content.size())));
    return out;
}

bool written_by_me(const WireMessage& wire, const GuildDirectory& directory) {
    return wire.author && wire.author->member_id == directory.current_member_id();
}

bool mentions_me(const WireMessage& wire, const GuildDirectory& directory) {
    // Comes before the test for everyone, so a person's own message never counts as mentioning
    // them.
    if (written_by_me(wire, directory)) return false;
    return wire.mentions_everyone ||
           std::ranges::find(wire.mentions, directory.current_member_id()) != wire.mentions.end();
}

bool is_word_character(char32_t c) {
    return c == U'_' || base::is_alphanumeric(c);
}

bool word_character_at(std::string_view text, std::size_t at) {
    return at < text.size() && is_word_character(base::decode_utf8_at(text, at).value);
}

struct Mention {
    std::string_view member_id;
    std::string_view name;
};

// What the "@" at `at` names: the longest name that follows it whole, when that name belongs to one
// member alone. Only the ends of words up to the directory's longest name are looked up, so the work
// does not grow with the number of members.
std::optional<Mention> mention_at(std::string_view text, std::size_t at, const GuildDirectory& directory) {
    // The "@" is one byte long, so the candidate name starts at the next byte; all lengths below
    // are bytes counted from there.
    const auto rest = text.substr(at + 1);
    // An empty name would turn every lone "@" into a mention.
    for (std::size_t length = std::min(rest.size(), directory.longest_name()); length > 0; --length) {
        // A name may end only where no word character follows; the end of the text qualifies too.
        // In "@Ann Lee!" with members Ann and Ann Lee, the longer name is tried first and wins,
        // since "!" comes after it.
        if (word_character_at(rest, length)) continue;
        const auto name = rest.substr(0, length);
        const GuildDirectory::Owners* owners = directory.owners_of(name);
        if (owners == nullptr) continue;
        // A shared name ends the search instead of moving on to a shorter one: if two members are
        // called Ann Lee, falling back to Ann would address somebody the text did not name.
        if (owners->several) return std::nullopt;
        return Mention{owners->member_id, name};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Message> map_message(const WireMessage& wire, const GuildDirectory& directory,
                                   UtcOffset utc_offset) {
    if (wire.deleted) return std::nullopt;
    auto [display_time, date] = local_time(wire.created_at, utc_offset);
    const auto author =
        wire.author ? person_for_member(directory, wire.author->member_id) : core_guilds::PersonId{};
    Message message(wire.id, author.text(), display_time, render_mentions(wire.content, directory));
    // Taken from the message's own author record, so a name can be shown even for an author the
    // directory does not know.
    if (wire.author) message.author_name = member_display_name(wire.author->name, wire.author->username);
    message.date = date;
    if (wire.reply_to) message.reply_to = core_guilds::MessageId(wire.reply_to->id);
    message.edited = wire.edited_at.has_value();
    message.mentions_me = mentions_me(wire, directory);
    message.reactions = map_reactions(wire.reactions);
    return message;
}

std::vector<Message> map_message_page(const std::vector<WireMessage>& page, const GuildDirectory& directory,
                                      UtcOffset utc_offset, std::uint32_t unread_budget,
                                      const ReplyProvider& replies) {
    std::vector<Message> out;
    out.reserve(page.size());
    for (const auto& wire : page) {
        auto message = map_message(wire, directory, utc_offset);
        // Skipping before the budget is touched means a deleted message uses up none of the unread
        // count.
        if (!message) continue;
        // The budget belongs to the newest messages, so it is spent while the page still runs
        // newest first, and the order is turned only afterwards. With a budget of 2 and a page of
        // own, A, B, C, the messages A and B become unread and the result is C, B, A, own.
        if (unread_budget > 0 && !written_by_me(wire, directory)) {
            message->unread = true;
            --unread_budget;
        }
        if (wire.thread) message->replies = replies(wire.id);
        out.push_back(std::move(*message));
    }
    std::ranges::reverse(out);
    return out;
}

std::vector<Message> map_reply_list(const std::vector<WireMessage>& replies, const GuildDirectory& directory,
                                    UtcOffset utc_offset) {
    std::vector<Message> out;
    out.reserve(replies.size());
    // Nothing is counted off from the newest end here, so the list can be walked backwards
    // directly.
    for (const auto& wire : replies | std::views::reverse) {
        if (auto message = map_message(wire, directory, utc_offset)) out.push_back(std::move(*message));
    }
    return out;
}

std::vector<MessageReaction> map_reactions(const std::vector<WireReaction>& reactions) {
    constexpr std::int64_t kMost = std::numeric_limits<std::uint32_t>::max();
    std::vector<MessageReaction> out;
    for (const auto& reaction : reactions) {
        // Drops zero and negative counts, which also keeps the cast below from wrapping a negative
        // number into a huge one.
        if (reaction.count < 1) continue;
        out.push_back(
            {reaction.key, static_cast<std::uint32_t>(std::min(reaction.count, kMost)), reaction.me});
    }
    return out;
}

std::string encode_mentions(std::string_view text, const GuildDirectory& directory) {
    const auto chars = base::decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const auto& c = chars[i];
        // An "@" directly after a word character is ordinary text, as in a mail address. This also
        // holds behind a mention: in "@Ann@Bob", once Ann has been replaced, the second "@"
        // follows an "n" and stays as typed.
        const bool candidate = c.value == U'@' && (i == 0 || !is_word_character(chars[i - 1].value));
        if (const auto mention = candidate ? mention_at(text, c.begin, directory) : std::nullopt) {
            out.append(kTokenOpen);
            out.append(mention->member_id);
            out += kTokenClose;
            // Byte position just past the name. In "hi @Ann!" the "@" ends at 4, so this is 7, and
            // the loop below moves on to the last "n"; the outer step then lands on "!". Without
            // the skip the name would be written again behind its token.
            const auto after = c.end + mention->name.size();
            while (i + 1 < chars.size() && chars[i + 1].begin < after) ++i;
            continue;
        }
        // Copies the bytes as they came instead of encoding the decoded value again.
        out.append(text.substr(c.begin, c.end - c.begin));
    }
    return out;
}

}  // namespace core_guilds_api
