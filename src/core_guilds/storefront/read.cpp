/*
 * Turns a JSON body into a typed record, or into an error that names the record and key where
 * reading failed. The entry function starts at the root record, whose fields() yields a
 * compile-time table of keys and a matching table of reader functions. Values, lists and nested
 * records are then read recursively, straight into their final place. One failure place is shared
 * by the whole recursion, and the first level to fill it wins.
 */
#include "core_guilds/storefront/read.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "base/json_reader.h"
#include "base/json_record.h"

namespace core_guilds::storefront {

namespace {

using base::JsonReader;
using base::JsonResult;

// Where the first failure happened. Set once, by the innermost record that knows
// the key; the reader's error travels back up unchanged.
struct FailurePlace {
    // Both views point at type names and key literals with static storage, so they stay valid
    // while the recursion unwinds.
    std::string_view record;
    std::string_view key;
    bool known = false;

    // Outer levels call this too as the error passes through them. If username fails inside a
    // message's author, the author record sets the place first and the later call for the key
    // "author" changes nothing.
    void set(std::string_view record_name, std::string_view field_key) {
        if (known) return;
        record = record_name;
        key = field_key;
        known = true;
    }
};

// Declared ahead because the recursion is mutual: read_value calls this for a nested record, and
// the record's fields come back to read_value.
template <StorefrontRecord R>
JsonResult<void> read_into(JsonReader& reader, R& record, FailurePlace& place);

// The member's type picks the branch at compile time. An optional peels off one layer and a list
// reads each element through this same function, so optional lists of records need no code of
// their own.
template <typename T>
JsonResult<void> read_value(JsonReader& reader, T& out, FailurePlace& place) {
    if constexpr (kIsOptional<T>) {
        // Null has to be ruled out before the value is created, since emplace() below would leave
        // the optional holding a value.
        auto null = reader.read_null_if_present();
        if (!null) return std::unexpected(null.error());
        if (*null) {
            out.reset();
            return {};
        }
        return read_value(reader, out.emplace(), place);
    } else if constexpr (kIsSequence<T>) {
        std::size_t left_before_first = 0;
        return base::read_json_array(reader, [&](JsonReader& element_reader) -> JsonResult<void> {
            // This must run before emplace_back, while the list is still empty, so that the count
            // is taken just ahead of the first element.
            if (out.empty()) left_before_first = element_reader.bytes_left();
            // The element is created first and filled in place. The reference stays valid because
            // the list does not grow again until this read is done.
            auto read = read_value(element_reader, out.emplace_back(), place);
            if constexpr (StorefrontRecord<typename T::value_type>) {
                // Room for as many records as the rest of the body could hold at the first one's size:
                // a server's members are most of its detail, and their list then seldom moves as it grows.
                if (read && out.size() == 1) {
                    // With 1000 bytes left before the first record and 900 after it, the size is
                    // 101 and the reserve is 1 + 900 / 101 = 9 records. The extra byte allows for
                    // a separator and keeps the divisor above zero.
                    const std::size_t first_size = left_before_first - element_reader.bytes_left() + 1;
                    out.reserve(1 + element_reader.bytes_left() / first_size);
                }
            }
            return read;
        });
    } else if constexpr (StorefrontRecord<T>) {
        return read_into(reader, out, place);
    } else if constexpr (std::same_as<T, std::string>) {
        return reader.read_string_into(out);
    } else if constexpr (std::same_as<T, bool>) {
        auto flag = reader.read_bool();
        if (!flag) return std::unexpected(flag.error());
        out = *flag;
        return {};
    } else {
        // A member of another type, such as a double or a 32-bit integer, stops the build here
        // instead of being converted silently.
        static_assert(std::same_as<T, std::int64_t>, "records hold texts, i64, booleans, lists and records");
        auto number = reader.read_i64();
        if (!number) return std::unexpected(number.error());
        out = *number;
        return {};
    }
}

// Holds two parallel tables for a record, keys and reader functions. Both are built from the same
// index sequence, so entry i of one belongs to entry i of the other.
template <StorefrontRecord R>
struct Schema {
    static constexpr std::size_t kCount = kKeyCount<R>;
    using Reader = JsonResult<void> (*)(JsonReader&, R&, FailurePlace&);

    template <std::size_t... I>
    static constexpr std::array<base::JsonField, kCount> keys(std::index_sequence<I...>) {
        constexpr auto fields = R::fields();
        return {base::JsonField{std::get<I>(fields).key, std::get<I>(fields).kOptional
                                                             ? base::JsonPresence::Optional
                                                             : base::JsonPresence::Required}...};
    }

    // Instantiated once per key, which gives every field a function with the same signature
    // however different the member types are; that is what lets them share one array.
    template <std::size_t I>
    static JsonResult<void> read_field(JsonReader& reader, R& record, FailurePlace& place) {
        constexpr auto field = std::get<I>(R::fields());
        auto result = read_value(reader, record.*field.member, place);
        // For a plain value this is the innermost level that knows the key. A nested record that
        // failed inside has already set the place, and this call then has no effect.
        if (!result) place.set(R::kTypeName.view(), field.key);
        return result;
    }

    template <std::size_t... I>
    static constexpr std::array<Reader, kCount> readers(std::index_sequence<I...>) {
        return {&read_field<I>...};
    }

    static constexpr auto kFields = keys(std::make_index_sequence<kCount>{});
    static constexpr auto kReaders = readers(std::make_index_sequence<kCount>{});
};

template <StorefrontRecord R>
JsonResult<void> read_into(JsonReader& reader, R& record, FailurePlace& place) {
    // A value that is no record at all is the holder's fault: its key names the place.
    auto kind = reader.peek_kind();
    // Noted before reading, because the reader moves on. For "members":[3] the element is a
    // number, so its record sets nothing and the holder's read_field reports the key "members".
    const bool is_record_shaped = kind && (*kind == base::JsonKind::Object || *kind == base::JsonKind::Array);
    auto result = base::read_json_record(reader, R::kTypeName.view(), Schema<R>::kFields,
                                         [&](std::size_t index, JsonReader& field_reader) {
                                             return Schema<R>::kReaders[index](field_reader, record, place);
                                         });
    // Reached with the place still unset when the failure lies in the record as a whole, such as a
    // missing required key. The record is then named with an empty key.
    if (!result && is_record_shaped) place.set(R::kTypeName.view(), {});
    return result;
}

}  // namespace

template <ResponseRecord R>
std::expected<R, ReadError> read_record(std::string_view body) {
    // Filled in place and returned only on success, so a caller never sees a half-read record.
    R record;
    FailurePlace place;
    auto result = base::read_json_document(
        body, [&](JsonReader& reader) { return read_into(reader, record, place); },
        base::JsonReaderOptions{.found_values = base::JsonFoundValues::KindOnly});
    if (!result) {
        // Covers failures that no level claimed, such as a body that is just a number: the root
        // record is named, with an empty key.
        place.set(R::kTypeName.view(), {});
        return std::unexpected(ReadError{std::string(place.record), std::string(place.key), result.error()});
    }
    return record;
}

// The template is defined in this source file, so other files can link only against the types
// instantiated here. A new response record needs its own line in this list.
template std::expected<GetStorefrontGuildsResponse, ReadError> read_record(std::string_view);
template std::expected<GetStorefrontProfileResponse, ReadError> read_record(std::string_view);
template std::expected<GetStorefrontGuildsByGuildIdResponse, ReadError> read_record(std::string_view);
template std::expected<PostStorefrontGuildsByGuildIdTokenResponse, ReadError> read_record(std::string_view);
template std::expected<GetStorefrontGuildsByGuildIdThreadsResponse, ReadError> read_record(std::string_view);
template std::expected<GetStorefrontGuildsByGuildIdVoiceStatesResponse, ReadError> read_record(
    std::string_view);
template std::expected<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse, ReadError>
    read_record(std::string_view);
template std::expected<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesResponse, ReadError>
    read_record(std::string_view);
template std::expected<GetStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse,
                       ReadError>
    read_record(std::string_view);
template std::expected<PostStorefrontGuildsByGuildIdChannelsByChannelIdMessagesByMessageIdThreadResponse,
                       ReadError>
    read_record(std::string_view);
template std::expected<ErrorBody, ReadError> read_record(std::string_view);

}  // namespace core_guilds::storefront
