/*
 * Copies what a minidump needs out of a crashed process on Linux. capture_process reads the memory
 * map, stops the threads with ptrace through StoppedThreads, and takes the name, registers and a
 * slice of stack of those it can read. The crashing thread's registers come from the request, the
 * others' from ptrace, and both kinds are converted to the same minidump context. A stack slice is
 * found by looking the stack pointer up in the parsed map, and the same map text yields the module
 * list. The threads stay stopped until capture_process returns, when the StoppedThreads destructor
 * detaches them.
 */
#include "platform/native_crash/process_snapshot.h"

#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace platform::native_crash {
namespace {

// Below the stack pointer a function may keep data without moving it (the red zone).
constexpr std::uint64_t kRedZone = 128;
// At most 262144 bytes of stack are copied for each thread, counted upwards from the red zone, so
// the innermost frames are the ones kept.
constexpr std::uint64_t kStackCap = 256 * 1024;
// Bounds the rounds in stop_all: a process that keeps starting threads, or a thread that cannot be
// seized, would otherwise keep it going.
constexpr int kAttachRounds = 8;

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool executable = false;
    std::uint64_t offset = 0;
    std::string path;
};

std::uint64_t hex_value(std::string_view text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

std::vector<Mapping> parse_maps(std::string_view maps) {
    std::vector<Mapping> result;
    std::istringstream lines{std::string(maps)};
    std::string line;
    while (std::getline(lines, line)) {
        // start-end perms offset dev inode [path]
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
        const auto dash = range.find('-');
        if (dash == std::string::npos) continue;
        Mapping mapping;
        mapping.start = hex_value(std::string_view(range).substr(0, dash));
        mapping.end = hex_value(std::string_view(range).substr(dash + 1));
        mapping.executable = perms.size() >= 3 && perms[2] == 'x';
        mapping.offset = hex_value(offset);
        std::string path;
        // Takes the rest of the line, so a path with spaces stays whole; an anonymous mapping has
        // nothing here and keeps an empty path.
        std::getline(fields >> std::ws, path);
        mapping.path = path;
        result.push_back(std::move(mapping));
    }
    return result;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to the end of the stream instead of asking for a size, since files under /proc report
    // a size of 0. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<pid_t> thread_ids(pid_t pid) {
    std::set<pid_t> ids;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        pid_t id = 0;
        const std::string name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), id).ec == std::errc{}) ids.insert(id);
    }
    return ids;
}

// Every thread it stopped is let go when this ends, whatever else happened.
class StoppedThreads {
public:
    StoppedThreads() = default;
    StoppedThreads(const StoppedThreads&) = delete;
    StoppedThreads& operator=(const StoppedThreads&) = delete;
    ~StoppedThreads() {
        // Must run on the thread that attached: the kernel ties a traced thread to that one tracer
        // thread.
        for (const pid_t id : stopped_) ::ptrace(PTRACE_DETACH, id, nullptr, nullptr);
    }

    // Threads can start while others are being stopped: go round until no new one shows.
    void stop_all(pid_t pid) {
        for (int round = 0; round < kAttachRounds; ++round) {
            bool any_new = false;
            for (const pid_t id : thread_ids(pid)) {
                if (std::find(stopped_.begin(), stopped_.end(), id) != stopped_.end()) continue;
                // Set before the attempt, so a thread that could not be seized is tried again next
                // round. For example, round 1 stops 100 and 101, round 2 finds 102 started
                // meanwhile, and round 3 sees nothing new and ends the loop.
                any_new = true;
                if (::ptrace(PTRACE_SEIZE, id, nullptr, nullptr) != 0) continue;  // gone meanwhile
                ::ptrace(PTRACE_INTERRUPT, id, nullptr, nullptr);
                int status = 0;
                // PTRACE_SEIZE alone does not stop a thread and PTRACE_INTERRUPT only asks for it;
                // registers can be read once this wait has reported the stop. __WALL makes it
                // accept threads as well as ordinary children, and a wait cut short by a signal is
                // repeated.
                while (::waitpid(id, &status, __WALL) < 0 && errno == EINTR) {
                }
                stopped_.push_back(id);
            }
            if (!any_new) break;
        }
    }

    [[nodiscard]] const std::vector<pid_t>& ids() const { return stopped_; }

private:
    std::vector<pid_t> stopped_;
};

minidump::ContextAmd64 context_from_ptrace(const user_regs_struct& r, const user_fpregs_struct* fp) {
    minidump::ContextAmd64 c;
    c.context_flags = minidump::kContextAll;
    c.rax = r.rax, c.rbx = r.rbx, c.rcx = r.rcx, c.rdx = r.rdx;
    c.rsi = r.rsi, c.rdi = r.rdi, c.rbp = r.rbp, c.rsp = r.rsp;
    c.r8 = r.r8, c.r9 = r.r9, c.r10 = r.r10, c.r11 = r.r11;
    c.r12 = r.r12, c.r13 = r.r13, c.r14 = r.r14, c.r15 = r.r15;
    c.rip = r.rip;
    c.eflags = static_cast<std::uint32_t>(r.eflags);
    c.seg_cs = static_cast<std::uint16_t>(r.cs), c.seg_ss = static_cast<std::uint16_t>(r.ss);
    c.seg_ds = static_cast<std::uint16_t>(r.ds), c.seg_es = static_cast<std::uint16_t>(r.es);
    c.seg_fs = static_cast<std::uint16_t>(r.fs), c.seg_gs = static_cast<std::uint16_t>(r.gs);
    if (fp != nullptr) {
        static_assert(sizeof(user_fpregs_struct) == sizeof c.float_save);
        std::memcpy(c.float_save, fp, sizeof c.float_save);
        c.mx_csr = fp->mxcsr;
    }
    return c;
}

std::string read_memory(pid_t pid, std::uint64_t start, std::uint64_t size) {
    std::string bytes(size, '\0');
    iovec local{bytes.data(), size};
    iovec remote{reinterpret_cast<void*>(start), size};
    const ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    // The kernel may copy less than asked, so the string is cut to the real count; a failed read
    // (-1) gives an empty string.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

void capture_stack(pid_t pid, const std::vector<Mapping>& maps, ThreadSnapshot& thread) {
    const std::uint64_t sp = thread.context.rsp;
    // With rsp 0x7ffc1000 this gives 0x7ffc0f80; in a mapping that ends at 0x7ffe0000, 0x1f080
    // (127104) bytes follow, under the cap, so all are asked for. A stack pointer of 128 or less
    // becomes 0 instead of wrapping round.
    const std::uint64_t low = sp > kRedZone ? sp - kRedZone : 0;
    for (const Mapping& mapping : maps) {
        if (low < mapping.start || low >= mapping.end) continue;
        const std::uint64_t size = std::min(mapping.end - low, kStackCap);
        thread.stack_start = low;
        thread.stack = read_memory(pid, low, size);
        return;
    }
}

std::string os_text() {
    utsname name{};
    if (::uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release + " " + name.version;
}

}  // namespace

minidump::ContextAmd64 context_from_signal(const ucontext_t& context, const _libc_fpstate* float_state) {
    const greg_t* g = context.uc_mcontext.gregs;
    minidump::ContextAmd64 c;
    c.context_flags = minidump::kContextAll;
    const auto reg = [&](int index) { return static_cast<std::uint64_t>(g[index]); };
    c.rax = reg(REG_RAX), c.rbx = reg(REG_RBX), c.rcx = reg(REG_RCX), c.rdx = reg(REG_RDX);
    c.rsi = reg(REG_RSI), c.rdi = reg(REG_RDI), c.rbp = reg(REG_RBP), c.rsp = reg(REG_RSP);
    c.r8 = reg(REG_R8), c.r9 = reg(REG_R9), c.r10 = reg(REG_R10), c.r11 = reg(REG_R11);
    c.r12 = reg(REG_R12), c.r13 = reg(REG_R13), c.r14 = reg(REG_R14), c.r15 = reg(REG_R15);
    c.rip = reg(REG_RIP);
    c.eflags = static_cast<std::uint32_t>(reg(REG_EFL));
    // cs, gs and fs share one word, 16 bits each from the low end.
    const std::uint64_t segments = reg(REG_CSGSFS);
    c.seg_cs = static_cast<std::uint16_t>(segments);
    // A word of 0x0000000200010033 gives cs 0x33, gs 1 and fs 2; the casts drop the higher fields.
    c.seg_gs = static_cast<std::uint16_t>(segments >> 16);
    c.seg_fs = static_cast<std::uint16_t>(segments >> 32);
    // Passed separately because a ucontext_t only points to this state, and that pointer means
    // nothing outside the process that took the signal.
    if (float_state != nullptr) {
        static_assert(sizeof(_libc_fpstate) == sizeof c.float_save);
        std::memcpy(c.float_save, float_state, sizeof c.float_save);
        c.mx_csr = float_state->mxcsr;
    }
    return c;
}

std::vector<ModuleSnapshot> modules_from_maps(std::string_view maps) {
    std::vector<ModuleSnapshot> modules;
    const std::vector<Mapping> mappings = parse_maps(maps);
    for (std::size_t i = 0; i < mappings.size();) {
        const Mapping& first = mappings[i];
        std::size_t j = i;
        bool executable = false;
        std::uint64_t end = first.end;
        // Takes in the mapping at i itself, so j ends past i and the outer loop moves on.
        while (j < mappings.size() && mappings[j].path == first.path) {
            executable = executable || mappings[j].executable;
            end = mappings[j].end;
            ++j;
        }
        // Only files: no anonymous memory, [stack], [vdso] or deleted files.
        const bool file =
            !first.path.empty() && first.path.front() == '/' && !first.path.ends_with(" (deleted)");
        if (file && executable) {
            // Steps back to where offset 0 of the file would lie: a first mapping at 0x403000 with
            // offset 0x3000 gives base 0x400000. The size counts from that base. An offset larger
            // than the start address would wrap below zero, so the start itself is used then.
            const std::uint64_t base = first.start >= first.offset ? first.start - first.offset : first.start;
            modules.push_back(ModuleSnapshot{base, end - base, first.path});
        }
        i = j;
    }
    return modules;
}

base::Result<ProcessSnapshot> capture_process(pid_t pid, const CrashRequest& request) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string maps_text = read_text(proc + "/maps");
    // A process that is gone or may not be read gives empty text, and without mappings neither
    // stacks nor modules can be found.
    if (maps_text.empty()) return std::unexpected(base::Error("reading the crashed process's memory map"));

    ProcessSnapshot snapshot;
    snapshot.time = static_cast<std::uint32_t>(std::time(nullptr));
    snapshot.crashing_thread = static_cast<std::uint32_t>(request.thread_id);
    const int signal = request.info.si_signo;
    snapshot.exception_code = signal == 0 ? minidump::kDumpRequested : static_cast<std::uint32_t>(signal);
    snapshot.exception_flags = static_cast<std::uint32_t>(request.info.si_code);
    // For other signals, such as SIGABRT, these bytes of the signal information can hold something
    // else (the sender's ids), so the address stays 0.
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE) {
        snapshot.exception_address = reinterpret_cast<std::uint64_t>(request.info.si_addr);
    }
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which becomes 1; the upper limit keeps the count within its one
    // byte.
    snapshot.processor_count = static_cast<std::uint8_t>(std::clamp(processors, 1L, 255L));
    snapshot.os_text = os_text();
    snapshot.modules = modules_from_maps(maps_text);

    StoppedThreads stopped;
    stopped.stop_all(pid);
    const std::vector<Mapping> mappings = parse_maps(maps_text);
    for (const pid_t id : stopped.ids()) {
        ThreadSnapshot thread;
        thread.id = static_cast<std::uint32_t>(id);
        thread.name = read_text(proc + "/task/" + std::to_string(id) + "/comm");
        if (!thread.name.empty() && thread.name.back() == '\n') thread.name.pop_back();
        if (id == request.thread_id) {
            thread.context = context_from_signal(
                request.context, request.has_float_state != 0 ? &request.float_state : nullptr);
        } else {
            user_regs_struct regs{};
            // A thread whose registers cannot be read is left out: without its stack pointer there
            // is no stack to find.
            if (::ptrace(PTRACE_GETREGS, id, nullptr, &regs) != 0) continue;
            user_fpregs_struct fp{};
            const bool has_fp = ::ptrace(PTRACE_GETFPREGS, id, nullptr, &fp) == 0;
            thread.context = context_from_ptrace(regs, has_fp ? &fp : nullptr);
        }
        capture_stack(pid, mappings, thread);
        snapshot.threads.push_back(std::move(thread));
    }
    // The crashing thread is missing here when it could not be seized.
    const bool has_crashing =
        std::any_of(snapshot.threads.begin(), snapshot.threads.end(),
                    [&](const ThreadSnapshot& t) { return t.id == snapshot.crashing_thread; });
    if (!has_crashing && request.thread_id > 0) {
        // Its registers are in the request and its stack can be read unstopped.
        ThreadSnapshot thread;
        thread.id = snapshot.crashing_thread;
        thread.context = context_from_signal(request.context,
                                             request.has_float_state != 0 ? &request.float_state : nullptr);
        capture_stack(pid, mappings, thread);
        snapshot.threads.insert(snapshot.threads.begin(), std::move(thread));
    }
    return snapshot;
}

}  // namespace platform::native_crash
