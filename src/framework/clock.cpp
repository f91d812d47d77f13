/*
 * Backs `Clock` with the real clocks: `now` is monotonic, so measured intervals are unaffected
 * when the wall clock behind `utc_now` is adjusted.
 */
#include "framework/clock.h"

namespace framework {
namespace {

class SystemClock final : public Clock {
public:
    [[nodiscard]] Instant now() const override { return std::chrono::steady_clock::now(); }
    [[nodiscard]] UtcTime utc_now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

}  // namespace framework
