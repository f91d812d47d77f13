/*
 * Turns the release server's JSON answer into a ReleaseDocument and picks from it the package for
 * one platform. Small readers for the format, the version, a package and the platforms map share
 * one JsonReader and are combined by read_document. The first error is handed straight up, so a
 * caller gets either a complete document or that error. The two public steps have an order:
 * pick_package relies on what read_document has checked. A document without an entry for the
 * wanted platform still reads, and fails only when its package is asked for.
 */
#include "platform/updates/release_document.h"

#include <array>

#include "base/ascii.h"
#include "base/json_record.h"

namespace platform::updates {
namespace {

using base::JsonError;
using base::JsonReader;
using base::JsonResult;

constexpr std::string_view kFormatText =
    "Unkown updater format, expected one of 'nsis', 'wix', 'app' or 'appimage'";

// A rule of the document rather than of JSON: its text alone, without a place.
JsonError rule(std::string text) {
    return JsonError{std::move(text), 0, 0};
}

// Whole names are compared without regard to ASCII case, so "NSIS" gives Nsis, and "app" is not
// taken for the start of "appimage". Any other string, such as "exe", fails with kFormatText.
JsonResult<PackageFormat> read_format(JsonReader& reader) {
    auto text = reader.read_string();
    if (!text) return std::unexpected(text.error());
    constexpr std::array<std::pair<std::string_view, PackageFormat>, 4> kFormats{{
        {"nsis", PackageFormat::Nsis},
        {"wix", PackageFormat::Wix},
        {"appimage", PackageFormat::AppImage},
        {"app", PackageFormat::App},
    }};
    for (const auto& [name, format] : kFormats)
        if (base::equals_ignoring_ascii_case(*text, name)) return format;
    return std::unexpected(rule(std::string(kFormatText)));
}

// Leading v's are dropped before parsing, so "v0.3.0" is read as 0.3.0; a capital V stays and then
// fails as a major number. `key` serves only the error text.
JsonResult<SemVer> read_version(JsonReader& reader, std::string_view key) {
    auto text = reader.read_string();
    if (!text) return std::unexpected(text.error());
    // A view into `text`, which has to live until parse_semver returns.
    std::string_view version = *text;
    while (version.starts_with('v')) version.remove_prefix(1);
    auto parsed = parse_semver(version);
    if (!parsed)
        return std::unexpected(
            rule("invalid value for `" + std::string(key) + "`: " + parsed.error().display()));
    return std::move(*parsed);
}

// The fields are listed without a presence, which makes them required: an entry without a
// signature fails as a missing field.
JsonResult<Package> read_platform_entry(JsonReader& reader) {
    static constexpr base::JsonField kFields[] = {{"url"}, {"signature"}, {"format"}};
    Package package;
    // The callback gets a field's index in kFields: 0 url, 1 signature, 2 format. Reordering the
    // array would still compile but store values in the wrong member.
    auto read = base::read_json_record(reader, "PlatformEntry", kFields,
                                       [&](std::size_t i, JsonReader& field) -> JsonResult<void> {
                                           if (i == 2) {
                                               auto format = read_format(field);
                                               if (!format) return std::unexpected(format.error());
                                               package.format = *format;
                                               return {};
                                           }
                                           auto text = field.read_string();
                                           if (!text) return std::unexpected(text.error());
                                           (i == 0 ? package.url : package.signature) = std::move(*text);
                                           return {};
                                       },
                                       {.accept_array_form = false});
    if (!read) return std::unexpected(read.error());
    return package;
}

// Entries of other platforms are read in full too, so one broken entry fails the whole document
// even if this computer would not use it. An empty object gives an empty map, which is not the
// same as no map.
JsonResult<std::map<std::string, Package, std::less<>>> read_platforms(JsonReader& reader) {
    std::map<std::string, Package, std::less<>> platforms;
    if (auto begun = reader.begin_object(); !begun) return std::unexpected(begun.error());
    while (true) {
        auto key = reader.next_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) return platforms;
        // Tested before the entry is read, because emplace would quietly keep the first of two
        // packages under one key.
        if (platforms.contains(**key)) return std::unexpected(reader.duplicate_field(**key));
        auto entry = read_platform_entry(reader);
        if (!entry) return std::unexpected(entry.error());
        platforms.emplace(std::move(**key), std::move(*entry));
    }
}

// Makes an explicit null the same as an absent key: both leave `into` empty. Another value goes
// through `read` and can still fail there.
template <typename T, typename Read>
JsonResult<void> read_nullable(JsonReader& reader, std::optional<T>& into, Read&& read) {
    auto value = base::read_json_optional(reader, std::forward<Read>(read));
    if (!value) return std::unexpected(value.error());
    into = std::move(*value);
    return {};
}

// Every key is optional for the record reader, since which ones are needed depends on the others:
// version or name, and either platforms or all three package fields. Those rules are checked once
// the record has been read.
JsonResult<ReleaseDocument> read_document(JsonReader& reader) {
    // The enumerators are indexes into kFields, so both lists must keep the same order.
    enum Key : std::size_t { Version, Name, Notes, PubDate, Platforms, Url, Signature, Format };
    static constexpr base::JsonField kFields[] = {
        {"version", base::JsonPresence::Optional},   {"name", base::JsonPresence::Optional},
        {"notes", base::JsonPresence::Optional},     {"pub_date", base::JsonPresence::Optional},
        {"platforms", base::JsonPresence::Optional}, {"url", base::JsonPresence::Optional},
        {"signature", base::JsonPresence::Optional}, {"format", base::JsonPresence::Optional},
    };
    ReleaseDocument document;
    // A default SemVer is 0.0.0, which a server could also announce, so the value alone cannot
    // tell whether a version was read.
    bool has_version = false;
    const auto read_string = [](JsonReader& r) { return r.read_string(); };
    auto read =
        base::read_json_record(reader, "ReleaseDocument", kFields,
                               [&](std::size_t i, JsonReader& field) -> JsonResult<void> {
                                   switch (i) {
                                       case Version:
                                       case Name: {
                                           // Two names for one field: both at once are one field given twice.
                                           if (has_version)
                                               return std::unexpected(field.duplicate_field("version"));
                                           auto version = read_version(field, kFields[i].key);
                                           if (!version) return std::unexpected(version.error());
                                           document.version = std::move(*version);
                                           has_version = true;
                                           return {};
                                       }
                                       case Notes:
                                           return read_nullable(field, document.notes, read_string);
                                       // Taken as plain text first, so null ends here without a
                                       // date and only a real string reaches the date parser,
                                       // which refuses "2024-05-01" for lack of a time of day.
                                       case PubDate: {
                                           std::optional<std::string> text;
                                           if (auto got = read_nullable(field, text, read_string); !got)
                                               return got;
                                           if (!text) return {};
                                           auto parsed = base::parse_rfc3339(*text);
                                           if (!parsed)
                                               return std::unexpected(rule("invalid value for `pub_date`: " +
                                                                           parsed.error().display()));
                                           document.pub_date = *parsed;
                                           return {};
                                       }
                                       case Platforms:
                                           return read_nullable(field, document.platforms, read_platforms);
                                       case Url:
                                           return read_nullable(field, document.url, read_string);
                                       case Signature:
                                           return read_nullable(field, document.signature, read_string);
                                       default:
                                           return read_nullable(field, document.format, read_format);
                                   }
                               },
                               {.accept_array_form = false});
    if (!read) return std::unexpected(read.error());
    if (!has_version) return std::unexpected(reader.missing_field("version"));
    // These checks let pick_package dereference the three fields without testing them. With
    // several missing, the url is reported first, then the signature. An empty "platforms" object
    // counts as present and skips them.
    if (!document.platforms) {
        if (!document.url)
            return std::unexpected(rule("the `url` field was not set on the updater response"));
        if (!document.signature)
            return std::unexpected(rule("the `signature` field was not set on the updater response"));
        if (!document.format)
            return std::unexpected(rule("the `format` field was not set on the updater response"));
    }
    return document;
}

}  // namespace

base::Result<ReleaseDocument> read_release_document(std::string_view text) {
    // KindOnly keeps the found value out of the error: for `"version": 3` the text says "invalid
    // type: integer", without the 3.
    auto document =
        base::read_json_document(text, read_document, {.found_values = base::JsonFoundValues::KindOnly});
    if (!document) return std::unexpected(document.error().to_error());
    return std::move(*document);
}

// `document` must come from read_release_document: without platforms, the three optionals are
// dereferenced unchecked. The key is matched exactly, case included.
base::Result<Package> pick_package(const ReleaseDocument& document, std::string_view platform_key) {
    if (!document.platforms) return Package{*document.url, *document.signature, *document.format};
    const auto entry = document.platforms->find(platform_key);
    if (entry == document.platforms->end())
        return std::unexpected(base::Error("the platform `" + std::string(platform_key) +
                                           "` was not found on the response `platforms` object"));
    return entry->second;
}

}  // namespace platform::updates
