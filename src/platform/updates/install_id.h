#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace platform::updates {

// The file in the data folder that keeps this installation's id.
inline constexpr std::string_view kInstallIdFileName = "install-id";

inline std::filesystem::path install_id_path(const std::filesystem::path& data_folder) {
    return data_folder / kInstallIdFileName;
}

// This installation's id as lower-case 8-4-4-4-12 text. A file holding any form of a UUID is read
// and left as it is; anything else (no file, no UTF-8, no UUID) gets a new random id written in its
// place, without a line break. Fails only when the folder or the file cannot be written.
base::Result<std::string> install_id(const std::filesystem::path& data_folder);

}  // namespace platform::updates
