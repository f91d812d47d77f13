/*
 * Lays a process snapshot out as the bytes of a minidump, in one growing buffer. Data goes in
 * before whatever refers to it, because a block's offset is known only once it is appended:
 * contexts, stacks and texts first, then the lists that point to them, then the directory of
 * streams. The header is the exception: its place is reserved at the start and filled in last.
 */
#include "platform/native_crash/minidump_writer.h"

#include <cstring>

#include "base/utf8.h"

namespace platform::native_crash {
namespace {

using namespace minidump;

// The view points into `value` itself, so a temporary passed here must be used up within the same
// expression.
template <typename T>
std::string_view bytes_of(const T& value) {
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

// A list stream: a 32-bit count, then the entries without padding (4-byte packing).
template <typename T>
std::string list_of(const std::vector<T>& entries) {
    std::string block(bytes_of(static_cast<std::uint32_t>(entries.size())));
    for (const T& entry : entries) block.append(bytes_of(entry));
    return block;
}

// Appends blocks to one buffer, each at an 8-byte boundary, and tells where each starts.
class DumpBuffer {
public:
    // Padding goes before the block, not after it: with 13 bytes in the buffer, three zeros are
    // added and the block starts at 16.
    std::uint32_t append(std::string_view block) {
        while (bytes_.size() % 8 != 0) bytes_.push_back('\0');
        const auto rva = static_cast<std::uint32_t>(bytes_.size());
        bytes_.append(block);
        return rva;
    }

    LocationDescriptor append_located(std::string_view block) {
        // The size is the block's own, without the padding in front of it.
        return {static_cast<std::uint32_t>(block.size()), append(block)};
    }

    // A length-prefixed UTF-16LE text with a terminating zero that the length leaves out.
    std::uint32_t append_string(std::string_view utf8) {
        const std::u16string text = base::utf8_to_utf16(utf8);
        // The length counts bytes, not units: "ab" gives 4, and the block takes 4 + 4 + 2 = 10
        // bytes.
        std::string block(bytes_of(static_cast<std::uint32_t>(text.size() * 2)));
        for (const char16_t value : text) {
            block.push_back(static_cast<char>(value & 0xff));
            block.push_back(static_cast<char>(value >> 8));
        }
        block.append(2, '\0');
        return append(block);
    }

    template <typename T>
    void write_at(std::uint32_t rva, const T& value) {
        // Overwrites bytes already in the buffer and never grows it, so the whole range must have
        // been appended before.
        std::memcpy(bytes_.data() + rva, &value, sizeof value);
    }

    // Gives the buffer away, so it has to be the last call.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

}  // namespace

std::string write_minidump(const ProcessSnapshot& snapshot) {
    DumpBuffer out;
    Header header;
    // Reserves offset 0, where read_minidump() looks for the header; the contents are replaced at
    // the end.
    out.append(bytes_of(header));
    std::vector<Directory> directory;

    std::vector<Thread> threads;
    std::vector<ThreadName> names;
    std::vector<MemoryDescriptor> memory;
    LocationDescriptor crashing_context;
    for (const ThreadSnapshot& snapshot_thread : snapshot.threads) {
        Thread thread;
        thread.thread_id = snapshot_thread.id;
        thread.context = out.append_located(bytes_of(snapshot_thread.context));
        thread.stack =
            MemoryDescriptor{snapshot_thread.stack_start, out.append_located(snapshot_thread.stack)};
        // The exception refers to the thread's context already stored, not to a second copy. If no
        // thread has the crashing id, the location keeps its initial value.
        if (snapshot_thread.id == snapshot.crashing_thread) crashing_context = thread.context;
        threads.push_back(thread);
        // The memory list reuses the stack's descriptor, so the stack's bytes are stored once and
        // referred to twice.
        memory.push_back(thread.stack);
        names.push_back(ThreadName{snapshot_thread.id, out.append_string(snapshot_thread.name)});
    }
    directory.push_back({kThreadList, out.append_located(list_of(threads))});
    directory.push_back({kThreadNames, out.append_located(list_of(names))});
    directory.push_back({kMemoryList, out.append_located(list_of(memory))});

    std::vector<Module> modules;
    for (const ModuleSnapshot& snapshot_module : snapshot.modules) {
        Module module;
        module.base_of_image = snapshot_module.base;
        module.size_of_image = static_cast<std::uint32_t>(snapshot_module.size);
        module.module_name_rva = out.append_string(snapshot_module.path);
        modules.push_back(module);
    }
    directory.push_back({kModuleList, out.append_located(list_of(modules))});

    SystemInfo system;
    system.processor_count = snapshot.processor_count;
    // The text has to be appended before `system` is, since the record carries its offset.
    system.csd_version_rva = out.append_string(snapshot.os_text);
    directory.push_back({kSystemInfo, out.append_located(bytes_of(system))});

    // Written for every snapshot, so a dump made here always has an exception stream.
    ExceptionStream exception;
    exception.thread_id = snapshot.crashing_thread;
    exception.record.exception_code = snapshot.exception_code;
    exception.record.exception_flags = snapshot.exception_flags;
    exception.record.exception_address = snapshot.exception_address;
    exception.thread_context = crashing_context;
    directory.push_back({kException, out.append_located(bytes_of(exception))});

    // Unlike the lists, the directory has no count in front; the count goes into the header.
    std::string directory_block;
    for (const Directory& entry : directory) directory_block.append(bytes_of(entry));
    header.stream_count = static_cast<std::uint32_t>(directory.size());
    header.stream_directory_rva = out.append(directory_block);
    header.time_date_stamp = snapshot.time;
    // Only now are the stream count and the directory's offset known, so the reserved header is
    // overwritten here.
    out.write_at(0, header);
    return out.take();
}

}  // namespace platform::native_crash
