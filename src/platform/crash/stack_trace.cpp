/*
 * Captures the calling thread's stack and describes each frame. capture_frames first has the
 * unwinder fill a fixed array through record_frame, then turns the raw addresses into report
 * frames. Module and offset come from dladdr, so they need no symbol library; symbol and source
 * line come from libdw, reached through the pointers in DwFunctions and a Symbols session that
 * lasts for one capture. One process-wide lock guards the walk and, taken again, the lookup.
 */
#include "platform/crash/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>
#include <unwind.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "base/utf8.h"
#include "platform/crash/text.h"
#include "platform/shared_library.h"

namespace platform::crash {
namespace {

// The symbol library's functions, looked up when the first stack is captured.
struct DwFunctions {
    // decltype takes just the type from the libdw header and makes no use of the function itself,
    // so these members do not require linking against the library.
    decltype(&::dwfl_linux_proc_find_elf) dwfl_linux_proc_find_elf = nullptr;
    decltype(&::dwfl_begin) dwfl_begin = nullptr;
    decltype(&::dwfl_linux_proc_report) dwfl_linux_proc_report = nullptr;
    decltype(&::dwfl_report_end) dwfl_report_end = nullptr;
    decltype(&::dwfl_end) dwfl_end = nullptr;
    decltype(&::dwfl_addrmodule) dwfl_addrmodule = nullptr;
    decltype(&::dwfl_module_addrdie) dwfl_module_addrdie = nullptr;
    decltype(&::dwfl_module_addrname) dwfl_module_addrname = nullptr;
    decltype(&::dwfl_module_getsrc) dwfl_module_getsrc = nullptr;
    decltype(&::dwfl_lineinfo) dwfl_lineinfo = nullptr;
    decltype(&::dwarf_getscopes) dwarf_getscopes = nullptr;
    decltype(&::dwarf_tag) dwarf_tag = nullptr;
    decltype(&::dwarf_formstring) dwarf_formstring = nullptr;
    decltype(&::dwarf_attr_integrate) dwarf_attr_integrate = nullptr;
};

base::Result<DwFunctions> load_dw(const char* file_name) {
    auto library = SharedLibrary::open(file_name);
    if (!library) return std::unexpected(library.error());
    DwFunctions dw;
    library->find(dw.dwfl_linux_proc_find_elf, "dwfl_linux_proc_find_elf");
    library->find(dw.dwfl_begin, "dwfl_begin");
    library->find(dw.dwfl_linux_proc_report, "dwfl_linux_proc_report");
    library->find(dw.dwfl_report_end, "dwfl_report_end");
    library->find(dw.dwfl_end, "dwfl_end");
    library->find(dw.dwfl_addrmodule, "dwfl_addrmodule");
    library->find(dw.dwfl_module_addrdie, "dwfl_module_addrdie");
    library->find(dw.dwfl_module_addrname, "dwfl_module_addrname");
    library->find(dw.dwfl_module_getsrc, "dwfl_module_getsrc");
    library->find(dw.dwfl_lineinfo, "dwfl_lineinfo");
    library->find(dw.dwarf_getscopes, "dwarf_getscopes");
    library->find(dw.dwarf_tag, "dwarf_tag");
    library->find(dw.dwarf_formstring, "dwarf_formstring");
    library->find(dw.dwarf_attr_integrate, "dwarf_attr_integrate");
    // Checked once after all the lookups: a missing function fails the whole load, so later code
    // calls the pointers without testing them.
    if (auto found = library->found_all(); !found) return std::unexpected(found.error());
    return dw;
}

// The default library is loaded once; another name (tests') each time.
base::Result<DwFunctions> symbol_functions(const char* file_name) {
    if (std::string_view(file_name) != kSymbolLibrary) return load_dw(file_name);
    // A failed load is kept too, so the default library is not tried again during the life of the
    // process.
    static const base::Result<DwFunctions> loaded = load_dw(kSymbolLibrary);
    return loaded;
}

struct RawFrame {
    std::uintptr_t instruction = 0;
    // The frame's canonical address, kept to tell a repeated frame from a recursive call.
    std::uintptr_t stack = 0;
    bool before_instruction = false;  // a signal frame: the address is not a return address
};

// Fixed storage, so that recording a frame allocates no memory during the walk.
struct Walk {
    std::array<RawFrame, kMaxCapturedFrames> frames;
    std::size_t count = 0;
};

// Called by the unwinder for each frame, innermost first; any result but _URC_NO_REASON ends the
// walk.
_Unwind_Reason_Code record_frame(_Unwind_Context* context, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    int before_instruction = 0;
    const std::uintptr_t instruction = _Unwind_GetIPInfo(context, &before_instruction);
    const std::uintptr_t stack = _Unwind_GetCFA(context);
    if (instruction == 0) return _URC_END_OF_STACK;
    if (walk.count > 0) {
        const RawFrame& last = walk.frames[walk.count - 1];
        // The same instruction with the same stack address means the unwinder is no longer
        // advancing. Recursion repeats the instruction but at another stack address, so its frames
        // are kept.
        if (last.instruction == instruction && last.stack == stack) return _URC_END_OF_STACK;
    }
    walk.frames[walk.count++] = RawFrame{instruction, stack, before_instruction != 0};
    // Stopping as soon as the array is full keeps the write above in bounds: the 100th frame goes
    // to index 99 and no further call follows.
    return walk.count == kMaxCapturedFrames ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// Separate debug files are never searched: no disk scans, and no network
// lookups through a debug-info server, while the process is going down.
int no_separate_debuginfo(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*, const char*, GElf_Word,
                          char**) {
    return -1;
}

std::string demangled(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Names that are not mangled, such as "main", fail here and are returned unchanged.
    if (status != 0 || plain == nullptr) return name;
    std::string out(plain);
    // __cxa_demangle allocates its result with malloc, so it is freed here once copied.
    std::free(plain);
    return out;
}

// Linkage names come first because they demangle to the full name with its namespaces; the plain
// name is the last resort. The integrating lookup follows references to the function's abstract
// definition, where an inlined copy usually has its name. A missing attribute gives null, which
// dwarf_formstring passes on.
const char* linkage_or_plain_name(const DwFunctions& dw, Dwarf_Die* function) {
    Dwarf_Attribute attribute;
    for (const int name : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name, DW_AT_name}) {
        if (const char* text = dw.dwarf_formstring(dw.dwarf_attr_integrate(function, name, &attribute)))
            return text;
    }
    return nullptr;
}

// The name of the inlined function whose code holds the address; nothing when
// the address lies in no inlined code (the symbol table names that better, with
// its namespaces) or without debug information.
const char* inlined_function_name(const DwFunctions& dw, Dwfl_Module* module, Dwarf_Addr address) {
    Dwarf_Addr bias = 0;
    Dwarf_Die* unit = dw.dwfl_module_addrdie(module, address, &bias);
    if (unit == nullptr) return nullptr;
    Dwarf_Die* scopes = nullptr;
    // Debug information uses the module's own addresses, so the load bias is taken off first:
    // address 0x5500 with bias 0x5000 is looked up as 0x500.
    const int count = dw.dwarf_getscopes(unit, address - bias, &scopes);
    const char* name = nullptr;
    // Scopes come innermost first. Lexical blocks are passed over, and the first function scope
    // decides: an inlined one gives its name, an ordinary one leaves it null. With no scopes or an
    // error the loop does not run.
    for (int i = 0; i < count; ++i) {
        const int tag = dw.dwarf_tag(&scopes[i]);
        if (tag == DW_TAG_inlined_subroutine) name = linkage_or_plain_name(dw, &scopes[i]);
        if (tag == DW_TAG_inlined_subroutine || tag == DW_TAG_subprogram) break;
    }
    // The array belongs to the caller. The name stays valid, as it points into the debug data and
    // not into this array.
    std::free(scopes);
    return name;
}

// Symbol and source line of this process's code, read from the loaded files.
class Symbols {
public:
    // A session is usable only after its modules were reported and the report was ended. If either
    // step fails, the session is closed and dwfl_ set to null, which makes resolve do nothing.
    explicit Symbols(DwFunctions dw) : dw_(dw) {
        callbacks_.find_elf = dw_.dwfl_linux_proc_find_elf;
        callbacks_.find_debuginfo = no_separate_debuginfo;
        dwfl_ = dw_.dwfl_begin(&callbacks_);
        if (dwfl_ == nullptr) return;
        if (dw_.dwfl_linux_proc_report(dwfl_, ::getpid()) != 0 ||
            dw_.dwfl_report_end(dwfl_, nullptr, nullptr) != 0) {
            dw_.dwfl_end(dwfl_);
            dwfl_ = nullptr;
        }
    }
    ~Symbols() {
        if (dwfl_ != nullptr) dw_.dwfl_end(dwfl_);
    }
    // A copy would end the same session twice, and libdwfl keeps a pointer to callbacks_, so the
    // object must stay where it was built.
    Symbols(const Symbols&) = delete;
    Symbols& operator=(const Symbols&) = delete;

    // Fills in what can be found and leaves the rest absent: a frame may get a symbol but no
    // source line. `address` must lie inside the instruction of interest, not after it.
    void resolve(std::uintptr_t address, Frame& frame) const {
        if (dwfl_ == nullptr) return;
        Dwfl_Module* module = dw_.dwfl_addrmodule(dwfl_, address);
        if (module == nullptr) return;
        // An inlined function is named itself, so that the name and the source line
        // below speak of the same code.
        const char* name = inlined_function_name(dw_, module, address);
        if (name == nullptr) name = dw_.dwfl_module_addrname(module, address);
        if (name != nullptr && *name != '\0') frame.symbol = base::to_valid_utf8(demangled(name));
        Dwfl_Line* line = dw_.dwfl_module_getsrc(module, address);
        if (line == nullptr) return;
        int line_number = 0;
        const char* source = dw_.dwfl_lineinfo(line, nullptr, &line_number, nullptr, nullptr, nullptr);
        if (source == nullptr) return;
        // As the compiler was given it: relative to the build folder, or naming the checkout's folder.
        std::string file = base::to_valid_utf8(source_tree_path(source));
        // Without a positive line number the path stands alone.
        if (line_number > 0) file += ":" + std::to_string(line_number);
        frame.file = std::move(file);
    }

private:
    DwFunctions dw_;
    Dwfl_Callbacks callbacks_{};
    Dwfl* dwfl_ = nullptr;
};

std::mutex& stack_trace_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::vector<Frame> capture_frames(const char* symbol_library, std::optional<base::Error>* symbols_missing) {
    Walk walk;
    {
        // This guard has its own block because the mutex is not recursive: still holding it at the
        // second lock below would block the thread on itself.
        const std::lock_guard guard(stack_trace_lock());
        _Unwind_Backtrace(&record_frame, &walk);
    }

    std::vector<Frame> frames;
    frames.reserve(walk.count);
    const std::lock_guard guard(stack_trace_lock());
    const base::Result<DwFunctions> dw = symbol_functions(symbol_library);
    if (!dw && symbols_missing != nullptr) *symbols_missing = dw.error();
    std::optional<Symbols> symbols;
    // Built in place, since Symbols cannot be copied. One session serves all frames of this
    // capture, and a new one per capture also sees libraries loaded in the meantime.
    if (dw) symbols.emplace(*dw);
    for (std::size_t i = 0; i < walk.count; ++i) {
        const RawFrame& raw = walk.frames[i];
        // A return address points after the call; the call itself is one byte back.
        const std::uintptr_t lookup = raw.before_instruction ? raw.instruction : raw.instruction - 1;
        Frame frame;
        Dl_info info{};
        std::uintptr_t load_address = 0;
        // Set before the lookup, so that the member is present even when dladdr finds no module.
        frame.module = "";
        if (::dladdr(reinterpret_cast<void*>(lookup), &info) != 0) {
            load_address = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            if (info.dli_fname != nullptr)
                frame.module = base::to_valid_utf8(module_file_name(info.dli_fname));
        }
        // The offset uses the recorded address, not the one stepped back for lookup: instruction
        // 0x401136 in a module loaded at 0x400000 gives "0x1136", while a return address is looked
        // up as 0x401135. Without a known module the load address is 0 and the offset is the
        // absolute address.
        frame.offset = frame_offset(raw.instruction, load_address);
        if (symbols) symbols->resolve(lookup, frame);
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace platform::crash
