/*
 * Turns the bytes of a minidump into a Minidump that owns copies of what it holds, and puts a
 * crash's signal and code into words. Parsing runs one way: the header locates the stream
 * directory, the directory locates the streams wanted, and one function per stream fills its own
 * part of the result. They reach the file's bytes through a single bounds-checking class, so they
 * only pass offsets on and hand errors up. The first error ends the parse, and no partial result
 * is returned.
 */
#include "platform/native_crash/minidump_reader.h"

#include <signal.h>

#include <cstring>
#include <fstream>

#include "base/utf8.h"

namespace platform::native_crash {
namespace {

using namespace minidump;

base::Error fault(std::string text) {
    return base::Error(std::move(text));
}

// Bounds-checked views into the file's bytes.
class DumpBytes {
public:
    // Keeps a view, not a copy: the caller's bytes must outlive this object and the views that
    // span() returns.
    explicit DumpBytes(std::string_view bytes) : bytes_(bytes) {}

    // Copies the value out with memcpy because an offset in the file need not be aligned for `T`,
    // which must be trivially copyable.
    template <typename T>
    base::Result<T> read(std::uint64_t rva, std::string_view what) const {
        // The first test keeps the subtraction from wrapping, and subtracting avoids the overflow
        // `rva + sizeof(T)` could have. In a 100-byte file an 8-byte `T` is read at 92 but refused
        // at 96, where only 4 bytes are left.
        if (rva > bytes_.size() || bytes_.size() - rva < sizeof(T)) {
            return std::unexpected(fault(std::string(what) + " lies outside the file"));
        }
        T value;
        std::memcpy(&value, bytes_.data() + rva, sizeof(T));
        return value;
    }

    base::Result<std::string_view> span(LocationDescriptor location, std::string_view what) const {
        // An empty block may start right at the end of the file: with `rva` equal to the size and
        // `data_size` 0, both tests pass and the view is empty.
        if (location.rva > bytes_.size() || bytes_.size() - location.rva < location.data_size) {
            return std::unexpected(fault(std::string(what) + " lies outside the file"));
        }
        return bytes_.substr(location.rva, location.data_size);
    }

    // A list stream: a count, then that many entries of `T`, all inside the stream.
    template <typename T>
    base::Result<std::vector<T>> list(LocationDescriptor location, std::string_view what) const {
        auto stream = span(location, what);
        if (!stream) return std::unexpected(stream.error());
        if (stream->size() < 4) return std::unexpected(fault(std::string(what) + " is too short"));
        std::uint32_t count = 0;
        std::memcpy(&count, stream->data(), 4);
        // Dividing cannot overflow as a product could, and the test comes before the vector is
        // sized, so a damaged count cannot demand memory the stream does not back. For a 12-byte
        // `T`, a 40-byte stream leaves 36 bytes: a count of 3 passes, 4 fails. Bytes after the
        // counted entries are ignored.
        if ((stream->size() - 4) / sizeof(T) < count) {
            return std::unexpected(fault(std::string(what) + " holds fewer entries than it counts"));
        }
        std::vector<T> entries(count);
        if (count > 0) std::memcpy(entries.data(), stream->data() + 4, count * sizeof(T));
        return entries;
    }

    // Reads a 32-bit length in bytes, then that many bytes of UTF-16. The length leaves out any
    // terminating zero, which is not checked here: "ab" has length 4 and gives two units.
    base::Result<std::string> string_at(std::uint64_t rva, std::string_view what) const {
        auto length = read<std::uint32_t>(rva, what);
        if (!length) return std::unexpected(length.error());
        if (*length % 2 != 0) return std::unexpected(fault(std::string(what) + " has an odd length"));
        // A location holds a 32-bit offset, so an `rva` too high for `rva + 4` to fit must be
        // refused before the cast below cuts it down.
        if (rva > UINT32_MAX - 4) return std::unexpected(fault(std::string(what) + " lies outside the file"));
        auto text = span(LocationDescriptor{*length, static_cast<std::uint32_t>(rva + 4)}, what);
        if (!text) return std::unexpected(text.error());
        std::u16string units(*length / 2, u'\0');
        std::memcpy(units.data(), text->data(), *length);
        return base::utf16_to_utf8(units);
    }

    base::Result<ContextAmd64> context(LocationDescriptor location, std::string_view what) const {
        // A larger block is accepted and only its first part is used. An empty one is an error
        // here, so callers for whom the context is optional test for size 0 first.
        if (location.data_size < sizeof(ContextAmd64)) {
            return std::unexpected(fault(std::string(what) + " is not an x86-64 context"));
        }
        return read<ContextAmd64>(location.rva, what);
    }

private:
    std::string_view bytes_;
};

// An unset entry means the directory does not list that stream. A set one is still unchecked
// against the file; that happens when the stream is read.
struct Streams {
    std::optional<LocationDescriptor> threads, names, modules, exception;
};

base::Result<Streams> find_streams(const DumpBytes& bytes, const Header& header) {
    Streams streams;
    // The 64-bit index makes the offset arithmetic 64-bit, so it cannot wrap. A stream count that
    // is far too large ends with an error at the first entry past the end of the file.
    for (std::uint64_t i = 0; i < header.stream_count; ++i) {
        auto entry = bytes.read<Directory>(header.stream_directory_rva + i * sizeof(Directory),
                                           "the stream directory");
        if (!entry) return std::unexpected(entry.error());
        // If the directory lists a type twice, the later entry replaces the earlier one.
        switch (entry->stream_type) {
            case kThreadList:
                streams.threads = entry->location;
                break;
            case kThreadNames:
                streams.names = entry->location;
                break;
            case kModuleList:
                streams.modules = entry->location;
                break;
            case kException:
                streams.exception = entry->location;
                break;
            default:
                // Other streams are skipped, among them the memory list and the system info that
                // write_minidump() adds.
                break;
        }
    }
    return streams;
}

// The thread list is the one stream a dump must have. Names come in a second pass, since they are
// matched by id against the threads already in `dump`.
base::Result<void> read_threads(const DumpBytes& bytes, const Streams& streams, Minidump& dump) {
    if (!streams.threads) return std::unexpected(fault("the thread list is missing"));
    auto threads = bytes.list<Thread>(*streams.threads, "the thread list");
    if (!threads) return std::unexpected(threads.error());
    for (const Thread& entry : *threads) {
        DumpThread thread;
        thread.id = entry.thread_id;
        // Size 0 stands for "no context" and leaves the field unset; any other size must hold a
        // full context.
        if (entry.context.data_size > 0) {
            auto context = bytes.context(entry.context, "a thread's context");
            if (!context) return std::unexpected(context.error());
            thread.context = *context;
        }
        auto stack = bytes.span(entry.stack.memory, "a thread's stack");
        if (!stack) return std::unexpected(stack.error());
        thread.stack_start = entry.stack.start;
        thread.stack = std::string(*stack);
        dump.threads.push_back(std::move(thread));
    }
    if (!streams.names) return {};
    auto names = bytes.list<ThreadName>(*streams.names, "the thread names");
    if (!names) return std::unexpected(names.error());
    for (const ThreadName& entry : *names) {
        auto name = bytes.string_at(entry.name_rva, "a thread's name");
        if (!name) return std::unexpected(name.error());
        for (DumpThread& thread : dump.threads) {
            // write_minidump() stores a name entry for each thread, even an empty one; skipping
            // those keeps `name` unset. An entry whose id matches no thread has no effect.
            if (thread.id == entry.thread_id && !name->empty()) thread.name = *name;
        }
    }
    return {};
}

// Without a module list this succeeds and leaves `modules` empty, so module_at() finds nothing.
base::Result<void> read_modules(const DumpBytes& bytes, const Streams& streams, Minidump& dump) {
    if (!streams.modules) return {};
    auto modules = bytes.list<Module>(*streams.modules, "the module list");
    if (!modules) return std::unexpected(modules.error());
    for (const Module& entry : *modules) {
        auto path = bytes.string_at(entry.module_name_rva, "a module's name");
        if (!path) return std::unexpected(path.error());
        dump.modules.push_back(DumpModule{entry.base_of_image, entry.size_of_image, std::move(*path)});
    }
    return {};
}

// Without this stream `dump.exception` stays unset, and crashing_thread() then returns null.
base::Result<void> read_exception(const DumpBytes& bytes, const Streams& streams, Minidump& dump) {
    if (!streams.exception) return {};
    auto stream = bytes.span(*streams.exception, "the exception");
    if (!stream) return std::unexpected(stream.error());
    // read() checks only against the whole file, so this test is what keeps the record inside its
    // own stream.
    if (stream->size() < sizeof(ExceptionStream)) return std::unexpected(fault("the exception is too short"));
    auto entry = bytes.read<ExceptionStream>(streams.exception->rva, "the exception");
    if (!entry) return std::unexpected(entry.error());
    DumpException exception;
    exception.thread_id = entry->thread_id;
    exception.code = entry->record.exception_code;
    exception.flags = entry->record.exception_flags;
    exception.address = entry->record.exception_address;
    if (entry->thread_context.data_size > 0) {
        auto context = bytes.context(entry->thread_context, "the exception's context");
        if (!context) return std::unexpected(context.error());
        exception.context = *context;
    }
    dump.exception = exception;
    return {};
}

// Returns null for a pair it does not know. The signal is part of the key because the codes
// overlap: on Linux 1 is SEGV_MAPERR for SIGSEGV but FPE_INTDIV for SIGFPE.
const char* code_name(std::uint32_t signal, std::int32_t code) {
    struct Name {
        std::uint32_t signal;
        std::int32_t code;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
        {SIGSEGV, 3, "SEGV_BNDERR"},           {SIGSEGV, 4, "SEGV_PKUERR"},
        {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
        {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},    {SIGBUS, 4, "BUS_MCEERR_AR"},
        {SIGBUS, 5, "BUS_MCEERR_AO"},          {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
        {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
        {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
        {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
        {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
        {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
        {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
        {SIGILL, ILL_PRVREG, "ILL_PRVREG"},    {SIGILL, ILL_COPROC, "ILL_COPROC"},
        {SIGILL, ILL_BADSTK, "ILL_BADSTK"},    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
        {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
    };
    for (const Name& name : kNames) {
        if (name.signal == signal && name.code == code) return name.text;
    }
    // Sent rather than raised by a fault: the same for every signal.
    if (code == SI_USER) return "SI_USER";
    if (code == SI_TKILL) return "SI_TKILL";
    if (code == SI_QUEUE) return "SI_QUEUE";
    if (code == SI_KERNEL) return "SI_KERNEL";
    return nullptr;
}

// Null makes exception_reason() fall back to the signal's number.
const char* signal_name(std::uint32_t signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGABRT:
            return "SIGABRT";
        default:
            return nullptr;
    }
}

}  // namespace

// The pointer leads into `threads`, so it holds only while the dump lives and that vector is
// unchanged. The same goes for module_at() and `modules`.
const DumpThread* Minidump::crashing_thread() const {
    if (!exception) return nullptr;
    for (const DumpThread& thread : threads) {
        if (thread.id == exception->thread_id) return &thread;
    }
    return nullptr;
}

const DumpModule* Minidump::module_at(std::uint64_t address) const {
    for (const DumpModule& module : modules) {
        // Comparing the distance from the base avoids overflow in `base + size`. The end is
        // exclusive: base 0x1000 with size 0x200 holds 0x11ff but not 0x1200.
        if (address >= module.base && address - module.base < module.size) return &module;
    }
    return nullptr;
}

std::string exception_reason(std::uint32_t code, std::uint32_t flags) {
    // This code is not a signal, so it is handled before the signal lookup, and `flags` is
    // ignored.
    if (code == kDumpRequested) return "DUMP_REQUESTED";
    const char* signal = signal_name(code);
    const std::string name = signal != nullptr ? signal : "signal " + std::to_string(code);
    // An abort says all there is to say by itself.
    if (code == SIGABRT) return name;
    // A si_code can be negative but is stored unsigned: SI_TKILL, -6 on Linux, arrives as
    // 4294967290, and the cast restores it for the comparison.
    const char* detail = code_name(code, static_cast<std::int32_t>(flags));
    // An unknown code leaves the signal alone, as in "SIGSEGV"; an unknown signal can still have a
    // detail, as in "signal 31 / SI_USER".
    return detail != nullptr ? name + " / " + detail : name;
}

base::Result<Minidump> read_minidump(std::string_view bytes) {
    const DumpBytes dump_bytes(bytes);
    auto header = dump_bytes.read<Header>(0, "the header");
    if (!header) return std::unexpected(header.error());
    if (header->signature != kSignature) return std::unexpected(fault("not a minidump (no MDMP signature)"));
    // Only the low 16 bits are compared; the upper half may hold anything.
    if ((header->version & 0xffff) != kVersion) return std::unexpected(fault("an unknown minidump version"));
    auto streams = find_streams(dump_bytes, *header);
    if (!streams) return std::unexpected(streams.error());

    Minidump dump;
    dump.time = header->time_date_stamp;
    // The steps share one signature and none reads what another filled in, so their order only
    // decides which error is reported first.
    for (const auto& step : {read_threads, read_modules, read_exception}) {
        if (auto read = step(dump_bytes, *streams, dump); !read) return std::unexpected(read.error());
    }
    return dump;
}

base::Result<Minidump> read_minidump_file(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::unexpected(fault(ec.message()));
    // Checked before the buffer below is allocated at this size.
    if (size > kMaxMinidumpBytes) return std::unexpected(fault("the file is too large for a minidump"));
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // This one test covers a file that could not be opened and one that shrank after its size was
    // taken. An empty file passes and then fails at the header.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return std::unexpected(fault("the file could not be read"));
    return read_minidump(bytes);
}

}  // namespace platform::native_crash
