// The real program quitting while the release server on loopback holds its check or a package.
#include <gtest/gtest.h>

#include <filesystem>

#include "loopback_server/server.h"
#include "program.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A release server whose check answers with a newer release, or holds the answer.
class ReleaseServer {
public:
    enum class Holds { Check, Package };

    explicit ReleaseServer(Holds holds) {
        server_.routes().Get(
            R"(/check/.*)", [this, holds](const httplib::Request&, httplib::Response& response) {
                if (holds == Holds::Check) {
                    server_.respond({.head_delay = 60s}, response);
                    return;
                }
                response.set_content(
                    R"({"version": "99.0.0", "signature": "c2ln", "format": "appimage", "url": ")" +
                        server_.url("/package") + "\"}",
                    "application/json");
            });
        // Half of the package at once, then nothing more for a minute.
        server_.routes().Get("/package", [this](const httplib::Request&, httplib::Response& response) {
            server_.respond({.body = std::string(1 << 20, 'p'),
                             .content_type = "application/octet-stream",
                             .body_fault = loopback_server::Answer::Body::Stalled,
                             .stall = 60s},
                            response);
        });
    }

    [[nodiscard]] QProcessEnvironment environment_on(const XDisplay& display) const {
        QProcessEnvironment env;
        env.insert("TAVIX_UPDATE_ENDPOINT",
                   QString::fromStdString(server_.url("/check/{{target}}/{{arch}}/{{current_version}}")));
        env.insert("TAVIX_UPDATE_PUBLIC_KEY", "a2V5");
        env = display.environment(std::move(env));
        return env;
    }
    [[nodiscard]] std::size_t arrived() const { return server_.arrived(); }

private:
    loopback_server::Server server_;
};

// A copy of the program set up by the installer (its uninstaller beside it), so a release it finds
// is downloaded at once.
class InstalledCopy {
public:
    InstalledCopy() {
        fs::copy_file(TAVIX_BINARY, path_);
        test_support::write_text(folder_ / "uninstall.exe", "");
    }
    [[nodiscard]] const char* binary() const { return path_.c_str(); }

private:
    test_support::TempDir folder_;
    std::string path_ = (folder_ / "tavix").string();
};

TEST(UpdateQuitTest, AQuitWhileTheReleaseServerHoldsTheCheckOrThePackageIsPrompt) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    const InstalledCopy installed;
    const struct {
        const char* what;
        ReleaseServer::Holds holds;
        QuitBy quit;
        std::size_t requests;  // arrived when the held one has
    } cases[] = {
        {"the check", ReleaseServer::Holds::Check, QuitBy::CtrlQ, 1},
        {"the package", ReleaseServer::Holds::Package, QuitBy::WindowClose, 2},
    };
    for (const auto& c : cases) {
        const ReleaseServer releases(c.holds);
        Profile profile;
        Program program(profile, {}, releases.environment_on(display), installed.binary());
        ASSERT_FALSE(wait_for_windows(display.name(), program, profile).empty())
            << c.what << program.standard_error();
        // The first check comes 5 s after the start.
        ASSERT_TRUE(eventually([&] { return releases.arrived() >= c.requests; }))
            << c.what << profile.log_text();

        ASSERT_TRUE(quit_from_window(display.name(), program, c.quit)) << c.what;
        EXPECT_EQ(program.wait_for_exit(5s), 0) << c.what << profile.log_text();
        EXPECT_EQ(program.standard_error(), "") << c.what;
        EXPECT_FALSE(fs::exists(profile.socket_path())) << c.what;
    }
}

}  // namespace
}  // namespace process_tests
