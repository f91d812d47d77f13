#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_reader.h"

namespace sound_pack {

// The manifest's records as written, before any rule of the pack is applied. Keys are Portuguese;
// every record may also be written as an array of its values in field order.

struct RawFormat {
    std::string tipo;
    std::uint32_t taxaHz = 0;
    std::uint16_t canais = 0;
    std::uint16_t bits = 0;

    bool operator==(const RawFormat&) const = default;
};

// A JSON value kept as its text, interpreted later (the long-session threshold is read leniently).
struct RawValue {
    base::JsonKind kind = base::JsonKind::Null;
    std::string text;  // the value as written (strings unescaped)
};

struct RawRules {
    std::uint64_t throttleMsPorFamilia = 0;
    std::optional<RawValue> longaSessao;
};

struct RawCategory {
    std::optional<std::uint32_t> prioridade;
};

struct RawSound {
    std::string id;
    std::string familia;
    std::string categoria;
    std::optional<std::uint32_t> prioridade;
    std::optional<std::string> anuncio;
    std::optional<std::string> arquivo;
    std::optional<std::map<std::string, std::vector<std::string>>> variantes;  // side key to files
    bool segueOQuadro = false;
    std::optional<double> cicloS;
    std::optional<std::string> emLongaSessao;
};

struct RawPack {
    std::optional<RawFormat> formato;
    RawRules regras;
    std::vector<std::pair<std::string, std::string>> familias;  // document order, repeats kept
    std::map<std::string, RawCategory> categorias;              // a repeated key keeps the later one
    std::vector<RawSound> sons;

    // The whole text must be one manifest; only whitespace may follow it.
    static base::JsonResult<RawPack> from_json(std::string_view text);
};

// The threshold a `longaSessao` value stands for: a non-negative integer up to 2^32-1 itself, a text the
// number of its first run of ASCII digits, anything else (or a number out of range) 6.
std::uint32_t long_session_threshold(const std::optional<RawValue>& value);

}  // namespace sound_pack
