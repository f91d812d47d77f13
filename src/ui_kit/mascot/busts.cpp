/*
 * Loads the screen and antenna positions that belong to each mascot bust picture.
 * embedded_bust_geometry() fetches the JSON text from the Qt resources, read_bust() parses it, and
 * load_bust_geometry() gathers the results in the same order as kBusts. An index from bust_index()
 * therefore fits both arrays. A text that can't be read leaves an empty entry and a warning
 * instead of stopping the rest. bust_geometry() does all this once and keeps the result.
 */
#include "ui_kit/mascot/busts.h"

#include <QFile>
#include <QString>

#include <string>

#include "base/json_record.h"
#include "platform/log.h"

namespace ui_kit::mascot {
namespace {

using base::JsonReader;
using base::JsonResult;

constexpr std::string_view kBustsTarget = "ui_kit::mascot";

// A point is the array [x, y], so [12, 30] gives x = 12 and y = 30.
JsonResult<screens::Point> read_point(JsonReader& reader) {
    screens::Point point;
    auto read =
        base::read_json_fixed_array(reader, 2, "an array of length 2", [&](std::size_t i, JsonReader& r) {
            auto value = r.read_f32();
            if (!value) return JsonResult<void>(std::unexpected(value.error()));
            (i == 0 ? point.x : point.y) = *value;
            return JsonResult<void>();
        });
    if (!read) return std::unexpected(read.error());
    return point;
}

// Expects two screens of four points each, 2 * 4 * 2 = 16 numbers, and keeps the order of the
// text. After an error `screens` may be partly filled; read_bust() then drops the whole Bust.
JsonResult<void> read_screens(JsonReader& reader, std::array<Quad, 2>& screens) {
    return base::read_json_fixed_array(reader, 2, "an array of length 2", [&](std::size_t s, JsonReader& r) {
        return base::read_json_fixed_array(r, 4, "an array of length 4", [&](std::size_t c, JsonReader& rc) {
            auto point = read_point(rc);
            if (!point) return JsonResult<void>(std::unexpected(point.error()));
            screens[s][c] = *point;
            return JsonResult<void>();
        });
    });
}

}  // namespace

// Entry 0 has to stay the one without a variant, since bust_index() falls back to it and starts
// its search at 1.
const std::array<BustEntry, kBustCount> kBusts{{
    {"mascot/tavix-robo-busto.webp", std::nullopt, "tavix-robo-busto.json"},
    {"mascot/tavix-robo-busto-pipoca.webp", "pipoca", "tavix-robo-busto-pipoca.json"},
    {"mascot/tavix-robo-busto-fone.webp", "fone", "tavix-robo-busto-fone.json"},
    {"mascot/tavix-robo-busto-cachecol.webp", "cachecol", "tavix-robo-busto-cachecol.json"},
    {"mascot/tavix-robo-busto-capacete.webp", "capacete", "tavix-robo-busto-capacete.json"},
    {"mascot/tavix-robo-busto-gorro.webp", "gorro", "tavix-robo-busto-gorro.json"},
    {"mascot/tavix-robo-busto-gorro-dormir.webp", "gorro-dormir", "tavix-robo-busto-gorro-dormir.json"},
    {"mascot/tavix-robo-busto-palha.webp", "palha", "tavix-robo-busto-palha.json"},
    {"mascot/tavix-robo-busto-pisca-pisca.webp", "pisca-pisca", "tavix-robo-busto-pisca-pisca.json"},
    {"mascot/tavix-robo-busto-rena.webp", "rena", "tavix-robo-busto-rena.json"},
}};

// "rena" gives 9; no variant and an unknown name both give 0, the plain bust.
std::size_t bust_index(std::optional<std::string_view> variant) {
    if (!variant) return 0;
    for (std::size_t i = 1; i < kBustCount; ++i) {
        if (kBusts[i].variant == *variant) return i;
    }
    return 0;
}

JsonResult<Bust> read_bust(std::string_view text) {
    using base::JsonPresence::Optional;
    using base::JsonPresence::Required;
    // The order matters: the callback below tells the fields apart by their position in this list,
    // so 0 is `largura` and 3 is `antena`. Moving a row means changing the callback's tests too.
    static constexpr std::array<base::JsonField, 4> kFields{{
        {"largura", Required},
        {"altura", Required},
        {"telas", Required},
        {"antena", Optional},
    }};
    return base::read_json_document(text, [](JsonReader& reader) -> JsonResult<Bust> {
        Bust bust;
        auto read = base::read_json_record(reader, "Bust", kFields,
                                           [&](std::size_t i, JsonReader& r) -> JsonResult<void> {
                                               if (i == 2) return read_screens(r, bust.telas);
                                               if (i == 3) {
                                                   auto antenna = base::read_json_optional(r, read_point);
                                                   if (!antenna) return std::unexpected(antenna.error());
                                                   bust.antena = *antenna;
                                                   return {};
                                               }
                                               // Only positions 0 and 1 get here, the two plain
                                               // numbers.
                                               auto value = r.read_f32();
                                               if (!value) return std::unexpected(value.error());
                                               (i == 0 ? bust.largura : bust.altura) = *value;
                                               return {};
                                           },
                                           {.accept_array_form = false, .unknown_key = {}});
        if (!read) return std::unexpected(read.error());
        return bust;
    });
}

std::array<std::optional<Bust>, kBustCount> load_bust_geometry(
    const std::array<std::string, kBustCount>& texts) {
    std::array<std::optional<Bust>, kBustCount> list;
    for (std::size_t i = 0; i < kBustCount; ++i) {
        auto bust = read_bust(texts[i]);
        if (!bust) {
            platform::log::warn(kBustsTarget, "the bust's corners are unreadable",
                                {{"picture", kBusts[i].asset_path}, {"error", bust.error().display()}});
            // The entry stays empty, so callers must test it before use.
            continue;
        }
        list[i] = *bust;
    }
    return list;
}

std::array<std::optional<Bust>, kBustCount> load_bust_geometry() {
    std::array<std::string, kBustCount> texts;
    for (std::size_t i = 0; i < kBustCount; ++i) texts[i] = embedded_bust_geometry(i);
    return load_bust_geometry(texts);
}

const std::array<std::optional<Bust>, kBustCount>& bust_geometry() {
    // A local static is initialised on the first call, even with several threads calling, so the
    // texts are parsed and any warnings logged once.
    static const auto list = load_bust_geometry();
    return list;
}

std::string embedded_bust_geometry(std::size_t index) {
    // at() throws std::out_of_range when `index` is kBustCount or more.
    QFile file(QStringLiteral(":/tavix/mascot/bustos/") +
               QString::fromLatin1(kBusts.at(index).geometry_file));
    // An empty text is no valid JSON document, so a resource that can't be opened ends up as an
    // empty entry in load_bust_geometry().
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace ui_kit::mascot
