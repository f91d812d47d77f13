/*
 * Drives the release check against a test HTTPS server and compares whole error texts, so a
 * changed wording fails here as well as a changed rule. ReleaseServer returns whatever a test last
 * set, and document() builds the JSON bodies. Later tests cover certificates, closing a checker
 * while a request is held, filling the URL template and choosing the updater's configuration. The
 * expected paths and platform key name linux and x86_64, which the tests do not pass in
 * themselves.
 */
#include "platform/updates/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

#include "platform/log_capture.h"
#include "platform/updates/install.h"
#include "platform/updates/update_release.h"
#include "release_fixture.h"
#include "test_support/temp_dir.h"

namespace platform::updates {
namespace {

constexpr std::string_view kTemplate = "/v1/desktop/releases/check/{{target}}/{{arch}}/{{current_version}}";

// A release server whose one answer the test sets before each check.
class ReleaseServer {
public:
    // The pattern accepts any path below check/, so a wrongly filled URL still gets an answer; the
    // paths have a test of their own. The handler captures `this`, so the object has to stay where
    // it was built.
    ReleaseServer() {
        peer_.server().routes().Get(R"(/v1/desktop/releases/check/.*)",
                                    [this](const httplib::Request&, httplib::Response& response) {
                                        // The handler runs on a thread of the server, while the
                                        // test sets the next answer from its own.
                                        const std::lock_guard lock(mutex_);
                                        response.status = status_;
                                        response.set_content(body_, "application/json");
                                    });
    }

    void answer(int status, std::string body) {
        const std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }

    [[nodiscard]] UpdaterConfig config() { return {peer_.server().url(kTemplate), "unused by the check"}; }
    testing::HttpsPeer& peer() { return peer_; }

private:
    testing::HttpsPeer peer_;
    std::mutex mutex_;
    int status_ = 200;
    std::string body_;
};

std::string document(std::string_view version_fields, std::string_view rest = R"(,
    "url": "https://127.0.0.1/p", "signature": "c2ln", "format": "nsis")") {
    return "{" + std::string(version_fields) + std::string(rest) + "}";
}

constexpr std::string_view kLinuxOnly = R"(, "platforms": {
    "linux-x86_64": {"url": "https://127.0.0.1/linux", "signature": "c2ln", "format": "appimage"}})";
// Without an entry for linux-x86_64, a newer release is an error, while an older one still counts
// as no release.
constexpr std::string_view kOtherTargetOnly = R"(, "platforms": {
    "windows-x86_64": {"url": "https://127.0.0.1/win", "signature": "c2ln", "format": "nsis"}})";
constexpr std::string_view kBrokenOtherTarget = R"(, "platforms": {
    "linux-x86_64": {"url": "https://127.0.0.1/linux", "signature": "c2ln", "format": "nsis"},
    "darwin-aarch64": {"url": "https://127.0.0.1/mac", "format": "app"}})";

// A 204 means no release whatever its body says, and a 500 fails even with a good document. The
// document is read completely before versions are compared, so a broken entry fails even an older
// release, but the platform's package is looked up only for a newer one.
TEST(ReleaseCheckTest, AnswersAreReadByTheRulesOfTheReleaseDocument) {
    ReleaseServer server;
    const std::string failed = "checking for updates: ";
    const struct {
        const char* name;
        std::string_view current;
        int status;
        // Error places count from 1. With name and version together, column 27 is the closing
        // quote of the second key; in `{"version": 3` column 13 is the digit.
        std::string body;
        std::string expected;  // the release's version, "none", or the error's whole text
    } cases[] = {
        {"204 with a body", "0.2.0", 204, document(R"("version": "0.3.0")"), "none"},
        {"404", "0.2.0", 404, "{}", failed + "Could not fetch a valid release JSON from the remote"},
        {"500", "0.2.0", 500, document(R"("version": "0.3.0")"),
         failed + "Could not fetch a valid release JSON from the remote"},
        {"v-prefixed newer", "0.2.0", 200, document(R"("version": "v0.3.0")"), "0.3.0"},
        {"equal", "0.2.0", 200, document(R"("version": "0.2.0")"), "none"},
        {"older", "0.2.0", 200, document(R"("version": "0.1.9")"), "none"},
        {"newer pre-release", "0.2.0", 200, document(R"("version": "0.3.0-rc.1")"), "0.3.0-rc.1"},
        {"newer build metadata", "0.2.0+1", 200, document(R"("version": "0.2.0+2")"), "0.2.0+2"},
        {"older build metadata", "0.2.0+2", 200, document(R"("version": "0.2.0+1")"), "none"},
        {"name alone", "0.2.0", 200, document(R"("name": "0.4.0")"), "0.4.0"},
        {"name and version", "0.2.0", 200, document(R"("name": "0.4.0", "version": "0.4.0")"),
         failed + "duplicate field `version` at line 1 column 27"},
        {"no version", "0.2.0", 200, document(R"("notes": "x")"),
         failed + "missing field `version` at line 2 column 72"},
        {"version no semver", "0.2.0", 200, document(R"("version": "0.3")"),
         failed + "invalid value for `version`: expected three numbers as major.minor.patch"},
        {"version of the wrong type", "0.2.0", 200, document(R"("version": 3)"),
         failed + "invalid type: integer, expected a string at line 1 column 13"},
        {"the platform's entry", "0.2.0", 200, document(R"("version": "0.3.0")", kLinuxOnly), "0.3.0"},
        {"no entry for us, newer", "0.2.0", 200, document(R"("version": "0.3.0")", kOtherTargetOnly),
         failed + "the platform `linux-x86_64` was not found on the response `platforms` object"},
        {"no entry for us, older", "0.2.0", 200, document(R"("version": "0.1.0")", kOtherTargetOnly), "none"},
        {"another target's entry broken, older", "0.2.0", 200,
         document(R"("version": "0.1.0")", kBrokenOtherTarget),
         failed + "missing field `signature` at line 3 column 71"},
        {"no format", "0.2.0", 200,
         document(R"("version": "0.3.0", "url": "https://x/p", "signature": "c2ln")", ""),
         failed + "the `format` field was not set on the updater response"},
        {"no url", "0.2.0", 200, document(R"("version": "0.3.0", "signature": "c2ln", "format": "wix")", ""),
         failed + "the `url` field was not set on the updater response"},
        {"no signature", "0.2.0", 200,
         document(R"("version": "0.3.0", "url": "https://x/p", "format": "wix")", ""),
         failed + "the `signature` field was not set on the updater response"},
        {"NSIS in capitals", "0.2.0", 200,
         document(R"("version": "0.3.0", "url": "https://x/p", "signature": "c2ln", "format": "NSIS")", ""),
         "0.3.0"},
        {"exe", "0.2.0", 200,
         document(R"("version": "0.3.0", "url": "https://x/p", "signature": "c2ln", "format": "exe")", ""),
         failed + "Unkown updater format, expected one of 'nsis', 'wix', 'app' or 'appimage'"},
        {"pub_date date only", "0.2.0", 200, document(R"("version": "0.3.0", "pub_date": "2024-05-01")"),
         failed + "invalid value for `pub_date`: expected \"T\" and a time of day after the date"},
        {"pub_date and notes null", "0.2.0", 200,
         document(R"("version": "0.3.0", "pub_date": null, "notes": null, "platforms": null)"), "0.3.0"},
        {"unknown keys", "0.2.0", 200, document(R"("version": "0.3.0", "extra": {"a": [1, 2]})"), "0.3.0"},
        {"no JSON", "0.2.0", 200, "<html>", failed + "expected value at line 1 column 1"},
        {"trailing text", "0.2.0", 200, document(R"("version": "0.3.0")") + " x",
         failed + "trailing characters at line 2 column 74"},
        {"oversized", "0.2.0", 200, std::string(kMaxDocumentBytes + 1, ' '),
         failed + "the answer is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        server.answer(c.status, c.body);
        const auto release = check(server.config(), c.current, "67e55044-10b1-426f-9247-bb680e5fe0c8",
                                   server.peer().options());
        // One string stands for all three outcomes, so a row that should fail but finds a release
        // shows the version it found. A null release is a success: nothing newer exists.
        const std::string got =
            !release ? release.error().display() : (*release == nullptr ? "none" : (*release)->version());
        // EXPECT rather than ASSERT, so one failing row does not hide the rest.
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ReleaseCheckTest, TheRequestNamesTheTargetAndVersionAndSendsOnlyItsHeaders) {
    ReleaseServer server;
    server.answer(204, "");
    const std::string id = "67e55044-10b1-426f-9247-bb680e5fe0c8";
    ASSERT_TRUE(check(server.config(), "0.2.0", id, server.peer().options()));
    ASSERT_TRUE(check(server.config(), "1.2.3+build.5", id, server.peer().options()));
    const auto seen = server.peer().server().requests();
    // Stops the test if a request is lacking, because the lines below index both.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/v1/desktop/releases/check/linux/x86_64/0.2.0");
    // The plus of the build metadata has to arrive percent-encoded.
    EXPECT_EQ(seen[1].target, "/v1/desktop/releases/check/linux/x86_64/1.2.3%2Bbuild.5");
    EXPECT_EQ(seen[0].header("X-Tavix-Install-Id"), id);
    EXPECT_EQ(seen[0].header("Accept"), "application/json");
    // HTTP clients often add this header by themselves, so its absence is checked.
    EXPECT_FALSE(seen[0].has_header("User-Agent"));
}

TEST(ReleaseCheckTest, TheReleaseKeepsWhatTheDownloadAndInstallNeed) {
    ReleaseServer server;
    server.answer(
        200, document(R"("version": "v0.3.0", "notes": "Faster", "pub_date": "2024-05-01T14:30:05+02:00")",
                      kLinuxOnly));
    const test_support::TempDir folder;
    // An uninstall.exe beside the executable is what makes install_mode answer installer below; an
    // empty file is enough. The executable itself is not created.
    test_support::write_text(folder / "uninstall.exe", "");
    CheckOptions options = server.peer().options();
    options.executable = folder / "tavix";
    const auto release = check(server.config(), "0.2.0", "id-1", options);
    ASSERT_TRUE(release && *release) << (release ? "none" : release.error().display());
    // The stored details belong to UpdateRelease, not to the Release interface. A cast to a
    // reference throws if the check returned another type, which fails the test.
    const auto& info = dynamic_cast<const UpdateRelease&>(**release).info();
    EXPECT_EQ(info.version, "0.3.0");
    EXPECT_EQ(info.notes, "Faster");
    ASSERT_TRUE(info.pub_date);
    // The offset +02:00 is two hours of 60 minutes.
    EXPECT_EQ(info.pub_date->offset_minutes, 120);
    EXPECT_EQ(info.package.url, "https://127.0.0.1/linux");
    EXPECT_EQ(info.package.format, PackageFormat::AppImage);
    EXPECT_EQ((*release)->install_mode(), InstallMode::installer());
    EXPECT_FALSE(dynamic_cast<const UpdateRelease&>(**release).holds_installer());
}

TEST(ReleaseCheckTest, ProblemsBeforeTheRequestFailWithTheirOwnTexts) {
    // A well-formed endpoint for the rows whose problem lies in the version or the id. This test
    // starts no server, so the rows have to fail before anything is sent.
    const UpdaterConfig config{
        "https://127.0.0.1:9/v1/desktop/releases/check/{{target}}/{{arch}}/{{current_version}}", "key"};
    // "0.2" has two numbers where parse_semver wants three. The line break in the third row's id
    // would end the header and begin another. Only the last row's text carries the "checking for
    // updates" prefix.
    const struct {
        UpdaterConfig config;
        std::string_view version;
        std::string_view id;
        std::string_view text;
    } cases[] = {
        {{"not a url", "key"}, "0.2.0", "id", "the update endpoint is not a URL"},
        {config, "0.2", "id", "the app version is not semver"},
        {config, "0.2.0", "id\r\nX-Evil: 1", "the install id is not a valid header value"},
        {{"http://example.com/{{target}}", "key"},
         "0.2.0",
         "id",
         "checking for updates: plain http is allowed only to this computer"},
    };
    for (const auto& c : cases) {
        const auto release = check(c.config, c.version, c.id);
        ASSERT_FALSE(release) << c.text;
        EXPECT_EQ(release.error().display(), c.text);
    }
}

TEST(ReleaseCheckTest, AServerWithoutATrustedCertificateForItsNameIsRefused) {
    ReleaseServer server;
    // Were the certificate accepted, this 204 would make the check succeed, and the ASSERT_FALSE
    // below would notice.
    server.answer(204, "");
    CheckOptions system_roots = server.peer().options();
    system_roots.ca_file.reset();  // the system's authorities do not know the test's own
    const test_support::TempDir folder;
    const auto certificates = loopback_server::make_test_certificates(folder.path());
    // This server's certificate is made for another host. The client is given the matching
    // authority below, so the name is the only thing left to refuse.
    loopback_server::Server other_host(certificates.other_host);
    CheckOptions trusting = server.peer().options();
    trusting.ca_file = certificates.authority;
    const struct {
        const char* what;
        UpdaterConfig config;
        CheckOptions options;
        loopback_server::Server* reached;
        const char* cause;
    } cases[] = {
        {"the system's roots", server.config(), system_roots, &server.peer().server(),
         "the server's certificate is not from a trusted authority"},
        {"another host's certificate",
         {other_host.url(kTemplate), "unused by the check"},
         trusting,
         &other_host,
         "the server's certificate is for another host name"},
    };
    for (const auto& c : cases) {
        const auto release = check(c.config, "0.2.0", "id", c.options);
        ASSERT_FALSE(release) << c.what;
        EXPECT_EQ(release.error().text, "checking for updates") << c.what;
        ASSERT_NE(release.error().cause, nullptr) << c.what;
        EXPECT_EQ(release.error().cause->text, c.cause) << c.what;
        // The connection fails before a request is sent, so the server sees neither the path nor
        // the install id.
        EXPECT_TRUE(c.reached->requests().empty()) << c.what;
    }
}

// The checker's check or its release's download, held by the server until the checker closes.
TEST(ReleaseCheckTest, ClosingTheCheckerEndsItsHeldCheckAndItsReleasesDownload) {
    using namespace std::chrono_literals;
    testing::HttpsPeer peer;
    auto& server = peer.server();
    // The answer is held back for a minute, so the request is still open when the checker closes.
    server.on("GET", "/held/0.2.0", {.head_delay = 60s});
    // This answer comes at once and points to /pkg on the same server, which is held: the check
    // succeeds and its release's download hangs.
    server.on("GET", "/check/0.2.0",
              {.body = document(R"("version": "0.3.0", "signature": "c2ln", "format": "appimage", "url": ")" +
                                    server.url("/pkg") + "\"",
                                "")});
    server.on("GET", "/pkg", {.body = "package", .head_delay = 60s});
    // Runs `send` on a second thread, waits until its request has reached the server, closes the
    // checker and returns the text `send` ended with.
    const auto held_until_closed = [&](ConfiguredReleaseChecker& checker,
                                       const std::function<std::string()>& send) {
        // Taken before the thread starts; later it could already include the request, and the loop
        // would wait for another.
        const auto before = server.arrived();
        std::string text;
        std::thread sender([&] { text = send(); });
        // Up to 1000 rounds of 10 ms, about 10 seconds and well under the 60 the server holds. If
        // nothing arrives, close() runs all the same.
        for (int i = 0; i < 1000 && server.arrived() == before; ++i) std::this_thread::sleep_for(10ms);
        checker.close();
        // `text` is written by the other thread, so it may be read only after the join.
        sender.join();
        return text;
    };
    const auto text_of = [](const auto& result) {
        return result ? std::string("success") : result.error().display();
    };

    ConfiguredReleaseChecker checking({server.url("/held/{{current_version}}"), "key"}, peer.options(30s));
    EXPECT_EQ(held_until_closed(checking, [&] { return text_of(checking.check("0.2.0", "id")); }),
              "checking for updates: the client was closed");

    ConfiguredReleaseChecker downloading({server.url("/check/{{current_version}}"), "key"},
                                         peer.options(30s));
    const auto release = downloading.check("0.2.0", "id");
    ASSERT_TRUE(release && *release) << (release ? "none" : release.error().display());
    const auto download = [&] {
        const auto done = (*release)->download({});
        return done ? std::string("success") : done.error().error.display();
    };
    // The release was handed out before the close, yet its download ends with the checker that
    // found it.
    EXPECT_EQ(held_until_closed(downloading, download), "downloading the update: the client was closed");
    // Closed, the checker sends nothing more.
    const auto arrived = server.arrived();
    EXPECT_EQ(text_of(downloading.check("0.2.0", "id")), "checking for updates: the client was closed");
    EXPECT_EQ(download(), "downloading the update: the client was closed");
    // Shows that both calls failed without a request reaching the server, which their error texts
    // alone would not prove.
    EXPECT_EQ(server.arrived(), arrived);

    // Closed before its first check, when it holds no clients yet: the ones it makes are closed too.
    ConfiguredReleaseChecker unused({server.url("/check/{{current_version}}"), "key"}, peer.options(30s));
    unused.close();
    EXPECT_EQ(text_of(unused.check("0.2.0", "id")), "checking for updates: the client was closed");
    EXPECT_EQ(server.arrived(), arrived);
}

TEST(ReleaseCheckTest, TheUrlTemplateIsFilledInEitherSpelling) {
    const auto version = parse_semver("1.2.3+build.5");
    ASSERT_TRUE(version);
    // Every occurrence is filled, here the target in both the path and the query.
    EXPECT_EQ(release_check_url("https://api.example/v1/{{target}}/{{arch}}/{{current_version}}?t={{target}}",
                                *version),
              "https://api.example/v1/linux/x86_64/1.2.3%2Bbuild.5?t=linux");
    // %7B and %7D are the percent-encoded braces, so this is the same template in its other
    // spelling.
    EXPECT_EQ(release_check_url("https://api.example/v1/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D", *version),
              "https://api.example/v1/linux/x86_64");
}

TEST(UpdaterConfigTest, BothValuesAreTrimmedAndNeitherMayBeEmpty) {
    EXPECT_EQ(config_from(" https://h/x \n", "\tkey "), (UpdaterConfig{"https://h/x", "key"}));
    // White space alone is trimmed to nothing and then counts as empty.
    EXPECT_EQ(config_from("https://h/x", " \n"), std::nullopt);
    EXPECT_EQ(config_from("", "key"), std::nullopt);
}

TEST(UpdaterConfigTest, TheEnvironmentNamesOnlyAReleaseServerOnThisComputerAndOnlyWithItsKey) {
    const UpdaterConfig built{"https://h/x", "key"};
    // The matching row has spaces around its endpoint and this value has none, so the
    // environment's values are trimmed too.
    const UpdaterConfig local{"http://127.0.0.1:9/c", "local key"};
    const struct {
        const char* what;
        std::optional<std::string_view> endpoint, key;
        UpdaterConfig expected;
        // A warning is expected when something was set but not used; with neither value set there
        // is nothing to warn about.
        bool warned;
    } cases[] = {
        {"neither", std::nullopt, std::nullopt, built, false},
        {"both, on this computer", " http://127.0.0.1:9/c ", "local key", local, false},
        {"both, elsewhere", "https://releases.example/c", "local key", built, true},
        {"the endpoint alone", "http://127.0.0.1:9/c", std::nullopt, built, true},
        {"the key alone", std::nullopt, "local key", built, true},
    };
    for (const auto& c : cases) {
        // A new capture for each row, made before the call, so a warning counts only for its own
        // row.
        platform::log::Capture log;
        EXPECT_EQ(config_from(built.endpoint, built.public_key, c.endpoint, c.key), c.expected) << c.what;
        // Compared with `warned` in both directions, so a needless warning fails as well as a
        // lacking one.
        EXPECT_EQ(
            log.has(
                platform::log::Level::Warn, "platform::updates",
                "ignoring TAVIX_UPDATE_ENDPOINT and TAVIX_UPDATE_PUBLIC_KEY from the environment: both must "
                "be set and the endpoint must name this computer"),
            c.warned)
            << c.what;
    }
}

}  // namespace
}  // namespace platform::updates
