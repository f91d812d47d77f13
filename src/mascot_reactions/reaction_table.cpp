/*
 * Turns the JSON text of the reactions file into a ReactionTable and hands out the copy held in
 * the Qt resources. Control runs downwards from parse through read_file to read_idle and
 * read_reaction, with each reader storing fields through references to a local result. The first
 * error travels back up as std::unexpected, so a half-filled table is dropped and does not reach
 * the caller. Once the JSON is read, parse also refuses repeated ids, which makes the match that
 * find returns in a parsed table the only one.
 */
#include "mascot_reactions/reaction_table.h"

#include <QFile>

#include <array>
#include <functional>
#include <ranges>

#include "base/json_record.h"

namespace mascot_reactions {
namespace {

using base::JsonReader;
using base::JsonResult;

// Objects only; keys the reader does not name are skipped.
const base::JsonRecordOptions kObjectsOnly{.accept_array_form = false, .unknown_key = {}};

// `into` is assigned only after a successful read, so on an error it keeps its earlier value.
JsonResult<void> read_millis(JsonReader& reader, Duration& into) {
    auto millis = reader.read_u64();
    if (!millis) return std::unexpected(millis.error());
    into = Duration::from_millis(*millis);
    return {};
}

JsonResult<void> read_text(JsonReader& reader, std::string& into) {
    auto text = reader.read_string();
    if (!text) return std::unexpected(text.error());
    into = std::move(*text);
    return {};
}

// Null and an absent key alike leave the field empty.
JsonResult<void> read_optional_text(JsonReader& reader, std::optional<std::string>& into) {
    // Two layers come back: the outer result carries a read error, the inner optional tells null
    // from a string. Only the inner one is stored.
    auto text = base::read_json_optional(reader, [](JsonReader& r) { return r.read_string(); });
    if (!text) return std::unexpected(text.error());
    into = std::move(*text);
    return {};
}

JsonResult<void> read_idle(JsonReader& reader, ReactionTable& table) {
    static constexpr std::array<base::JsonField, 2> kFields{{{"sono_ms"}, {"dormir_ms"}}};
    return base::read_json_record(
        reader, "IdleFile", kFields,
        [&](std::size_t i, JsonReader& r) {
            // The index is the position in kFields, so 0 is sono_ms and 1 is dormir_ms.
            return read_millis(r, i == 0 ? table.sleepy_after : table.asleep_after);
        },
        kObjectsOnly);
}

JsonResult<Reaction> read_reaction(JsonReader& reader) {
    using base::JsonPresence::Defaulted;
    using base::JsonPresence::Optional;
    using base::JsonPresence::Required;
    // The position of a key here is its case number in the switch below, so the two must change
    // together. An absent Defaulted key leaves the zero Duration already in `reaction`, which
    // means no limit or no merging; an absent Optional key leaves its field empty.
    static constexpr std::array<base::JsonField, 9> kFields{{
        {"id", Required},
        {"gesto", Optional},
        {"estado", Optional},
        {"prioridade", Required},
        {"intervalo_ms", Defaulted},
        {"junta_ms", Defaulted},
        {"rotulo", Required},
        {"rotulo_varios", Optional},
        {"movimento_reduzido", Optional},
    }};
    Reaction reaction;
    auto read = base::read_json_record(
        reader, "ReactionFile", kFields,
        [&](std::size_t i, JsonReader& r) -> JsonResult<void> {
            switch (i) {
                case 0:
                    return read_text(r, reaction.id);
                case 1:
                    return read_optional_text(r, reaction.gesture);
                case 2:
                    return read_optional_text(r, reaction.state);
                case 3: {
                    auto priority = r.read_u32();
                    if (!priority) return std::unexpected(priority.error());
                    reaction.priority = *priority;
                    return {};
                }
                case 4:
                    return read_millis(r, reaction.min_interval);
                case 5:
                    return read_millis(r, reaction.merge_window);
                case 6:
                    return read_text(r, reaction.label);
                case 7:
                    return read_optional_text(r, reaction.label_many);
                // Index 8, movimento_reduzido, lands here; using default also gives the lambda a
                // return on every path.
                default:
                    return read_optional_text(r, reaction.reduced_motion);
            }
        },
        kObjectsOnly);
    if (!read) return std::unexpected(read.error());
    return reaction;
}

JsonResult<ReactionTable> read_file(JsonReader& reader) {
    static constexpr std::array<base::JsonField, 2> kFields{{{"ocioso"}, {"reacoes"}}};
    ReactionTable table;
    auto read = base::read_json_record(
        reader, "File", kFields,
        [&](std::size_t i, JsonReader& r) -> JsonResult<void> {
            if (i == 0) return read_idle(r, table);
            // Entries are appended in file order, and the first one that fails ends the reading
            // with its error.
            return base::read_json_array(r, [&](JsonReader& element) -> JsonResult<void> {
                auto reaction = read_reaction(element);
                if (!reaction) return std::unexpected(reaction.error());
                table.reactions.push_back(std::move(*reaction));
                return {};
            });
        },
        kObjectsOnly);
    if (!read) return std::unexpected(read.error());
    return table;
}

}  // namespace

std::string ReactionsError::display() const {
    if (kind == Kind::Duplicate) return "the reaction " + id + " is listed twice";
    return "the file is not the kit's reactions: " + json.display();
}

std::expected<ReactionTable, ReactionsError> ReactionTable::parse(std::string_view text) {
    auto table = base::read_json_document(text, read_file);
    if (!table) return std::unexpected(ReactionsError{ReactionsError::Kind::NotReactions, table.error(), {}});
    const auto& reactions = table->reactions;
    // Each id is searched for only among the entries before it; the search returns its own end,
    // `it`, when there is no earlier match. With ids z, z, z the second entry finds the first, and
    // parse stops there.
    for (auto it = reactions.begin(); it != reactions.end(); ++it) {
        if (std::ranges::find(reactions.begin(), it, it->id, &Reaction::id) != it) {
            return std::unexpected(ReactionsError{ReactionsError::Kind::Duplicate, {}, it->id});
        }
    }
    // This empties the local table, so `reactions`, which refers into it, must not be used
    // afterwards.
    return std::move(*table);
}

const Reaction* ReactionTable::find(std::string_view id) const {
    // The result points into this table's vector: it stays valid only while the table lives and
    // the vector is not changed.
    const auto it = std::ranges::find(reactions, id, &Reaction::id);
    return it == reactions.end() ? nullptr : &*it;
}

std::string embedded_reactions_file() {
    QFile file(QStringLiteral(":/tavix/mascot/reacoes.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace mascot_reactions
