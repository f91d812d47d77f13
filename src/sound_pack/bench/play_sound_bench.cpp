// What one interface sound costs the UI thread: the pack's rules and the send to the sound thread.
#include <benchmark/benchmark.h>

#include "platform/sound/embedded_store.h"
#include "sound_pack/sound_player.h"

namespace {

// A clock that moves half a second on every reading, so no request is throttled.
class SteppingClock final : public framework::Clock {
public:
    [[nodiscard]] framework::Instant now() const override { return now_ += std::chrono::milliseconds(500); }
    [[nodiscard]] framework::UtcTime utc_now() const override { return {}; }

private:
    mutable framework::Instant now_{};
};

void play_sound(benchmark::State& state) {
    SteppingClock clock;
    auto queue = std::make_shared<platform::sound::CommandQueue>();
    auto player = sound_pack::load_sound_pack({}, {}, clock.now(), clock,
                                              [&] { return platform::sound::SoundHandle::over(queue); });
    std::size_t sent = 0;
    for (auto _ : state) {
        player.play_sound("alguem-entrou", sound_pack::Side::Left);
        player.pack()->session_count = 0;
        // The thread would take them; keep the queue short without timing it apart.
        if (++sent % 1024 == 0) benchmark::DoNotOptimize(queue->take_all());
    }
}
BENCHMARK(play_sound);

}  // namespace

BENCHMARK_MAIN();
