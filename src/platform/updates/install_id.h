#pragma once

#include <filesystem>
#include <string_view>

namespace platform::updates {

// The file in the data folder that keeps this installation's id.
inline constexpr std::string_view kInstallIdFileName = "install-id";

inline std::filesystem::path install_id_path(const std::filesystem::path& data_folder) {
    return data_folder / kInstallIdFileName;
}

}  // namespace platform::updates
