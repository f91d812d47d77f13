/*
 * Declares the records of a minidump as plain structs whose memory layout is the file layout, so
 * they can be copied to a file byte for byte on a little-endian machine. A reader starts at
 * Header, follows it to an array of Directory entries, and from each entry reaches one stream;
 * streams point on to further data by file offset. Field order, widths and the 4-byte packing are
 * therefore the format itself, and the assertions at the end hold them in place. Fields default to
 * zero unless the format needs a fixed value.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The minidump file layout, written from the published format description: every
// structure is little-endian and packed to 4 bytes, offsets (RVAs) count from the
// start of the file.
namespace platform::native_crash::minidump {

// Stored little-endian, the bytes in the file are 4d 44 4d 50, which read MDMP.
inline constexpr std::uint32_t kSignature = 0x504d444d;  // "MDMP"
inline constexpr std::uint32_t kVersion = 0xa793;

// The values that go into Directory::stream_type; they are fixed by the format and must not be
// renumbered.
enum StreamType : std::uint32_t {
    kThreadList = 3,
    kModuleList = 4,
    kMemoryList = 5,
    kException = 6,
    kSystemInfo = 7,
    kThreadNames = 24,
};

inline constexpr std::uint16_t kArchitectureAmd64 = 9;
// The platform id common readers know for Linux.
inline constexpr std::uint32_t kPlatformLinux = 0x8201;
// The exception code of a dump the program asked for itself, with no signal.
inline constexpr std::uint32_t kDumpRequested = 0xffffffff;

inline constexpr std::uint32_t kContextAmd64 = 0x00100000;
inline constexpr std::uint32_t kContextControl = kContextAmd64 | 0x1;
inline constexpr std::uint32_t kContextInteger = kContextAmd64 | 0x2;
inline constexpr std::uint32_t kContextSegments = kContextAmd64 | 0x4;
inline constexpr std::uint32_t kContextFloatingPoint = kContextAmd64 | 0x8;
// Works out to 0x0010000f: the architecture bit, which each part carries, and the four low bits
// for the register groups.
inline constexpr std::uint32_t kContextAll =
    kContextControl | kContextInteger | kContextSegments | kContextFloatingPoint;

#pragma pack(push, 4)

// Both fields have 32 bits, so data reached through a descriptor has to start within the first 4
// GiB of the file.
struct LocationDescriptor {
    std::uint32_t data_size = 0;
    std::uint32_t rva = 0;
};

// `start` is an address in the dumped process, while `memory` says where the copied bytes lie in
// the file.
struct MemoryDescriptor {
    std::uint64_t start = 0;
    LocationDescriptor memory;
};

// stream_directory_rva leads to stream_count Directory entries in a row; with 3 streams they take
// 36 bytes.
struct Header {
    std::uint32_t signature = kSignature;
    std::uint32_t version = kVersion;
    std::uint32_t stream_count = 0;
    std::uint32_t stream_directory_rva = 0;
    std::uint32_t checksum = 0;
    std::uint32_t time_date_stamp = 0;
    std::uint64_t flags = 0;
};

struct Directory {
    std::uint32_t stream_type = 0;
    LocationDescriptor location;
};

struct SystemInfo {
    std::uint16_t processor_architecture = kArchitectureAmd64;
    std::uint16_t processor_level = 0;
    std::uint16_t processor_revision = 0;
    std::uint8_t processor_count = 0;
    std::uint8_t product_type = 0;
    std::uint32_t major_version = 0;
    std::uint32_t minor_version = 0;
    std::uint32_t build_number = 0;
    std::uint32_t platform_id = kPlatformLinux;
    std::uint32_t csd_version_rva = 0;
    std::uint16_t suite_mask = 0;
    std::uint16_t reserved = 0;
    std::uint32_t vendor_id[3] = {};
    std::uint32_t version_information = 0;
    std::uint32_t feature_information = 0;
    std::uint32_t amd_extended_features = 0;
};

// `stack` describes a piece of the thread's memory, `context` the place of its register record in
// the file.
struct Thread {
    std::uint32_t thread_id = 0;
    std::uint32_t suspend_count = 0;
    std::uint32_t priority_class = 0;
    std::uint32_t priority = 0;
    std::uint64_t teb = 0;
    MemoryDescriptor stack;
    LocationDescriptor context;
};

struct FixedFileInfo {
    std::uint32_t values[13] = {};
};

// The packing matters here: reserved0 falls at offset 92, which is no multiple of 8. Natural
// alignment would move it to 96 and make the struct 112 bytes instead of 108.
struct Module {
    std::uint64_t base_of_image = 0;
    std::uint32_t size_of_image = 0;
    std::uint32_t checksum = 0;
    std::uint32_t time_date_stamp = 0;
    std::uint32_t module_name_rva = 0;
    FixedFileInfo version_info;
    LocationDescriptor cv_record;
    LocationDescriptor misc_record;
    std::uint64_t reserved0 = 0;
    std::uint64_t reserved1 = 0;
};

// parameter_count says how many of the 15 information slots are in use. unused_alignment fills the
// gap before them, so they start at offset 32.
struct Exception {
    std::uint32_t exception_code = 0;
    std::uint32_t exception_flags = 0;
    std::uint64_t exception_record = 0;
    std::uint64_t exception_address = 0;
    std::uint32_t parameter_count = 0;
    std::uint32_t unused_alignment = 0;
    std::uint64_t information[15] = {};
};

// The registers at the moment of the exception have their own descriptor here, apart from the one
// in the thread's Thread record.
struct ExceptionStream {
    std::uint32_t thread_id = 0;
    std::uint32_t alignment = 0;
    Exception record;
    LocationDescriptor thread_context;
};

// The offset has 64 bits here, unlike the other RVAs, and follows the id directly at offset 4;
// without packing the struct would grow from 12 to 16 bytes.
struct ThreadName {
    std::uint32_t thread_id = 0;
    std::uint64_t name_rva = 0;
};

#pragma pack(pop)

// The x86-64 register context, 1232 bytes.
struct ContextAmd64 {
    std::uint64_t home[6] = {};
    // Holds the kContext bits that tell a reader which register groups below are filled in.
    std::uint32_t context_flags = 0;
    std::uint32_t mx_csr = 0;
    std::uint16_t seg_cs = 0, seg_ds = 0, seg_es = 0, seg_fs = 0, seg_gs = 0, seg_ss = 0;
    std::uint32_t eflags = 0;
    std::uint64_t dr0 = 0, dr1 = 0, dr2 = 0, dr3 = 0, dr6 = 0, dr7 = 0;
    // The registers stand in the processor's encoding order, with rcx, rdx and rbx after rax.
    // Sorting them by name would keep the size and still swap their values in a debugger.
    std::uint64_t rax = 0, rcx = 0, rdx = 0, rbx = 0, rsp = 0, rbp = 0, rsi = 0, rdi = 0;
    std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    std::uint64_t rip = 0;
    std::uint8_t float_save[512] = {};  // the FXSAVE area
    std::uint8_t vector_registers[26 * 16] = {};
    std::uint64_t vector_control = 0;
    std::uint64_t debug_control = 0;
    std::uint64_t last_branch_to_rip = 0, last_branch_from_rip = 0;
    std::uint64_t last_exception_to_rip = 0, last_exception_from_rip = 0;
};

static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(MemoryDescriptor) == 16);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(Exception) == 152);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(ThreadName) == 12);
static_assert(sizeof(ContextAmd64) == 1232);
// The total size would not show fields that had traded places, so the offsets of key fields are
// checked as well: 48 bytes of home, 8 of flags and mx_csr, 12 of segments, 4 of eflags and 48 of
// debug registers make 120, or 0x78.
static_assert(offsetof(ContextAmd64, rax) == 0x78);
static_assert(offsetof(ContextAmd64, rip) == 0xf8);
static_assert(offsetof(ContextAmd64, float_save) == 0x100);

}  // namespace platform::native_crash::minidump
