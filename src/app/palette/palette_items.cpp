/*
 * Turns the current guilds and stream into the palette's rows and decides which of them a query
 * keeps. Rows come in a fixed order: actions for the joined room, Home, the places server by
 * server, the theme switch, Settings. Nothing is stored between calls, so a caller has to build
 * again after a change. Matching first reduces label and query to the same plain form.
 */
#include "app/palette/palette_items.h"

#include "ui_kit/i18n/isolates.h"
#include "ui_kit/i18n/translations.h"

namespace app::palette {
namespace {

using ui_kit::i18n::t;

QString qt_text(const std::string& text) {
    return QString::fromStdString(text);
}

QString place_label(const std::string& name, const std::string& server) {
    return ui_kit::i18n::t_args("palette.item.place", {{"name", qt_text(name)}, {"server", qt_text(server)}});
}

// The plain letter of a lower-case Latin-1 letter with a diacritic; 0 for the others.
char16_t folded(char16_t c) {
    if (c < 0x00E0 || c > 0x00FF) return 0;
    static constexpr char16_t kPlain[] = {
        u'a', u'a', u'a', u'a', u'a', u'a', 0,    u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
        0,    u'n', u'o', u'o', u'o', u'o', u'o', 0,    0,    u'u', u'u', u'u', u'u', u'y', 0,    u'y',
    };
    // é is U+00E9, so index 9, which holds e; æ, ð, ÷, ø and þ hold 0 and are left as they are.
    return kPlain[c - 0x00E0];
}

// What a label or a query is compared by: the isolates round a filled name are no letters.
QString search_key(const QString& text) {
    // Lower-cased before folding, as the table covers only small letters: É becomes é, then e.
    QString key = ui_kit::i18n::without_isolates(text).toLower();
    for (auto& ch : key) {
        if (const char16_t plain = folded(ch.unicode())) ch = QChar(plain);
    }
    return key;
}

}  // namespace

std::vector<PaletteItem> build_palette_items(const core_guilds::Guilds& guilds,
                                             const feature_room::Transmit& transmit, bool dark) {
    const QString action = t("palette.kind.action");
    const QString go = t("palette.kind.go");
    std::vector<PaletteItem> items;

    if (const auto& room = guilds.room()) {
        if (std::holds_alternative<feature_room::TransmitState::Live>(transmit.state().value)) {
            items.push_back({{PalettePick::Stop{}}, t("palette.item.stop"), action, "circle-stop"});
        } else {
            items.push_back({{PalettePick::Transmit{}}, t("palette.item.transmit"), action, "monitor-up"});
        }
        // The pick carries the state to switch to, not the current one. A toggle therefore makes a
        // different pick, which the palette treats as a row that turned into another.
        if (room->microphone) {
            items.push_back({{PalettePick::Microphone{false}}, t("palette.item.mute"), action, "mic-off"});
        } else {
            items.push_back({{PalettePick::Microphone{true}}, t("palette.item.unmute"), action, "mic"});
        }
        items.push_back({{PalettePick::Leave{}}, t("palette.item.leave"), action, "log-out"});
    }
    items.push_back({{PalettePick::Home{}}, t("guilds.home.title"), go, "house"});

    for (const auto& server : guilds.snapshot().servers) {
        for (const auto& room : server.rooms) {
            // People coming and going alter only this text; the pick stays the same, so the mark
            // still finds the row.
            const QString kind = room.people.empty()
                                     ? t("palette.kind.room")
                                     : ui_kit::i18n::t_count("guilds.here", room.people.size());
            items.push_back({{PalettePick::Room{server.id, room.id}},
                             place_label(room.name, server.name),
                             kind,
                             "volume-2",
                             qt_text(room.name)});
        }
        for (const auto& channel : server.channels) {
            const QString kind = channel.unread == 0
                                     ? t("palette.kind.channel")
                                     : ui_kit::i18n::t_count("palette.kind.new", channel.unread);
            items.push_back({{PalettePick::Channel{server.id, channel.id}},
                             place_label(channel.name, server.name),
                             kind,
                             "hash",
                             qt_text(channel.name)});
        }
    }

    // Offers the opposite mode only: with `dark` true the row leads to Light.
    if (dark) {
        items.push_back(
            {{PalettePick::Theme{platform::ThemeSetting::Light}}, t("palette.item.light"), action, "sun"});
    } else {
        items.push_back(
            {{PalettePick::Theme{platform::ThemeSetting::Dark}}, t("palette.item.dark"), action, "moon"});
    }
    items.push_back({{PalettePick::Settings{}}, t("nav.settings"), go, "settings"});
    return items;
}

bool palette_matches(const QString& label, const QString& query) {
    const QString wanted = search_key(query.trimmed());
    // The query " CAFE " becomes cafe and finds Café. The match may sit anywhere in the label, so
    // a server's name lists its rooms and channels. Only outer spaces are trimmed: two words must
    // stand in the label with the same spacing as typed.
    return wanted.isEmpty() || search_key(label).contains(wanted);
}

}  // namespace app::palette
