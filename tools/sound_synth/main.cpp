// Builds the sound pack at build time: reads sons.json, synthesises every file it names from the
// sound's recipe (variants slightly detuned, sides by equal-power pan), brings each file to its
// category's loudness with peaks under -1 dBFS, writes the WAV files, a loudness table, and the C++
// source that embeds the manifest and the files.
//
//   sound_synth <sons.json> <output folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "loudness.h"
#include "recipes.h"

namespace fs = std::filesystem;
using sound_synth::Note;
using sound_synth::Timbre;

namespace {

constexpr int kRate = 48000;
constexpr double kDetuneCents = 12.0;
constexpr double kSidePan = 0.6;
constexpr double kPeakCeilingDbfs = -1.5;  // under -1 dBFS with room for rounding

// Where a file stands among its sound's variants.
struct Variant {
    std::string file;
    double pan = 0;     // -1 left to 1 right
    double detune = 1;  // frequency factor
};

// A repeatable noise source, one per file.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed | 1U) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
    }

private:
    std::uint64_t state_;
};

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ULL;
    return hash;
}

double note_sample(const Note& note, double t, double detune, Noise& noise) {
    if (t < 0 || t >= note.length) return 0;
    const double f = note.freq * detune;
    const double two_pi = 2 * std::numbers::pi;
    const double fade_out = std::min(1.0, (note.length - t) / 0.005);
    double v = 0;
    switch (note.timbre) {
        case Timbre::Bell: {
            constexpr double kRatios[] = {1.0, 2.0, 2.76, 5.4};
            constexpr double kGains[] = {1.0, 0.3, 0.22, 0.08};
            for (int k = 0; k < 4; ++k) {
                const double decay = std::exp(-t * (4.0 + 3.0 * k) / note.length);
                v += kGains[k] * decay * std::sin(two_pi * f * kRatios[k] * t);
            }
            v *= std::min(1.0, t / 0.003);
            break;
        }
        case Timbre::Wood: {
            const double decay = std::exp(-t * 7.0 / note.length);
            v = decay * (std::sin(two_pi * f * t) + 0.3 * std::sin(two_pi * 2 * f * t));
            if (t < 0.004) v += 0.4 * noise.next() * (1 - t / 0.004);
            v *= std::min(1.0, t / 0.002);
            break;
        }
        case Timbre::Click:
            v = noise.next() * std::exp(-t * 5.0 / note.length);
            break;
        case Timbre::Soft: {
            const double shape = std::sin(std::numbers::pi * t / note.length);
            v = shape * shape * (std::sin(two_pi * f * t) + 0.15 * std::sin(two_pi * 3 * f * t));
            break;
        }
        case Timbre::Breath:
            v = noise.next() * std::sin(std::numbers::pi * t / note.length) * 0.5;
            break;
    }
    return v * note.gain * fade_out;
}

std::vector<float> render(const std::vector<Note>& notes, std::size_t frames, const Variant& variant,
                          std::uint64_t seed) {
    Noise noise(seed);
    const double angle = (variant.pan + 1) * std::numbers::pi / 4;
    const double left_gain = std::cos(angle);
    const double right_gain = std::sin(angle);
    std::vector<float> out(frames * 2, 0.0F);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (const auto& note : notes) v += note_sample(note, t - note.at, variant.detune, noise);
        out[2 * i] = static_cast<float>(v * left_gain);
        out[2 * i + 1] = static_cast<float>(v * right_gain);
    }
    return out;
}

// Scales to the target loudness; where peaks would pass the ceiling, a soft knee bends them down and
// the loudness is matched again.
void master(std::vector<float>& samples, double target_lufs) {
    const double ceiling = std::pow(10.0, kPeakCeilingDbfs / 20);
    for (int round = 0; round < 12; ++round) {
        const double gain = std::pow(10.0, (target_lufs - sound_synth::integrated_loudness(samples)) / 20);
        for (auto& s : samples) s = static_cast<float>(s * gain);
        if (sound_synth::peak_dbfs(samples) <= kPeakCeilingDbfs) return;
        const double knee = ceiling * 0.7;
        for (auto& s : samples) {
            const double a = std::abs(s);
            if (a > knee) {
                const double bent = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
                s = static_cast<float>(std::copysign(bent * 0.97, s));
            }
        }
    }
}

std::string wav_bytes(const std::vector<float>& samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    u32(36 + data_bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out += "data";
    u32(data_bytes);
    for (float s : samples) {
        const long q = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}

std::vector<Variant> variants_of(const nlohmann::ordered_json& sound) {
    std::vector<Variant> out;
    const double detunes[] = {1.0, std::pow(2.0, kDetuneCents / 1200), std::pow(2.0, -kDetuneCents / 1200)};
    auto add_list = [&](const nlohmann::ordered_json& list, double pan) {
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back({list[i].get<std::string>(), pan, detunes[i % 3]});
    };
    const auto lists = sound.value("variantes", nlohmann::ordered_json::object());
    if (lists.contains("centro")) {
        add_list(lists["centro"], 0);
    } else {
        out.push_back({sound["arquivo"].get<std::string>(), 0, 1});
    }
    if (lists.contains("esq")) add_list(lists["esq"], -kSidePan);
    if (lists.contains("dir")) add_list(lists["dir"], kSidePan);
    return out;
}

bool write_if_changed(const fs::path& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string escaped_path(const fs::path& path) {
    std::string out;
    for (char c : path.string()) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sound_synth <sons.json> <output folder>\n";
        return 2;
    }
    const fs::path manifest_path = argv[1];
    const fs::path out_dir = argv[2];
    std::ifstream in(manifest_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto manifest = nlohmann::ordered_json::parse(text.str());

    std::map<std::string, std::string> files;  // pack path to bytes
    std::ostringstream table;
    table << "file\ttarget LUFS\tmeasured LUFS\tpeak dBFS\tframes\n";
    for (const auto& sound : manifest["sons"]) {
        const auto id = sound["id"].get<std::string>();
        const auto notes = sound_synth::recipe(id);
        if (!notes) {
            std::cerr << "sound_synth: no recipe for " << id << "\n";
            return 1;
        }
        const double target =
            manifest["categorias"][sound["categoria"].get<std::string>()]["lufs"].get<double>();
        const auto frames = static_cast<std::size_t>(sound["duracaoMs"].get<int>()) * kRate / 1000;
        for (const auto& variant : variants_of(sound)) {
            auto samples = render(*notes, frames, variant, fnv1a(variant.file));
            master(samples, target);
            table << variant.file << '\t' << target << '\t' << sound_synth::integrated_loudness(samples)
                  << '\t' << sound_synth::peak_dbfs(samples) << '\t' << frames << '\n';
            files[variant.file] = wav_bytes(samples);
        }
    }

    fs::create_directories(out_dir / "files" / "variantes");
    std::ostringstream asm_text;
    std::ostringstream rows;
    std::map<std::string, fs::path> entries;  // sorted by the paths' bytes
    entries["sons.json"] = fs::absolute(manifest_path);
    for (const auto& [path, bytes] : files) {
        const fs::path file = fs::absolute(out_dir / "files" / path);
        if (!write_if_changed(file, bytes)) {
            std::cerr << "sound_synth: cannot write " << file << "\n";
            return 1;
        }
        entries[path] = file;
    }
    std::ostringstream source;
    source << "// Generated at build time by the sound synthesiser; do not edit.\n"
              "#include \"platform/sound/embedded_store.h\"\n\nnamespace platform::sound {\n\n";
    int index = 0;
    for (const auto& [path, file] : entries) {
        const std::string bytes = path == "sons.json" ? text.str() : files[path];
        source << "// " << path << ": " << bytes.size() << " bytes, FNV-1a " << std::hex << fnv1a(bytes)
               << std::dec << "\n";
        asm_text << "\".balign 16\\n.global tavix_sound_file_" << index << "\\ntavix_sound_file_" << index
                 << ":\\n.incbin \\\"" << escaped_path(file) << "\\\"\\n\"\n";
        rows << "    {\"" << path << "\", {tavix_sound_file_" << index << ", " << bytes.size() << "}},\n";
        ++index;
    }
    source << "\nasm(\".section .rodata\\n\"\n" << asm_text.str() << "\".previous\\n\");\n\n";
    source << "extern \"C\" {\n";
    for (int i = 0; i < index; ++i) source << "extern const std::byte tavix_sound_file_" << i << "[];\n";
    source << "}\n\nnamespace {\n\nconstexpr StoredFile kFiles[] = {\n"
           << rows.str()
           << "};\n\n}  // namespace\n\nstd::span<const StoredFile> stored_files() { return kFiles; }\n\n"
              "}  // namespace platform::sound\n";
    if (!write_if_changed(out_dir / "sound_files.cpp", source.str()) ||
        !write_if_changed(out_dir / "loudness.tsv", table.str())) {
        std::cerr << "sound_synth: cannot write into " << out_dir << "\n";
        return 1;
    }
    return 0;
}
