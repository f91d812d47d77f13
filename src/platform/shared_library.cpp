#include "platform/shared_library.h"

#include <dlfcn.h>

#include <string_view>

namespace platform {

base::Result<SharedLibrary> SharedLibrary::open(const std::string& file_name) {
    // Local, so its symbols never stand in for another library's of the same name.
    void* handle = ::dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* raw = ::dlerror();
        std::string_view reason = raw != nullptr ? raw : "unknown reason";
        // The loader's text starts with the name already.
        if (const std::string prefix = file_name + ": "; reason.starts_with(prefix))
            reason.remove_prefix(prefix.size());
        return std::unexpected(base::Error("could not load " + file_name, base::Error(std::string(reason))));
    }
    return SharedLibrary(handle, file_name);
}

void* SharedLibrary::address_of(const char* name) {
    void* address = ::dlsym(handle_, name);
    if (address == nullptr && first_missing_.empty()) first_missing_ = name;
    return address;
}

base::Result<void> SharedLibrary::found_all() const {
    if (first_missing_.empty()) return {};
    return std::unexpected(base::Error(file_name_ + " has no " + first_missing_));
}

}  // namespace platform
