/*
 * Runs a person's own stream as a state machine over a backend: Idle, Picking, Countdown and Live.
 * Most transitions take live_view() first, change state_, pass at most one command to send(), and
 * end in emit_changes(), which derives the events from the difference and brings the timers in
 * line with the new state. Backend answers come back through the channel to on_backend_event() and
 * follow the same path. Source lists and previews arrive that way too, and their images are held
 * in a store by generation, so each one taken in has to be released again.
 */
#include "feature_room/transmit.h"

#include <algorithm>

#include "feature_room/transmit_sheet.h"
#include "framework/timers.h"
#include "platform/log.h"

namespace feature_room {
namespace {

constexpr std::string_view kTarget = "feature_room::transmit";

}  // namespace

Transmit::Transmit(std::unique_ptr<TransmitBackend> backend, framework::Receiver<BackendEvent> events,
                   TransmitServices services, QObject* parent)
    : Entity(parent),
      backend_(std::move(backend)),
      events_(std::move(events)),
      clock_(services.clock != nullptr ? services.clock : &framework::system_clock()),
      timers_(services.timers != nullptr ? services.timers : &framework::qt_timers()),
      images_(services.images != nullptr ? services.images : &PreviewImages::shared()) {
    // The receiver closes with this entity, so nothing posted later reaches a dead handler.
    events_.set_handler([this](BackendEvent event) { on_backend_event(std::move(event)); });
    // Read here so that a quality can be chosen before the first source list arrives. If the
    // backend offers none yet, confirm() does nothing until a quality is set, by on_sources() or
    // by select_quality().
    presets_ = backend_->quality_presets();
    refresh_presets();
}

// The channel is closed first so that no event arrives during teardown. The images still held by
// the sources are then given back, since the store may be shared and outlive this object.
Transmit::~Transmit() {
    events_.close();
    if (sheet_) sheet_->close();
    for (const auto& source : sources_) release(source.preview);
}

// A sheet open over a stream still counts as live, which is why opening or cancelling it reports
// neither Ended nor a new Live.
std::optional<LiveSnapshot> Transmit::live_view() const {
    if (const auto* live = std::get_if<TransmitState::Live>(&state_.value)) return live->stream;
    if (const auto* picking = std::get_if<TransmitState::Picking>(&state_.value)) return picking->over_live;
    return std::nullopt;
}

// The pointer leads into sources_ and is valid only until on_sources() replaces the list.
const TransmitSource* Transmit::find_source(const std::string& id) const {
    const auto it = std::ranges::find(sources_, id, &TransmitSource::id);
    return it == sources_.end() ? nullptr : &*it;
}

QUrl Transmit::image_url(const TransmitSource& source) {
    const auto* image = source.preview ? std::get_if<ImagePreview>(&*source.preview) : nullptr;
    return image == nullptr ? QUrl() : PreviewImages::url_of(image->generation, source.id);
}

// From Idle the selection starts at the last source streamed, else the first in the list, else
// none; over a live stream it starts at the source on air. ensure_selection() then replaces an id
// that is no longer listed.
void Transmit::open_sheet(QWindow* window) {
    if (std::holds_alternative<TransmitState::Idle>(state_.value)) {
        failure_.reset();
        if (last_source_) {
            picked_ = last_source_;
        } else if (!sources_.empty()) {
            picked_ = sources_.front().id;
        } else {
            picked_.reset();
        }
        state_.value = TransmitState::Picking{};
    } else if (const auto* live = std::get_if<TransmitState::Live>(&state_.value)) {
        picked_ = current_source_;
        // The snapshot is copied into the new Picking before the assignment destroys the Live that
        // `live` points into.
        state_.value = TransmitState::Picking{live->stream};
    } else {
        return;
    }
    query_.clear();
    // Has to follow the change to Picking, because outside that state it picks nothing. It also
    // sets the sound choice back to the source's default each time the sheet opens with sources
    // known.
    ensure_selection();
    backend_->refresh_sources(show_in_stream_);
    sync_tasks();
    // A sheet still open from a cancel in this same update would otherwise stay under the new one.
    if (sheet_) sheet_->close();
    if (window != nullptr) sheet_ = TransmitSheet::open(*this, *window);
    notify();
}

// Picking a source overwrites the sound choice, so a setting made for the previous source does not
// carry over.
void Transmit::pick(const TransmitSource& source) {
    picked_ = source.id;
    share_sound_ = source.default_share_sound();
}

void Transmit::select_source(const std::string& id) {
    const auto* source = find_source(id);
    if (source == nullptr) return;
    if (picking()) pick(*source);
    notify();
}

// Keeps a picked source that is still listed, else takes the main display, else the first source.
// With d1 and d2 listed, d2 being main, a picked "w3" that has gone becomes d2. An empty list
// leaves picked_ alone, so a remembered id can still be found when sources arrive.
void Transmit::ensure_selection() {
    if (sources_.empty()) return;
    const TransmitSource* candidate = picked_ ? find_source(*picked_) : nullptr;
    if (candidate == nullptr) {
        const auto main = std::ranges::find_if(
            sources_, [](const TransmitSource& s) { return s.display() != nullptr && s.display()->main; });
        candidate = main != sources_.end() ? &*main : &sources_.front();
    }
    if (picking()) pick(*candidate);
}

void Transmit::select_quality(const std::string& id) {
    quality_ = id;
    notify();
}

void Transmit::set_share_sound(bool share) {
    share_sound_ = share;
    notify();
}

void Transmit::set_query(const QString& query) {
    if (query == query_) return;
    query_ = query;
    notify();
}

void Transmit::set_show_in_stream(bool show) {
    if (show == show_in_stream_) return;
    show_in_stream_ = show;
    notify();
}

// Keeps the chosen quality while the presets still offer it; else the recommended one, else the first.
void Transmit::refresh_presets() {
    // Without presets the present quality stays, even if it was chosen from an earlier list.
    if (presets_.empty()) return;
    if (quality_ && std::ranges::find(presets_, *quality_, &QualityPreset::id) != presets_.end()) return;
    const auto recommended = std::ranges::find_if(presets_, &QualityPreset::recommended);
    quality_ = (recommended != presets_.end() ? *recommended : presets_.front()).id;
}

// Needs both a source and a quality, but does not check that either id is still on offer.
std::optional<TransmitRequest> Transmit::request() const {
    if (!picked_ || !quality_) return std::nullopt;
    return TransmitRequest{*picked_, *quality_, share_sound_, show_in_stream_};
}

// Called after state_ has changed. That works for Prepare and Swap because request() reads picked_
// and the settings, not the state.
void Transmit::send(Command command) {
    switch (command) {
        case Command::None:
            break;
        case Command::Prepare:
            if (const auto r = request()) {
                backend_->prepare(*r);
                emit_event(TransmitEvent{TransmitEvent::Preparing{}});
            }
            break;
        case Command::GoLive:
            backend_->go_live();
            break;
        case Command::Pause:
            backend_->set_paused(true);
            break;
        case Command::Resume:
            backend_->set_paused(false);
            break;
        case Command::Swap:
            if (const auto r = request()) backend_->swap(*r);
            break;
        case Command::Stop:
            backend_->stop();
            break;
    }
}

// `before` must be taken before the state changes, or no difference is seen. Going from no stream
// to one gives Live, losing it gives Ended, and a changed flag within a stream gives Live or
// Paused. Timers are synced before notify(), so observers that ask whether one is running get the
// answer for the new state.
void Transmit::emit_changes(const std::optional<LiveSnapshot>& before) {
    const auto after = live_view();
    if (after && !before) {
        emit_event(TransmitEvent{TransmitEvent::Live{after->local}});
    } else if (after && before) {
        if (after->local != before->local) emit_event(TransmitEvent{TransmitEvent::Live{after->local}});
        if (after->paused != before->paused) emit_event(TransmitEvent{TransmitEvent::Paused{after->paused}});
    } else if (!after && before) {
        emit_event(TransmitEvent{TransmitEvent::Ended{}});
    }
    sync_tasks();
    notify();
}

void Transmit::confirm() {
    const auto before = live_view();
    Command command = Command::None;
    if (const auto* picking = std::get_if<TransmitState::Picking>(&state_.value);
        picking && picked_ && quality_) {
        if (picking->over_live) {
            // A switch keeps the old snapshot, so the start time and the paused flag carry on. The
            // new source counts as current at once, without waiting for the backend.
            state_.value = TransmitState::Live{*picking->over_live};
            current_source_ = picked_;
            last_source_ = picked_;
            command = Command::Swap;
        } else {
            state_.value = TransmitState::Countdown{3};
            command = Command::Prepare;
        }
    }
    send(command);
    emit_changes(before);
}

// Leaving the sheet sends nothing: a stream beneath it never stopped, and from Idle nothing was
// prepared. Leaving the countdown needs Stop, because confirm() has already sent prepare.
void Transmit::cancel() {
    const auto before = live_view();
    Command command = Command::None;
    if (const auto* picking = std::get_if<TransmitState::Picking>(&state_.value)) {
        if (picking->over_live) {
            state_.value = TransmitState::Live{*picking->over_live};
        } else {
            state_.value = TransmitState::Idle{};
        }
    } else if (std::holds_alternative<TransmitState::Countdown>(state_.value)) {
        state_.value = TransmitState::Idle{};
        command = Command::Stop;
    }
    send(command);
    emit_changes(before);
}

void Transmit::go_live_now() {
    const auto before = live_view();
    Command command = Command::None;
    if (auto* countdown = std::get_if<TransmitState::Countdown>(&state_.value);
        countdown && countdown->remaining > 0) {
        // The state stays Countdown at 0, which is where on_live() accepts the backend's answer. A
        // second call finds 0 and sends nothing.
        countdown->remaining = 0;
        command = Command::GoLive;
    }
    send(command);
    emit_changes(before);
}

// Pausing takes effect here at once, while resuming waits for the backend. On resume, paused stays
// true and resume_pending_ blocks repeated requests; the next on_live() clears both, and only then
// does Paused{false} go out.
void Transmit::pause_or_resume(bool resume) {
    const auto before = live_view();
    Command command = Command::None;
    if (auto* live = std::get_if<TransmitState::Live>(&state_.value)) {
        if (!resume && !live->stream.paused) {
            live->stream.paused = true;
            resume_pending_ = false;
            command = Command::Pause;
        } else if (resume && live->stream.paused && !resume_pending_) {
            resume_pending_ = true;
            command = Command::Resume;
        }
    }
    send(command);
    emit_changes(before);
}

void Transmit::stop() {
    const auto before = live_view();
    Command command = Command::None;
    if (!std::holds_alternative<TransmitState::Idle>(state_.value)) {
        const auto* picking = std::get_if<TransmitState::Picking>(&state_.value);
        // Decided before state_ is overwritten, since `picking` points into it. Picking from Idle
        // has nothing running, so it needs no Stop.
        if (picking == nullptr || picking->over_live) command = Command::Stop;
        state_.value = TransmitState::Idle{};
        // last_source_ is kept, so the next open_sheet() starts from it.
        current_source_.reset();
        resume_pending_ = false;
    }
    send(command);
    emit_changes(before);
}

// Returns whether another tick is wanted. The count runs 3, 2, 1, 0, and the step from 1 to 0
// sends GoLive. If go_live_now() has already set 0, neither branch applies and the ticking just
// ends.
bool Transmit::tick_countdown() {
    const auto before = live_view();
    Command command = Command::None;
    if (auto* countdown = std::get_if<TransmitState::Countdown>(&state_.value)) {
        if (countdown->remaining >= 2) {
            --countdown->remaining;
        } else if (countdown->remaining == 1) {
            countdown->remaining = 0;
            command = Command::GoLive;
        }
    }
    send(command);
    const auto* countdown = std::get_if<TransmitState::Countdown>(&state_.value);
    const bool keep = countdown != nullptr && countdown->remaining > 0;
    // Dropped from inside its own tick: the timer has already fired, so this only lets the handle go.
    if (!keep) countdown_task_.cancel();
    emit_changes(before);
    return keep;
}

// Derives both timers from the state. A timer already armed is left alone, because restarting it
// on every change would push its next tick back. A countdown at 0 neither starts nor cancels the
// ticker, which ends by itself at its next tick.
void Transmit::sync_tasks() {
    const auto* countdown = std::get_if<TransmitState::Countdown>(&state_.value);
    if (countdown == nullptr) {
        countdown_task_.cancel();
    } else if (countdown->remaining > 0 && !countdown_task_.armed()) {
        start_countdown_task();
    }
    if (!picking()) {
        refresh_task_.cancel();
    } else if (!refresh_task_.armed()) {
        start_refresh_task();
    }
}

void Transmit::start_countdown_task() {
    // Each timer fires once and the callback arms the next. The QPointer turns null when the model
    // is destroyed, so a late callback does nothing.
    countdown_task_ = timers_->start(kCountdownTick, [self = QPointer<Transmit>(this)] {
        if (self && self->tick_countdown()) self->start_countdown_task();
    });
}

void Transmit::start_refresh_task() {
    refresh_task_ = timers_->start(kRefreshInterval, [self = QPointer<Transmit>(this)] {
        if (!self) return;
        // The setting is read when the timer fires, so a change made since it was armed counts.
        self->backend_->refresh_sources(self->show_in_stream_);
        self->start_refresh_task();
    });
}

void Transmit::on_backend_event(BackendEvent event) {
    std::visit(
        [this](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, BackendEvent::Sources>) {
                on_sources(std::move(e.sources));
            } else if constexpr (std::is_same_v<E, BackendEvent::Previews>) {
                on_previews(std::move(e.updates));
            } else if constexpr (std::is_same_v<E, BackendEvent::Prepared>) {
                // Prepared moves no state: the countdown runs on its own clock and does not wait
                // for it.
                notify();
            } else if constexpr (std::is_same_v<E, BackendEvent::Notice>) {
                emit_event(TransmitEvent{TransmitEvent::Notice{}});
            } else if constexpr (std::is_same_v<E, BackendEvent::Live>) {
                on_live(e.local);
            } else if constexpr (std::is_same_v<E, BackendEvent::Failed>) {
                on_failed(e.failure);
            } else {
                // A new event type added to the variant without a branch here fails to compile.
                static_assert(std::is_same_v<E, BackendEvent::Ended>, "a backend event is unhandled");
                on_ended();
            }
        },
        event.value);
}

// Puts the image in the store and keeps the generation it returns, which image_url() builds the
// address from and release() needs later.
void Transmit::take_in(TransmitSource& source) {
    if (!source.preview) return;
    if (auto* image = std::get_if<ImagePreview>(&*source.preview))
        image->generation = images_->put(image->image);
}

void Transmit::release(const std::optional<SourcePreview>& preview) {
    if (!preview) return;
    if (const auto* image = std::get_if<ImagePreview>(&*preview)) images_->release(image->generation);
}

void Transmit::on_sources(std::vector<TransmitSource> sources) {
    for (auto& source : sources) {
        auto old = std::ranges::find(sources_, source.id, &TransmitSource::id);
        if (!source.preview && old != sources_.end() && old->preview) {
            // A source listed without a preview keeps its old one. Moving it out leaves the old
            // entry empty, so the release loop below does not give back an image still in use:
            // with generation 7 carried over, the loop finds nothing to release for that source.
            source.preview = std::exchange(old->preview, std::nullopt);
            source.preview_style = old->preview_style;
        } else {
            take_in(source);
        }
    }
    for (const auto& old : sources_) release(old.preview);
    sources_ = std::move(sources);
    presets_ = backend_->quality_presets();
    refresh_presets();
    // Only a missing selection is replaced. Picking again on each three-second refresh would reset
    // the person's sound choice every time.
    if (picking() && (!picked_ || find_source(*picked_) == nullptr)) ensure_selection();
    notify();
}

void Transmit::on_previews(std::vector<PreviewUpdate> updates) {
    for (auto& update : updates) {
        auto source = std::ranges::find(sources_, update.source_id, &TransmitSource::id);
        // The source may have left the list since its preview was made.
        if (source == sources_.end()) continue;
        // Has to come before the overwrite, which loses the old generation.
        release(source->preview);
        source->preview = std::move(update.preview);
        source->preview_style = update.preview_style;
        take_in(*source);
    }
    notify();
}

// The meaning of the backend's answer depends on the state. With no stream running and none asked
// for, it is met with Stop; at a count of 0 it starts the stream; over a running stream it updates
// the local flag.
void Transmit::on_live(bool local) {
    const auto before = live_view();
    Command command = Command::None;
    std::visit(
        [&](auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, TransmitState::Idle>) {
                command = Command::Stop;
            } else if constexpr (std::is_same_v<S, TransmitState::Picking>) {
                if (s.over_live) {
                    s.over_live->local = local;
                } else {
                    command = Command::Stop;
                }
            } else if constexpr (std::is_same_v<S, TransmitState::Countdown>) {
                if (s.remaining > 0) {
                    command = Command::Stop;  // an answer nobody asked for yet; the count goes on
                } else {
                    // Replacing the variant ends the life of `s`, so nothing after this line may
                    // use it. The time on air starts here, at the backend's answer, not at
                    // confirm(). picked_ is still the confirmed source, as pick() runs only while
                    // picking.
                    state_.value = TransmitState::Live{LiveSnapshot{clock_->now(), local, false}};
                    current_source_ = picked_;
                    last_source_ = picked_;
                }
            } else {
                static_assert(std::is_same_v<S, TransmitState::Live>, "a transmit state is unhandled");
                s.stream.local = local;
                // While live, this answer also settles an outstanding resume.
                if (resume_pending_) {
                    s.stream.paused = false;
                    resume_pending_ = false;
                }
            }
        },
        state_.value);
    send(command);
    emit_changes(before);
}

// Any state falls back to Idle and the backend is told to stop. Failed goes out before
// emit_changes(), so a stream that was live reports Failed and then Ended, while a failed
// countdown reports Failed alone. failure_ stays readable until the sheet is next opened from
// Idle.
void Transmit::on_failed(TransmitFailure failure) {
    platform::log::warn(kTarget, "the stream could not start or stopped",
                        {{"failure", std::string(failure_name(failure))}});
    const auto before = live_view();
    state_.value = TransmitState::Idle{};
    current_source_.reset();
    resume_pending_ = false;
    failure_ = failure;
    backend_->stop();
    emit_event(TransmitEvent{TransmitEvent::Failed{failure}});
    emit_changes(before);
}

// No Stop is sent, since the news comes from the backend. Ended is emitted only if a stream was
// live, including one under an open sheet.
void Transmit::on_ended() {
    const auto before = live_view();
    state_.value = TransmitState::Idle{};
    current_source_.reset();
    resume_pending_ = false;
    emit_changes(before);
}

}  // namespace feature_room
