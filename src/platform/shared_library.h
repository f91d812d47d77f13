#pragma once

#include <string>

#include "base/error.h"

namespace platform {

// A system library opened when first needed rather than by the loader at start, so a run that never
// needs it neither maps it nor pays for its relocations. Opened libraries stay loaded for the process's
// life: their threads and callbacks may outlive any one user.
class SharedLibrary {
public:
    // By its file name (the library's soname, e.g. "libdw.so.1"); fails with
    // "could not load <name>" caused by the loader's reason.
    static base::Result<SharedLibrary> open(const std::string& file_name);

    // Points `function` at the library's symbol `name`, or at nothing when the library lacks it; the
    // first missing name is remembered for found_all.
    template <typename Function>
    void find(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(address_of(name));
    }
    // Fails with "<file name> has no <symbol>" when a find came back empty.
    [[nodiscard]] base::Result<void> found_all() const;

    [[nodiscard]] const std::string& file_name() const { return file_name_; }

private:
    SharedLibrary(void* handle, std::string file_name) : handle_(handle), file_name_(std::move(file_name)) {}
    void* address_of(const char* name);

    void* handle_;
    std::string file_name_;
    std::string first_missing_;
};

}  // namespace platform
