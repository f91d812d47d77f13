// The Shell's side of the mascot: product events become scheduler calls, the
// product state becomes its resting face, and one timer lets it advance.
#include "app/shell/log_targets.h"
#include "app/shell/shell.h"

#include "feature_room/room_bar_texts.h"
#include "platform/log.h"
#include "ui_kit/i18n/translations.h"

namespace app::shell {
namespace {

using ui_kit::mascot::MascotState;

std::vector<core_i18n::Argument> i18n_arguments(const mascot_reactions::CueArguments& arguments) {
    std::vector<core_i18n::Argument> list;
    list.reserve(arguments.size());
    for (const auto& [name, value] : arguments) list.push_back({name, value});
    return list;
}

// The mascot clock: time since the Shell was built.
mascot_reactions::Duration mascot_now(const Shell& shell) {
    return mascot_reactions::Duration::from_chrono(shell.elapsed());
}

}  // namespace

std::chrono::nanoseconds Shell::elapsed() const {
    const auto now = clock_->now();
    return now < mascot_.origin ? std::chrono::nanoseconds::zero() : now - mascot_.origin;
}

// The name of the face the product state asks for, as the room bar derives it; listening outside a room.
std::string_view Shell::mascot_product_state() const {
    feature_room::BarState state;
    if (const auto live = transmit_->live_view())
        state.on_air = feature_room::OnAir{live->since, live->local, live->paused};
    state.reconnecting = room_signals_->reconnecting();
    const auto& room = guilds_->room();
    state.microphone = !room || room->microphone;
    return feature_room::derived_mascot(state).name();
}

void Shell::refresh_mascot_state() {
    if (mascot_.scheduler) mascot_.scheduler->set_state(mascot_product_state(), mascot_now(*this));
}

void Shell::reset_mascot() {
    if (mascot_.scheduler) mascot_.scheduler->reset(mascot_product_state(), mascot_now(*this));
}

void Shell::trigger_mascot(std::string_view reaction, mascot_reactions::CueArguments arguments) {
    if (!mascot_.enabled || !mascot_.scheduler) return;
    if (!mascot_.scheduler->table().find(reaction)) {
        if (mascot_.warned_ids.emplace(reaction).second) {
            platform::log::warn(kMascotTarget, "the mascot has no such reaction", {{"id", reaction}});
        }
        return;
    }
    mascot_.scheduler->trigger(reaction, std::move(arguments), mascot_now(*this));
    sync_mascot();
}

void Shell::wake_mascot() {
    if (!mascot_.enabled || !in_room()) return;
    if (mascot_.scheduler) mascot_.scheduler->wake(mascot_now(*this));
    sync_mascot();
}

// The scheduler's shown state and the cue's label; without reactions, the room's state alone.
void Shell::sync_mascot() {
    const auto& scheduler = mascot_.scheduler;
    const MascotState state =
        MascotState::from_name(scheduler ? scheduler->shown_state() : mascot_product_state());
    std::optional<QString> caption;
    if (const auto* cue = scheduler ? scheduler->playing() : nullptr) {
        const auto arguments = i18n_arguments(cue->label.args);
        caption = cue->label.plural ? ui_kit::i18n::t_count(cue->label.key, cue->label.count, arguments)
                                    : ui_kit::i18n::t_args(cue->label.key, arguments);
    }
    room_bar_view_->set_mascot(state, std::move(caption));
    arm_mascot_timer();
}

// One timer, armed for the scheduler's earliest deadline, only while the user is in a room.
void Shell::arm_mascot_timer() {
    const bool runs = mascot_.scheduler && in_room() && mascot_.enabled;
    const auto deadline = runs ? mascot_.scheduler->next_deadline() : std::nullopt;
    if (!deadline) {
        mascot_.armed_deadline.reset();
        mascot_.timer_task.cancel();
        return;
    }
    if (deadline == mascot_.armed_deadline) return;
    mascot_.armed_deadline = deadline;
    const auto delay = mascot_reactions::saturating_sub(*deadline, mascot_now(*this)).to_chrono();
    const QPointer<Shell> self(this);
    mascot_.timer_task = timers_->start(delay, [self] {
        if (self) self->tick_mascot();
    });
}

// A cue that ends leaves its after-state; when the room changed while it was on show (a stream paused
// under "ao-vivo-voce"), the room's own state is asserted again so the stale one does not stay.
void Shell::tick_mascot() {
    mascot_.armed_deadline.reset();
    if (mascot_.scheduler) {
        mascot_.scheduler->tick(mascot_now(*this));
        refresh_mascot_state();
    }
    sync_mascot();
}

}  // namespace app::shell
