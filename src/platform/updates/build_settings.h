#pragma once

#include <string_view>

// The values of the build settings TAVIX_UPDATE_ENDPOINT, TAVIX_UPDATE_PUBLIC_KEY and
// TAVIX_MANUAL_DOWNLOAD_PAGE, written into a generated source when the build is configured.
namespace platform::updates::build_settings {

extern const std::string_view kEndpoint;
extern const std::string_view kPublicKey;
extern const std::string_view kManualDownloadPage;

}  // namespace platform::updates::build_settings
