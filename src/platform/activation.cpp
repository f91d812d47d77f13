/*
 * Turns the messages between a later launch and the running instance into lines of text and back.
 * The request is a JSON object of links, the answer one of two fixed words; both end in a line
 * feed.
 */
#include "platform/activation.h"

#include "base/json_record.h"
#include "base/json_string.h"

namespace platform::instance {
namespace {

constexpr std::string_view kTakenLine = "taken\n";
constexpr std::string_view kQuittingLine = "quitting\n";

}  // namespace

// Two links a and b give {"urls":["a","b"]} and a line feed; no links give an empty list.
std::string render_activation_line(const Activation& activation) {
    std::string out = "{\"urls\":[";
    for (std::size_t i = 0; i < activation.urls.size(); ++i) {
        if (i > 0) out.push_back(',');
        base::append_json_string(out, activation.urls[i]);
    }
    out += "]}\n";
    return out;
}

base::JsonResult<Activation> parse_activation(std::string_view line) {
    // The nested callbacks append to the one activation declared here as the reader reaches each
    // element. An error in any element stops with that error, and the links read so far are
    // dropped.
    return base::read_json_document(line, [](base::JsonReader& reader) -> base::JsonResult<Activation> {
        Activation activation;
        static constexpr base::JsonField kFields[] = {{"urls", base::JsonPresence::Required}};
        auto read =
            base::read_json_record(reader, "Activation", kFields, [&](std::size_t, base::JsonReader& r) {
                return base::read_json_array(r, [&](base::JsonReader& element) -> base::JsonResult<void> {
                    auto url = element.read_string();
                    if (!url) return std::unexpected(url.error());
                    activation.urls.push_back(std::move(*url));
                    return {};
                });
            });
        if (!read) return std::unexpected(read.error());
        return activation;
    });
}

std::string render_answer_line(Answer answer) {
    return std::string(answer == Answer::Taken ? kTakenLine : kQuittingLine);
}

std::optional<Answer> parse_answer(std::string_view line) {
    // The constants include the line feed, so "taken" without it is no answer.
    if (line == kTakenLine) return Answer::Taken;
    if (line == kQuittingLine) return Answer::Quitting;
    return std::nullopt;
}

}  // namespace platform::instance
