/*
 * Holds the two built-in catalogs to each other and to fixed lists of sections, plural families
 * and keys composed at run time. The texts are read here with a separate JSON walk that keeps
 * document order, which lets the tests compare positions as well as contents. Several tests look
 * at one language only and lean on the test that requires equal keys in both. Adding or removing a
 * key therefore means updating the counts here as well as both catalogs.
 */
#include "core_i18n/embedded_catalogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"

namespace core_i18n {
namespace {

using Json = nlohmann::ordered_json;

// One text with its flattened key; the position in the vector is the position in the document.
struct Entry {
    std::string key;
    std::string text;
};

// Walks depth first and appends in document order, which ordered_json preserves. A value that is
// neither an object nor a string makes get throw, so such a catalog fails the test rather than
// being skipped.
void collect(const Json& object, const std::string& prefix, std::vector<Entry>& out) {
    for (const auto& [name, value] : object.items()) {
        // Only the root has an empty prefix, so "app" stays "app" and its member becomes
        // "app.name", with no leading dot.
        const std::string key = prefix.empty() ? name : prefix + "." + name;
        if (value.is_object()) {
            collect(value, key, out);
        } else {
            out.push_back({key, value.get<std::string>()});
        }
    }
}

// Every text in document order, as the program's reader would store it.
std::vector<Entry> entries_of(Language language) {
    std::vector<Entry> entries;
    collect(Json::parse(embedded_catalog_text(language)), "", entries);
    return entries;
}

// Returns a set, so a translation may reorder or repeat its placeholders and still compare equal.
std::set<std::string> placeholders_of(const std::string& text) {
    // The lazy group leaves trailing white space to the \s* after it, so "{{ name }}" yields
    // "name". Braces cannot be part of a name here.
    static const std::regex placeholder(R"(\{\{\s*([^{}]*?)\s*\}\})");
    std::set<std::string> names;
    // The iterator points into text, which has to outlive the loop; the names are copied out.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it) {
        names.insert((*it)[1].str());
    }
    return names;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

// googletest builds a new fixture for each test, so both catalogs are parsed again each time and
// no test sees another's changes.
class EmbeddedCatalogsTest : public ::testing::Test {
protected:
    const std::vector<Entry> pt_br_ = entries_of(Language::PtBr);
    const std::vector<Entry> en_us_ = entries_of(Language::EnUs);
};

TEST_F(EmbeddedCatalogsTest, BothReadAsCatalogsOfTheSameSize) {
    const std::array languages = {Language(Language::PtBr), Language(Language::EnUs)};
    const CatalogTables tables = load_embedded_catalogs(languages);
    // The loaded tables and the ordered lists must agree in size. Two entries that flatten to one
    // dotted key would shrink the table but not the list, so equal sizes also rule out such
    // collisions.
    EXPECT_EQ(tables.at(Language::PtBr).size(), 504u);
    EXPECT_EQ(tables.at(Language::EnUs).size(), 504u);
    EXPECT_EQ(pt_br_.size(), 504u);
    EXPECT_EQ(en_us_.size(), 504u);
}

TEST_F(EmbeddedCatalogsTest, SectionsInOrderWithTheirKeyCounts) {
    // These counts add up to 504, the total checked above, so a new key changes both places.
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"app", 3},       {"nav", 4},      {"guilds", 74},   {"palette", 17},     {"room", 71},
        {"sounds", 4},    {"mascot", 29},  {"messages", 41}, {"performance", 16}, {"media_lab", 119},
        {"settings", 82}, {"updates", 14}, {"tray", 2},      {"menu", 18},        {"notification", 1},
        {"crash", 8},     {"auth", 1},
    };
    for (const Language language : {Language(Language::PtBr), Language(Language::EnUs)}) {
        std::vector<std::pair<std::string, std::size_t>> sections;
        for (const Entry& entry : entries_of(language)) {
            const std::string section = entry.key.substr(0, entry.key.find('.'));
            // Counts runs, not totals: a new run begins whenever the first key part changes. A
            // section split in two would appear twice and fail, even with the right number of
            // keys.
            if (sections.empty() || sections.back().first != section) sections.emplace_back(section, 0);
            ++sections.back().second;
        }
        EXPECT_EQ(sections, expected) << language.tag();
    }
}

TEST_F(EmbeddedCatalogsTest, SameKeysInTheSameOrderWithTheSamePlaceholders) {
    ASSERT_EQ(pt_br_.size(), en_us_.size());
    for (std::size_t i = 0; i < pt_br_.size(); ++i) {
        // Stops at the first difference, because one missing key shifts every later pair and would
        // bury the cause in follow-on failures.
        ASSERT_EQ(pt_br_[i].key, en_us_[i].key) << "at position " << i;
        EXPECT_EQ(placeholders_of(pt_br_[i].text), placeholders_of(en_us_[i].text)) << pt_br_[i].key;
    }
}

TEST_F(EmbeddedCatalogsTest, TextsAreFilledValidAndWrittenInTheHouseStyle) {
    // Two to four parts joined by dots. The first takes lowercase letters and underscores; later
    // parts may also hold digits and hyphens, as in "mascot.reaction.mic-on".
    static const std::regex key_shape(R"([a-z_]+(\.[a-z0-9_\-]+){1,3})");
    static const std::regex placeholder_name(R"([a-z][a-z0-9_]*)");
    for (const auto* entries : {&pt_br_, &en_us_}) {
        for (const Entry& entry : *entries) {
            EXPECT_TRUE(std::regex_match(entry.key, key_shape)) << entry.key;
            EXPECT_FALSE(entry.text.empty()) << entry.key;
            EXPECT_TRUE(base::is_valid_utf8(entry.text)) << entry.key;
            EXPECT_EQ(entry.text.find("TODO"), std::string::npos) << entry.key;
            for (const std::string& name : placeholders_of(entry.text)) {
                EXPECT_TRUE(std::regex_match(name, placeholder_name)) << entry.key << ": " << name;
            }
        }
    }
    for (const Language language : {Language(Language::PtBr), Language(Language::EnUs)}) {
        // The round trip compares bytes, so it depends on ordered_json: the default json type
        // would write the members sorted by name. Having no backslash also means that a text
        // cannot contain a straight double quote or a line break, as JSON would have to escape
        // them.
        const std::string_view text = embedded_catalog_text(language);
        // Pretty-printed with two spaces, a final line feed and no escape sequences.
        EXPECT_EQ(Json::parse(text).dump(2) + "\n", text) << language.tag();
        EXPECT_EQ(text.find('\\'), std::string_view::npos) << language.tag();
    }
}

TEST_F(EmbeddedCatalogsTest, PluralFamiliesHaveBothFormsAndNoBareKey) {
    std::set<std::string> keys;
    for (const Entry& entry : pt_br_) keys.insert(entry.key);
    std::set<std::string> families;
    for (const std::string& key : keys) {
        // Families are gathered from the singular keys alone, by cutting the 4 characters of
        // "_one". A plural without a singular is caught in the next branch, and a singular without
        // a plural by the ASSERT further down.
        if (ends_with(key, "_one")) families.insert(key.substr(0, key.size() - 4));
        if (ends_with(key, "_other")) {
            const std::string family = key.substr(0, key.size() - 6);
            // One key only looks like a plural form: the text for the remaining limitation reason.
            if (key == "media_lab.stats.limitation_other") {
                // The exemption holds only while no singular exists beside this key; adding one
                // would make it a true plural family.
                EXPECT_FALSE(keys.contains(family + "_one"));
                continue;
            }
            EXPECT_TRUE(keys.contains(family + "_one")) << key;
        }
    }
    const std::set<std::string> expected = {
        "guilds.home.thread",
        "guilds.home.unread",
        "guilds.in_rooms",
        "guilds.people_in_rooms",
        "guilds.live_count",
        "guilds.here",
        "guilds.mentions",
        "guilds.news",
        "palette.kind.new",
        "room.stage.people",
        "mascot.reaction.entrou_many",
        "mascot.reaction.espectador",
        "messages.count",
        "messages.replies",
        "messages.reaction",
        "crash.body",
    };
    EXPECT_EQ(families, expected);

    // Lookup by key for both languages. The families come from the Portuguese keys, and at()
    // throws if the English catalog lacks one of them.
    std::map<std::string, std::string> en_us;
    for (const Entry& entry : en_us_) en_us[entry.key] = entry.text;
    std::map<std::string, std::string> pt_br;
    for (const Entry& entry : pt_br_) pt_br[entry.key] = entry.text;
    for (const std::string& family : families) {
        EXPECT_FALSE(keys.contains(family)) << "bare key " << family;
        ASSERT_TRUE(keys.contains(family + "_other")) << family;
        for (const auto* texts : {&pt_br, &en_us}) {
            // Starts from the plural form's placeholders, which must include "count", and expects
            // the singular to use the same set. For "crash.body" the count is taken out first, so
            // its singular must not mention it.
            auto other = placeholders_of(texts->at(family + "_other"));
            EXPECT_TRUE(other.contains("count")) << family;
            if (family == "crash.body") {
                other.erase("count");  // the single report needs no number
            }
            EXPECT_EQ(placeholders_of(texts->at(family + "_one")), other) << family;
        }
    }
}

TEST_F(EmbeddedCatalogsTest, EveryKeyComposedAtRunTimeExists) {
    std::set<std::string> keys;
    for (const Entry& entry : en_us_) keys.insert(entry.key);
    // A key passes with its own text or with both plural forms. "mascot.reaction.espectador" needs
    // the second way, because plural families may have no bare key.
    const auto has_text = [&](const std::string& key) {
        return keys.contains(key) || (keys.contains(key + "_one") && keys.contains(key + "_other"));
    };
    std::vector<std::string> composed;
    // These ids are only the last part of a key, so searching the program for the whole key may
    // not find its use. An id added where the key is composed belongs in these lists too.
    for (const char* id :
         {"entrou", "mensagem", "mencao", "mic-on", "mic-off", "ao-vivo-outro", "ao-vivo-voce", "fim-ao-vivo",
          "sinal", "reconectado", "espectador", "conquista", "saiu", "convite", "entrou_many"}) {
        composed.push_back(std::string("mascot.reaction.") + id);
    }
    for (const char* id : {"auto", "motion_720_30", "motion_720", "motion_1080_30", "motion_1080",
                           "motion_1440", "motion_native", "detail_native"}) {
        composed.push_back(std::string("room.quality.") + id);
    }
    // Each device is paired with each state, giving six keys such as "room.microphone.on".
    for (const char* device : {"microphone", "audio", "camera"}) {
        for (const char* state : {"on", "off"})
            composed.push_back(std::string("room.") + device + "." + state);
    }
    for (const char* family : {"marca", "sala", "controles", "transmissao", "espectadores", "presenca",
                               "atencao", "mensagens", "chamada", "sistema"}) {
        composed.push_back(std::string("settings.sounds.family.") + family);
    }
    for (const char* sound : {"alguem-entrou", "alguem-saiu", "ao-vivo", "ao-vivo-fim"}) {
        composed.push_back(std::string("sounds.announce.") + sound);
    }
    for (const char* state : {"neutral", "sleepy", "asleep", "listening", "muted", "live", "reconnecting",
                              "countdown", "joy", "mention", "look_here", "powering_down"}) {
        composed.push_back(std::string("mascot.state.") + state);
    }
    for (const std::string& key : composed) EXPECT_TRUE(has_text(key)) << key;
    for (const char* sound : {"alguem-entrou", "alguem-saiu", "ao-vivo", "ao-vivo-fim"}) {
        const std::string key = std::string("sounds.announce.") + sound;
        // Exactly one placeholder, "name", is allowed in these texts; a second one would fail as
        // well as a missing one.
        EXPECT_EQ(placeholders_of(
                      std::find_if(en_us_.begin(), en_us_.end(), [&](const Entry& e) { return e.key == key; })
                          ->text),
                  std::set<std::string>{"name"})
            << key;
    }
}

}  // namespace
}  // namespace core_i18n
