// The Shell's side of the mascot: product events become scheduler calls, the
// product state becomes its resting face, and one timer lets it advance.
#include "app/shell/shell.h"

#include "platform/log.h"
#include "ui_kit/i18n/translations.h"

namespace app::shell {
namespace {

using mascot_reactions::MascotState;

constexpr std::string_view kMascotTarget = "tavix::shell::mascot";

std::vector<core_i18n::Argument> i18n_arguments(const mascot_reactions::CueArguments& arguments) {
    std::vector<core_i18n::Argument> list;
    list.reserve(arguments.size());
    for (const auto& [name, value] : arguments) list.push_back({name, value});
    return list;
}

}  // namespace

std::chrono::nanoseconds Shell::elapsed() const {
    const auto now = clock_->now();
    return now < mascot_.origin ? std::chrono::nanoseconds::zero() : now - mascot_.origin;
}

// The name of the face the product state asks for: live and unpaused, reconnecting, listening, muted.
std::string_view Shell::mascot_product_state() const {
    if (const auto live = transmit_->live_stream(); live && !live->paused) return "ao-vivo";
    if (room_signals_->reconnecting()) return "reconectando";
    const auto& room = guilds_->room();
    if (!room || room->microphone) return "ouvindo";
    return "mudo";
}

void Shell::refresh_mascot_state() {
    const auto now = elapsed();
    if (mascot_.scheduler) mascot_.scheduler->set_state(mascot_product_state(), now);
}

void Shell::reset_mascot() {
    const auto now = elapsed();
    if (mascot_.scheduler) mascot_.scheduler->reset(mascot_product_state(), now);
}

void Shell::trigger_mascot(std::string_view reaction, mascot_reactions::CueArguments arguments) {
    if (!mascot_.enabled) return;
    const auto now = elapsed();
    if (!mascot_.scheduler) return;
    if (mascot_.scheduler->has_reaction(reaction)) {
        mascot_.scheduler->trigger(reaction, std::move(arguments), now);
        sync_mascot();
        return;
    }
    if (mascot_.warned_ids.emplace(reaction).second) {
        platform::log::warn(kMascotTarget, "the mascot has no such reaction", {{"id", reaction}});
    }
}

void Shell::wake_mascot() {
    if (!mascot_.enabled || !in_room()) return;
    const auto now = elapsed();
    if (mascot_.scheduler) {
        mascot_.scheduler->set_last_activity(now);
        mascot_.scheduler->wake();
    }
    sync_mascot();
}

void Shell::sync_mascot() {
    MascotState state = mascot_reactions::state_from_name(mascot_product_state());
    std::optional<QString> caption;
    if (const auto& scheduler = mascot_.scheduler) {
        if (const auto& cue = scheduler->playing()) {
            const auto arguments = i18n_arguments(cue->arguments);
            caption = cue->count ? ui_kit::i18n::t_count(cue->label_key, *cue->count, arguments)
                                 : ui_kit::i18n::t_args(cue->label_key, arguments);
            state = mascot_reactions::state_from_name(cue->state);
        } else if (const auto& timed = scheduler->timed_state()) {
            state = mascot_reactions::state_from_name(*timed);
        } else {
            switch (scheduler->idle_level()) {
                case mascot_reactions::IdleLevel::Sleepy:
                    state = MascotState::Sleepy;
                    break;
                case mascot_reactions::IdleLevel::Asleep:
                    state = MascotState::Asleep;
                    break;
                case mascot_reactions::IdleLevel::Awake:
                    state = mascot_reactions::state_from_name(scheduler->base_state());
                    break;
            }
        }
    }
    room_bar_view_->set_mascot(state, std::move(caption));
    arm_mascot_timer();
}

// One timer, armed for the scheduler's earliest deadline, only while the user is in a room.
void Shell::arm_mascot_timer() {
    const bool runs = mascot_.scheduler && in_room() && mascot_.enabled;
    const auto deadline = runs ? mascot_.scheduler->next_deadline() : std::nullopt;
    if (!deadline) {
        if (mascot_.armed_deadline) {
            mascot_.armed_deadline.reset();
            mascot_.timer_task.cancel();
        }
        return;
    }
    if (deadline == mascot_.armed_deadline) return;
    mascot_.armed_deadline = deadline;
    const auto now = elapsed();
    const auto delay = *deadline > now ? *deadline - now : std::chrono::nanoseconds::zero();
    const QPointer<Shell> self(this);
    mascot_.timer_task = timers_->start(delay, [self] {
        if (self) self->tick_mascot();
    });
}

void Shell::tick_mascot() {
    mascot_.armed_deadline.reset();
    const auto now = elapsed();
    if (mascot_.scheduler) mascot_.scheduler->tick(now);
    sync_mascot();
}

}  // namespace app::shell
