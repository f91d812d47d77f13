#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.h"
#include "core_guilds/source.h"
#include "core_guilds_api/backend.h"
#include "core_guilds_api/voice_engine.h"
#include "feature_account/account.h"
#include "feature_crash_reports/crash_reports.h"
#include "feature_room/transmit_backend.h"
#include "framework/channel.h"
#include "framework/clock.h"
#include "framework/executor.h"
#include "framework/timers.h"
#include "platform/folders.h"
#include "platform/instance.h"
#include "platform/launch_options.h"
#include "platform/settings.h"
#include "platform/updates/release.h"
#include "sound_pack/sound_player.h"

namespace app::shell {

// Builds the API-backed source once someone has signed in, from the provider of their backend, their
// display name and the voice engine, when there is one.
using ApiSourceFactory = std::function<std::shared_ptr<core_guilds::Source>(
    std::unique_ptr<core_guilds_api::BackendProvider> provider, const std::string& display_name,
    std::shared_ptr<core_guilds_api::VoiceEngine> voice)>;

// Everything the main window's opening hands to the Shell, moved in.
struct ShellStart {
    platform::LaunchOptions options;
    platform::Folders folders;
    platform::Settings settings;
    std::optional<feature_account::ApiConfig> api_config;
    ApiSourceFactory api_source_factory;
    // Handed to the factory; none ships, so voice rooms answer that they are not available.
    std::shared_ptr<core_guilds_api::VoiceEngine> voice_engine;
    // At quit, once every API call has been ended: waits up to the limit for the API source's own
    // threads; nothing to wait for when unset.
    std::function<void(std::chrono::milliseconds limit)> wait_for_source_threads;
    framework::Instant started;
    framework::Receiver<platform::instance::LaunchLinks> launch_links;
    bool unattended = false;                           // an unattended run other than a benchmark
    bool room_script = true;                           // the example source may play its timed room script
    bool empty_example = false;                        // the example source starts without servers
    bool silent = false;                               // no sound output
    std::optional<bool> stream_preview;                // overrides the demo stream backend's local preview
    std::optional<std::string> crash_upload_endpoint;  // the build's, trimmed; none when it has none

    // What the program provides for real and tests replace.
    // Starts the sound thread; no sound at all when unset.
    sound_pack::SoundHandleMaker make_sound_handle;
    // Blocking guild-source reads; a pool of its own when unset.
    std::shared_ptr<framework::Executor> background;
    // Message sends and reactions, apart from the reads so a hung read never holds them; a pool of
    // their own when unset.
    std::shared_ptr<framework::Executor> writes;
    // Guild-source calls that change state, one after another; a lane of its own when unset.
    std::shared_ptr<framework::Executor> lane;
    // The UI clock and its timers; the machine's when unset.
    framework::Clock* clock = nullptr;
    framework::Timers* timers = nullptr;
    // The timers of the wait after which the carets stop blinking; the machine's when unset.
    framework::Timers* caret_timers = nullptr;
    // Reads the launch-at-login entry; the XDG autostart entry when unset.
    std::function<base::Result<bool>()> read_login_item;
    // Adds or removes that entry; the XDG autostart entry when unset.
    std::function<base::Result<void>(bool)> write_login_item;
    // Re-applies the tray icon's tooltip and menu labels in the active language; nothing without a tray.
    std::function<void()> relabel_tray;
    // The credential store of the stored login; the Secret Service when unset.
    std::shared_ptr<feature_account::Keychain> keychain;
    // The account, made by Shell::make_account before the window so its stored login is read back
    // meanwhile; the Shell takes it as its own child. One of the start's own when unset.
    feature_account::Account* account = nullptr;
    // Opens the system browser for sign-in, false when it could not; the desktop's URL handler when unset.
    std::function<bool(const std::string& url)> open_url;
    // Where crash uploads run and how they reach the endpoint; a lane never torn down when unset.
    feature_crash_reports::CrashUploads crash_uploads;
    // The stream backend over the sending end of its event channel; the demo backend when unset.
    std::function<std::unique_ptr<feature_room::TransmitBackend>(feature_room::BackendSender)>
        make_stream_backend;
    // Stands in for the example source (tests); the choice rule still decides its mode.
    std::shared_ptr<core_guilds::Source> example_override;
    // Stands in for this build's release checker (tests); none when the build has no update service.
    std::shared_ptr<platform::updates::ReleaseChecker> release_checker;
    // Ends the program once an update's installer has started; the Quit action's quit when unset.
    std::function<void()> quit;
};

}  // namespace app::shell
