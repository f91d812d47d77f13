/*
 * Turns the JSON text of the mascot's states into a table of screen channels indexed by state
 * value. Text flows from the embedded resource through read_states_file, whose nested readers each
 * handle one level: the file, an entry, its channels, the screen form. An error at one of these
 * levels is handed up unchanged, so the file is read whole or not at all. load_state_screens then
 * turns failure into warnings and neutral channels, so its callers get a full table and no error
 * to handle.
 */
#include "ui_kit/mascot/state_screens.h"

#include <QFile>

#include <algorithm>

#include "base/json_record.h"
#include "platform/log.h"

namespace ui_kit::mascot {
namespace {

using base::JsonReader;
using base::JsonResult;

constexpr std::string_view kScreensTarget = "ui_kit::mascot";
// Shared by the three record readers below, so the file, its entries and their channels must each
// be written as JSON objects, not as positional arrays.
const base::JsonRecordOptions kObjectsOnly{.accept_array_form = false, .unknown_key = {}};

// Leaves `into` untouched when the text or the form name fails to read, because the assignment
// comes last.
JsonResult<void> read_shape(JsonReader& reader, screens::ScreenShape& into) {
    auto text = reader.read_string("a screen form");
    if (!text) return std::unexpected(text.error());
    const auto shape = screens::shape_from_name(*text);
    if (!shape) return std::unexpected(reader.error("unknown form `" + *text + "`"));
    into = *shape;
    return {};
}

JsonResult<Params> read_params(JsonReader& reader) {
    using base::JsonPresence::Defaulted;
    // The order here is tied to `numbers` below: the index of a key picks the pointer at the same
    // index. "pupila_x" is field 4 and numbers[4] is &params.pupila_x. Adding or moving a key
    // means changing both arrays alike.
    static constexpr std::array<base::JsonField, 13> kFields{{
        {"tampa", Defaulted},
        {"tampa_baixo", Defaulted},
        {"tampa_curva", Defaulted},
        {"tampa_giro", Defaulted},
        {"pupila_x", Defaulted},
        {"pupila_y", Defaulted},
        {"pupila_tam", Defaulted},
        {"forma", Defaulted},
        {"fase", Defaulted},
        {"brilho", Defaulted},
        {"chuvisco", Defaulted},
        {"crt", Defaulted},
        {"semente", Defaulted},
    }};
    Params params;
    // The null at index 7 marks "forma", the one channel that is a name and not a number; the
    // reader tests for it before writing through the pointer.
    const std::array<float*, 13> numbers{
        &params.tampa,    &params.tampa_baixo, &params.tampa_curva, &params.tampa_giro,
        &params.pupila_x, &params.pupila_y,    &params.pupila_tam,  nullptr,
        &params.fase,     &params.brilho,      &params.chuvisco,    &params.crt,
        &params.semente};
    // The lambda is the only writer of `params`, so a channel it is not called for keeps the value
    // Params starts with.
    auto read = base::read_json_record(
        reader, "Params", kFields,
        [&](std::size_t i, JsonReader& r) -> JsonResult<void> {
            if (numbers[i] == nullptr) return read_shape(r, params.forma);
            auto value = r.read_f32();
            if (!value) return std::unexpected(value.error());
            *numbers[i] = *value;
            return {};
        },
        kObjectsOnly);
    if (!read) return std::unexpected(read.error());
    return params;
}

JsonResult<StateEntry> read_entry(JsonReader& reader) {
    using base::JsonPresence::Defaulted;
    using base::JsonPresence::Required;
    static constexpr std::array<base::JsonField, 2> kFields{{{"nome", Required}, {"telas", Defaulted}}};
    StateEntry entry;
    auto read = base::read_json_record(
        reader, "StateEntry", kFields,
        [&](std::size_t i, JsonReader& r) -> JsonResult<void> {
            // Index 0 is "nome" and index 1 "telas", as ordered in kFields.
            if (i == 0) {
                auto name = r.read_string();
                if (!name) return std::unexpected(name.error());
                entry.nome = std::move(*name);
                return {};
            }
            auto params = read_params(r);
            if (!params) return std::unexpected(params.error());
            entry.telas = *params;
            return {};
        },
        kObjectsOnly);
    if (!read) return std::unexpected(read.error());
    return entry;
}

JsonResult<std::vector<StateEntry>> read_file(JsonReader& reader) {
    static constexpr std::array<base::JsonField, 1> kFields{{{"estados"}}};
    std::vector<StateEntry> entries;
    // The table has a single field, so the lambda ignores its index and goes straight to the
    // array.
    auto read = base::read_json_record(
        reader, "ExpressionsFile", kFields,
        [&](std::size_t, JsonReader& r) {
            return base::read_json_array(r, [&](JsonReader& element) -> JsonResult<void> {
                auto entry = read_entry(element);
                if (!entry) return std::unexpected(entry.error());
                entries.push_back(std::move(*entry));
                return {};
            });
        },
        kObjectsOnly);
    // Entries gathered before the error are dropped with the local vector, so no half-read list
    // gets out.
    if (!read) return std::unexpected(read.error());
    return entries;
}

}  // namespace

JsonResult<std::vector<StateEntry>> read_states_file(std::string_view text) {
    return base::read_json_document(text, read_file);
}

StateScreens load_state_screens(std::string_view text) {
    auto entries = read_states_file(text);
    if (!entries) {
        platform::log::warn(kScreensTarget, "the mascot's states are unreadable; every state shows neutral",
                            {{"error", entries.error().display()}});
        // Replaces the error with an empty list so that the lookups below can dereference
        // `entries`. It must follow the warning, which still reads the error.
        entries.emplace();
    }
    // Gives the first entry with that name, so of two entries sharing a name the earlier one
    // counts.
    const auto named = [&](std::string_view name) {
        return std::ranges::find(*entries, name, &StateEntry::nome);
    };
    const auto neutral_entry = named("neutro");
    // Without a "neutro" entry the fallback is a default Params, so `neutral` can be used in
    // either case.
    const Params neutral = neutral_entry == entries->end() ? Params{} : neutral_entry->telas;
    StateScreens table;
    for (std::size_t i = 0; i < MascotState::kCount; ++i) {
        const MascotState state = static_cast<MascotState::Value>(i);
        const auto entry = named(state.name());
        // After an unreadable file this holds for each state, so one warning per state follows the
        // one about the file.
        if (entry == entries->end()) {
            platform::log::warn(kScreensTarget, "the kit has no such state; it shows neutral",
                                {{"state", state.name()}});
        }
        table[i] = {state, entry == entries->end() ? neutral : entry->telas};
    }
    return table;
}

const StateScreens& state_screens() {
    // A function-local static is initialised once even when threads race for it, and the warnings
    // of this load appear once too.
    static const StateScreens table = load_state_screens(embedded_states_file());
    return table;
}

std::string embedded_states_file() {
    QFile file(QStringLiteral(":/tavix/mascot/expressoes.json"));
    // A resource that does not open yields empty text, not an error; load_state_screens receives
    // it like other text.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace ui_kit::mascot
