#pragma once

#include <cstdint>
#include <memory>

#include "core_guilds/guilds.h"
#include "core_guilds/source.h"
#include "framework/entity.h"

namespace feature_guilds {

// What the person does on the Home page besides intents.
enum class HomeEvent : std::uint8_t {
    OpenNavigation = 0,
    Transmit = 1,
    RetryServers = 2,
    SignIn = 3,
    ReopenSignIn = 4,
    CancelSignIn = 5,
};

// What Home shows about the account.
enum class HomeAccess : std::uint8_t {
    Ready = 0,
    Waiting = 1,
    SignIn = 2,
    SigningIn = 3,
    SignInFailed = 4,
    Connecting = 5,
    AccountUnreachable = 6,
};

// The Home page: the person's activity across servers.
class HomeView final : public framework::Entity {
    Q_OBJECT
public:
    HomeView(framework::Handle<core_guilds::Guilds> guilds,
             std::shared_ptr<core_guilds::MessageSource> source, QObject* parent);

    // Only on a change: becoming visible reloads, becoming hidden makes a load in flight stale.
    void set_visible(bool visible);
    // A new read of the Home data; the previous one's result is then ignored.
    void reload();
    void set_narrow(bool narrow);
    void set_servers_failed(bool failed);
    void set_access(HomeAccess access);

    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] bool narrow() const { return narrow_; }
    [[nodiscard]] bool servers_failed() const { return servers_failed_; }
    [[nodiscard]] HomeAccess access() const { return access_; }
    [[nodiscard]] std::uint64_t load_generation() const { return load_generation_; }

private:
    framework::Handle<core_guilds::Guilds> guilds_;
    std::shared_ptr<core_guilds::MessageSource> source_;
    bool visible_ = false;
    bool narrow_ = false;
    bool servers_failed_ = false;
    HomeAccess access_ = HomeAccess::Ready;
    std::uint64_t load_generation_ = 0;
};

}  // namespace feature_guilds
