#include "platform/native_crash/stack_walker.h"

#include <cstring>
#include <optional>

namespace platform::native_crash {
namespace {

constexpr std::size_t kMaxFrames = 1024;

class StackMemory {
public:
    explicit StackMemory(const DumpThread& thread) : start_(thread.stack_start), bytes_(thread.stack) {}

    [[nodiscard]] std::optional<std::uint64_t> word_at(std::uint64_t address) const {
        if (address < start_ || address - start_ > bytes_.size() || bytes_.size() - (address - start_) < 8) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, bytes_.data() + (address - start_), 8);
        return value;
    }
    [[nodiscard]] std::uint64_t start() const { return start_; }
    [[nodiscard]] std::uint64_t end() const { return start_ + bytes_.size(); }

private:
    std::uint64_t start_;
    std::string_view bytes_;
};

struct Step {
    std::uint64_t return_address = 0;
    std::uint64_t sp = 0;  // the caller's stack pointer
    std::uint64_t fp = 0;  // the caller's frame pointer
};

// A return address points just past a call: the call itself is one byte before.
bool is_code(const Minidump& dump, std::uint64_t return_address) {
    return return_address != 0 && dump.module_at(return_address - 1) != nullptr;
}

std::optional<Step> by_frame_pointer(const Minidump& dump, const StackMemory& stack, std::uint64_t sp,
                                     std::uint64_t fp) {
    if (fp < sp || fp % 8 != 0) return std::nullopt;
    const auto saved_fp = stack.word_at(fp);
    const auto return_address = stack.word_at(fp + 8);
    if (!saved_fp || !return_address || !is_code(dump, *return_address)) return std::nullopt;
    return Step{*return_address, fp + 16, *saved_fp};
}

// Code without frame pointers leaves the caller's in place, so the chain may go on above.
std::optional<Step> by_scanning(const Minidump& dump, const StackMemory& stack, std::uint64_t sp,
                                std::uint64_t fp) {
    // Outside the saved stack nothing is known; counting up from below a damaged dump's stack start
    // could take for ever.
    if (sp < stack.start() || sp > stack.end()) return std::nullopt;
    for (std::uint64_t at = (sp + 7) & ~std::uint64_t{7}; at + 8 <= stack.end(); at += 8) {
        const auto word = stack.word_at(at);
        if (word && is_code(dump, *word)) return Step{*word, at + 8, fp};
    }
    return std::nullopt;
}

crash::WalkedFrame frame_at(const Minidump& dump, std::uint64_t instruction, std::uint64_t lookup) {
    crash::WalkedFrame frame;
    frame.instruction = instruction;
    if (const DumpModule* module = dump.module_at(lookup)) {
        frame.module = crash::WalkedFrame::Module{module->path, module->base};
    }
    return frame;
}

}  // namespace

std::vector<crash::WalkedFrame> walk_stack(const Minidump& dump, const DumpThread& thread,
                                           const minidump::ContextAmd64& start) {
    const StackMemory stack(thread);
    std::vector<crash::WalkedFrame> frames{frame_at(dump, start.rip, start.rip)};
    std::uint64_t sp = start.rsp;
    std::uint64_t fp = start.rbp;
    // A crash in a leaf function, or before a prologue set the frame pointer up, leaves
    // the return address right at the stack pointer and the caller's frame pointer in
    // place: following that pointer would skip the caller.
    for (const std::uint64_t at : {sp, sp + 8}) {
        const auto word = stack.word_at(at);
        if (word && is_code(dump, *word)) {
            frames.push_back(frame_at(dump, *word, *word - 1));
            sp = at + 8;
            break;
        }
    }
    while (frames.size() < kMaxFrames) {
        std::optional<Step> step = by_frame_pointer(dump, stack, sp, fp);
        if (!step) step = by_scanning(dump, stack, sp, fp);
        if (!step || step->sp <= sp || step->sp > stack.end()) break;
        frames.push_back(frame_at(dump, step->return_address, step->return_address - 1));
        sp = step->sp;
        fp = step->fp;
    }
    return frames;
}

}  // namespace platform::native_crash
