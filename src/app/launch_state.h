#pragma once

#include <QStringList>
#include <QUrl>

#include "framework/channel.h"
#include "framework/clock.h"
#include "platform/folders.h"
#include "platform/instance.h"
#include "platform/launch_options.h"
#include "platform/settings.h"

namespace app {

// What start-up hands, whole, to the main window once the application has launched.
struct LaunchState {
    platform::LaunchOptions options;
    platform::Folders folders;
    platform::Settings settings;
    framework::Instant start;
    framework::Receiver<platform::instance::LaunchLinks> launch_links;
    QUrl window_qml;
};

// The arguments the program restarts itself with: "--home" and the folder,
// absolute so a restart from another working folder opens the same profile.
QStringList home_restart_args(const std::optional<std::filesystem::path>& home);

}  // namespace app
