#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/rfc3339.h"
#include "platform/updates/release.h"
#include "platform/updates/semver.h"

namespace platform::updates {

// Where a release's package is and how it is signed.
struct Package {
    std::string url;
    std::string signature;  // base64 of the minisign signature file
    PackageFormat format = PackageFormat::Nsis;
};

// The release server's answer to a check.
struct ReleaseDocument {
    SemVer version;
    std::optional<std::string> notes;
    std::optional<base::OffsetDateTime> pub_date;
    // One package per platform key; when present, the top-level package fields do not count.
    std::optional<std::map<std::string, Package, std::less<>>> platforms;
    std::optional<std::string> url;
    std::optional<std::string> signature;
    std::optional<PackageFormat> format;
};

// Reads the JSON text strictly; the first broken rule fails it. Unknown keys are skipped.
base::Result<ReleaseDocument> read_release_document(std::string_view text);

// The package for `platform_key` ("linux-x86_64"), or the top-level one when there are no platforms.
base::Result<Package> pick_package(const ReleaseDocument& document, std::string_view platform_key);

}  // namespace platform::updates
