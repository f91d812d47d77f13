/*
 * Builds the log text of an intent from the type it holds and that type's fields. A single value
 * stands in round brackets without its field name, as in SetAudio(false), while several fields are
 * named inside braces. Ids go through one helper, so they look alike in each form.
 */
#include "core_guilds/intent.h"

#include "base/debug_text.h"

namespace core_guilds {
namespace {

// Leaves the quoting to debug_quoted, whereas the ids' own operator<< puts the raw text between
// quotes.
template <typename Tag>
std::string id_form(const Id<Tag>& id) {
    return std::string(Tag::kTypeName) + "(" + base::debug_quoted(id.text()) + ")";
}

std::string flag(bool on) {
    return on ? "true" : "false";
}

}  // namespace

std::string debug_form(const Intent& intent) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The tests must be constexpr: branches not taken are dropped for each V, so one may
            // read v.server although not every intent has that field.
            if constexpr (std::is_same_v<V, Intent::OpenHome>) {
                return "OpenHome";
            } else if constexpr (std::is_same_v<V, Intent::OpenServer>) {
                return "OpenServer(" + id_form(v.server) + ")";
            } else if constexpr (std::is_same_v<V, Intent::OpenChannel>) {
                return "OpenChannel { server: " + id_form(v.server) + ", channel: " + id_form(v.channel) +
                       " }";
            } else if constexpr (std::is_same_v<V, Intent::OpenThread>) {
                return "OpenThread { server: " + id_form(v.server) + ", channel: " + id_form(v.channel) +
                       ", message: " + id_form(v.message) + " }";
            } else if constexpr (std::is_same_v<V, Intent::JoinRoom>) {
                return "JoinRoom { server: " + id_form(v.server) + ", room: " + id_form(v.room) + " }";
            } else if constexpr (std::is_same_v<V, Intent::LeaveRoom>) {
                return "LeaveRoom";
            } else if constexpr (std::is_same_v<V, Intent::SetMicrophone>) {
                return "SetMicrophone(" + flag(v.on) + ")";
            } else if constexpr (std::is_same_v<V, Intent::SetAudio>) {
                return "SetAudio(" + flag(v.on) + ")";
            } else if constexpr (std::is_same_v<V, Intent::SetCamera>) {
                return "SetCamera(" + flag(v.on) + ")";
            } else {
                // The last branch receives whatever type the others did not take. A new intent
                // without its own branch therefore stops the build here.
                static_assert(std::is_same_v<V, Intent::SetLive>, "an intent has no log text");
                return "SetLive(" + flag(v.live) + ")";
            }
        },
        intent.value);
}

}  // namespace core_guilds
