/*
 * Runs updates against a local HTTPS server: a package is served, downloaded, checked against its
 * signature and, where a test goes that far, started as a shell script whose record the test reads
 * back. A failed download carries a phase, Download for the transfer or Signature for the check
 * after it, and the tests pin the phase along with the text. UpdateRelease holds the package
 * between download() and install(), so the order of these calls is itself under test. The last two
 * tests cover the percent counter and the reading of Content-Length without a server.
 */
#include "platform/updates/download.h"

#include <sys/wait.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/updates/update_release.h"
#include "release_fixture.h"
#include "test_support/temp_dir.h"

namespace platform::updates {
namespace {

using std::chrono::milliseconds;
using testing::HttpsPeer;
using testing::Signer;
using testing::to_base64;

// An installer script that writes its word and its arguments to `record`.
std::string recording_installer(const std::filesystem::path& record, std::string_view word) {
    // "$@" writes the arguments after the word, so an installer given the word new records "new /P
    // /R /NS" and a line break.
    return "#!/bin/sh\necho " + std::string(word) + " \"$@\" > '" + record.string() + "'\n";
}

// Waits for the one installer the test started, by any process id: the test has no other child.
void wait_for_installer() {
    int status = 0;
    // The fatal assertions return from this helper alone, not from the test that called it, and
    // need it to return void.
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    // Holds when the script ended by itself and not by a signal; its exit code is not looked at.
    ASSERT_TRUE(WIFEXITED(status));
}

// Joins a key pair, an HTTPS peer and a folder for installers, so that a test only has to serve a
// body, build a release for its path and download it. Releases are built as self-updating copies,
// and their installers go to the test's own folder instead of the shared temporary one.
class DownloadTest : public ::testing::Test {
protected:
    // A release whose package lies at `path` on the peer, signed as `signature` says.
    std::unique_ptr<UpdateRelease> release(std::string_view path, std::string signature,
                                           milliseconds timeout = testing::kAmpleTime) {
        // `signature` is the plain .minisig text and gets its base64 here; tests that call
        // download_package directly have to encode it themselves.
        ReleaseInfo info{"0.3.0", std::nullopt, std::nullopt,
                         Package{peer_.server().url(path), to_base64(signature), PackageFormat::Nsis}};
        // The settings carry both kinds of trust: the minisign key for the package and the test
        // authority for the TLS connection.
        RequestSettings settings{
            {{"X-Tavix-Install-Id", "id-1"}}, timeout, signer_.public_key(), peer_.authority()};
        return std::make_unique<UpdateRelease>(std::move(info), std::move(settings), InstallMode::installer(),
                                               installers_.path());
    }

    void serve(const std::string& path, std::string body) {
        // The handler keeps its own copy of the body, because it answers after serve() has
        // returned.
        peer_.server().routes().Get(path, [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/octet-stream");
        });
    }

    // Installs what `release` holds and gives what the installer recorded.
    std::string installed(UpdateRelease& release) {
        // A failure comes back as text, so the caller's comparison fails and prints the reason.
        if (auto done = release.install(); !done) return "install failed: " + done.error().display();
        // The record may be read only after the script has ended; before that it can be absent or
        // half written.
        wait_for_installer();
        return test_support::read_text(record_);
    }

    Signer signer_;
    HttpsPeer peer_;
    test_support::TempDir installers_;
    // Built from installers_, so it must be declared after it. It can share the folder because the
    // clean-up before a launch leaves names other than tavix-update-*.exe alone.
    const std::filesystem::path record_ = installers_ / "record";
};

TEST_F(DownloadTest, PrehashedAndLegacySignedPackagesArriveWithProgressAndTheirHeaders) {
    // The padding is one long shell comment: the script still runs, while the body grows by 200000
    // bytes to give the progress reports something to count.
    const std::string package = recording_installer(record_, "new") + std::string(200000, '#');
    serve("/prehashed", package);
    serve("/legacy", package);
    for (const auto& [path, legacy] : {std::pair{"/prehashed", false}, std::pair{"/legacy", true}}) {
        const auto update = release(path, signer_.sign(package, legacy));
        std::vector<std::optional<int>> reports;
        const auto done = update->download([&](std::optional<int> percent) { reports.push_back(percent); });
        ASSERT_TRUE(done) << path << ": " << done.error().error.display();
        ASSERT_GE(reports.size(), 2u);
        // The percent may repeat but must never fall.
        EXPECT_TRUE(std::ranges::is_sorted(reports)) << path;
        EXPECT_EQ(reports.back(), 100) << path;
        // The read that completes the body reports 100, and the empty read that marks its end
        // reports 100 again, so the last two are equal.
        EXPECT_EQ(reports[reports.size() - 2], 100) << path << ": the end of the body reports once more";
        EXPECT_EQ(installed(*update), "new /P /R /NS\n") << path;
    }
    const auto seen = peer_.server().requests();
    // One request for each of the two downloads: installing asks the server for nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("X-Tavix-Install-Id"), "id-1");
    EXPECT_EQ(seen[0].header("Accept"), "application/octet-stream");
    EXPECT_EQ(seen[0].header("User-Agent"), "tavix-updater");
}

TEST_F(DownloadTest, ARedirectIsFollowedAndAFinalErrorStatusNamesItsReason) {
    const std::string package = recording_installer(record_, "moved");
    serve("/pkg", package);
    // The signature belongs to the body that finally arrives, so a package may move to another
    // address and still verify.
    peer_.server().routes().Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(peer_.server().url("/pkg"), 302);
    });
    peer_.server().routes().Get("/gone", [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(peer_.server().url("/forbidden"), 301);
    });
    peer_.server().answer("/forbidden", 403, "no");

    const auto moved = release("/moved", signer_.sign(package));
    ASSERT_TRUE(moved->download({}));
    EXPECT_EQ(installed(*moved), "moved /P /R /NS\n");

    const auto gone = release("/gone", signer_.sign(package));
    const auto failed = gone->download({});
    ASSERT_FALSE(failed);
    // The redirect leads to a 403, and it is this last status that is reported, not the 301 before
    // it.
    EXPECT_EQ(failed.error().phase, UpdatePhase::Download);
    EXPECT_EQ(failed.error().error.display(),
              "downloading the update: `Download request failed with status: 403 Forbidden`");
}

TEST_F(DownloadTest, FailedTransfersAreDownloadFailures) {
    // Announces 1000 bytes and ends after 500.
    peer_.server().routes().Get("/short", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(1000, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // The provider is called again with offset 500 and then
                                          // returns false, which makes the server drop the
                                          // connection with half of the body missing.
                                          if (offset == 0) sink.write(std::string(500, 'x').data(), 500);
                                          return offset == 0;
                                      });
    });
    // A byte every 100 ms: still arriving when the second has passed.
    peer_.server().routes().Get("/dribble", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](std::size_t offset, httplib::DataSink& sink) {
                                                  // 40 bytes at 100 ms each take about 4 seconds,
                                                  // while the case allows 1 second. Data never stops
                                                  // for long, so only a limit on the whole transfer
                                                  // can end it.
                                                  if (offset >= 40) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  std::this_thread::sleep_for(milliseconds(100));
                                                  return sink.write("x", 1);
                                              });
    });
    // Announces a package far past the cap.
    peer_.server().routes().Get("/huge", [](const httplib::Request&, httplib::Response& response) {
        // The announced length is 1073741825, one more than the 1073741824 bytes named in the
        // expected text.
        response.set_content_provider(kMaxPackageBytes + 1, "application/octet-stream",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          return sink.write(std::string(4096, 'x').data(), 4096);
                                      });
    });
    // A valid signature, but of other bytes. It is never reached, since these transfers fail
    // first, as the Download phase shows.
    const std::string signature = to_base64(signer_.sign("x"));
    // Only the dribble is given a limit it can meet.
    const struct {
        const char* path;
        milliseconds limit;
        std::string_view text;
    } cases[] = {
        {"/short", testing::kAmpleTime, "downloading the update: transferred a partial file"},
        {"/dribble", milliseconds(1000), "downloading the update: timeout was reached"},
        {"/huge", testing::kAmpleTime, "downloading the update: the answer is larger than 1073741824 bytes"},
        {"/missing", testing::kAmpleTime,
         "downloading the update: `Download request failed with status: 404 Not Found`"},
    };
    for (const auto& c : cases) {
        const auto failed = download_package(peer_.server().url(c.path), signature,
                                             {{}, c.limit, signer_.public_key(), peer_.authority()}, {});
        ASSERT_FALSE(failed) << c.path;
        EXPECT_EQ(failed.error().phase, UpdatePhase::Download) << c.path;
        EXPECT_EQ(failed.error().error.display(), c.text) << c.path;
    }
    // The release document names the address; only https, or http to this computer, is fetched.
    for (const auto& [url, text] :
         {std::pair{"file:///etc/passwd", "the address is neither http nor https"},
          std::pair{"http://example.com/p", "plain http is allowed only to this computer"}}) {
        // The URL is refused for its scheme or host, so the reason is the address rule and not a
        // failed connection.
        const auto failed = download_package(
            url, signature, {{}, testing::kAmpleTime, signer_.public_key(), peer_.authority()}, {});
        ASSERT_FALSE(failed) << url;
        EXPECT_EQ(failed.error().phase, UpdatePhase::Download);
        EXPECT_EQ(failed.error().error.display(), std::string("downloading the update: ") + text);
    }
}

TEST_F(DownloadTest, AFailedDownloadKeepsTheHeldPackageAndASecondOneReplacesIt) {
    const std::string package = recording_installer(record_, "first");
    const std::string signature = signer_.sign(package);
    // The package, then another package under its signature, then a body that ends early.
    std::atomic<int> round{0};
    // The handler uses the test's locals by reference, so every request has to end before the test
    // body returns.
    peer_.server().routes().Get("/pkg", [&](const httplib::Request&, httplib::Response& response) {
        // Read on a server thread while the test thread sets it, hence the atomic; one load keeps
        // a whole answer to one round.
        const int now = round.load();
        if (now == 1) {
            response.set_content(recording_installer(record_, "tampered"), "application/octet-stream");
        } else if (now == 2) {
            // Announces the full size but sends 4 bytes, so the transfer itself fails and the
            // signature is not reached.
            response.set_content_provider(package.size(), "application/octet-stream",
                                          [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(package.data(), 4);
                                              return offset == 0;
                                          });
        } else {
            response.set_content(package, "application/octet-stream");
        }
    });
    const auto update = release("/pkg", signature);
    ASSERT_TRUE(update->download({}));

    round = 1;
    const auto refused = update->download({});
    ASSERT_FALSE(refused);
    // The body arrived whole, so the failure belongs to the check and not to the transfer.
    EXPECT_EQ(refused.error().phase, UpdatePhase::Signature);
    EXPECT_EQ(refused.error().error.display(),
              "downloading the update: the signature does not match the package");
    round = 2;
    const auto cut = update->download({});
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().phase, UpdatePhase::Download);
    // Two failures, one in each phase, have not cost the release its earlier package.
    EXPECT_TRUE(update->holds_installer());

    round = 0;
    ASSERT_TRUE(update->download({}));
    // Had the refused body been kept, the record would say "tampered".
    EXPECT_EQ(installed(*update), "first /P /R /NS\n");
}

TEST_F(DownloadTest, KeyAndSignatureProblemsAreSignatureFailuresAfterTheWholeTransfer) {
    const std::string package = recording_installer(record_, "signed");
    serve("/pkg", package);
    const Signer stranger;
    const std::string signature = to_base64(signer_.sign(package));
    // Signatures here are already base64, because they go straight to download_package and not
    // through release().
    const struct {
        const char* name;
        std::string signature;
        std::string key;
    } cases[] = {
        {"another key", signature, stranger.public_key()},
        {"a signature that is no base64", "*", signer_.public_key()},
        {"a key that is no base64", signature, "!"},
        {"a signature that is no minisign file", to_base64("hello"), signer_.public_key()},
    };
    for (const auto& c : cases) {
        const auto failed = download_package(peer_.server().url("/pkg"), c.signature,
                                             {{}, testing::kAmpleTime, c.key, peer_.authority()}, {});
        ASSERT_FALSE(failed) << c.name;
        EXPECT_EQ(failed.error().phase, UpdatePhase::Signature) << c.name;
        // Only the outer text is compared, as the step is the same in every row and the cause
        // differs.
        EXPECT_EQ(failed.error().error.text, "downloading the update") << c.name;
    }
    // Even a key that can never verify costs one full request, so a row that failed before the
    // transfer would lower this count.
    EXPECT_EQ(peer_.server().requests().size(), std::size(cases))
        << "every package was fetched before the check";
}

TEST_F(DownloadTest, WithoutAContentLengthEveryReportHasNoPercent) {
    const std::string package = recording_installer(record_, "chunked") + std::string(100000, '#');
    peer_.server().routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [&](std::size_t offset,
                                                                              httplib::DataSink& sink) {
            // done() ends the chunked body at the package's last byte. Until then each call sends
            // up to 8192 bytes, and the last call sends what is left.
            if (offset >= package.size()) {
                sink.done();
                return true;
            }
            return sink.write(package.data() + offset, std::min<std::size_t>(8192, package.size() - offset));
        });
    });
    const auto update = release("/chunked", signer_.sign(package));
    std::vector<std::optional<int>> reports;
    ASSERT_TRUE(update->download([&](std::optional<int> percent) { reports.push_back(percent); }));
    ASSERT_GE(reports.size(), 2u);
    // Without a length there is nothing to divide by, so even the final report stays empty and
    // does not become 100.
    EXPECT_TRUE(std::ranges::all_of(reports, [](const auto& r) { return !r.has_value(); }));
}

TEST_F(DownloadTest, AnInstallUsesUpTheDownloadedPackageWhateverTheOutcome) {
    const std::string script = recording_installer(record_, "once");
    // Correctly signed, so it passes the download and fails only when it is started: the system
    // finds neither a program nor a #! line.
    const std::string not_executable = "signed, but no program";
    serve("/script", script);
    serve("/text", not_executable);

    const auto update = release("/script", signer_.sign(script));
    // Nothing has been downloaded yet; the same answer after the install below shows that the
    // package was used up.
    EXPECT_EQ(update->install().error().display(), "no installer was downloaded");
    ASSERT_TRUE(update->download({}));
    EXPECT_EQ(installed(*update), "once /P /R /NS\n");
    EXPECT_EQ(update->install().error().display(), "no installer was downloaded");

    const auto text = release("/text", signer_.sign(not_executable));
    ASSERT_TRUE(text->download({}));
    const auto refused = text->install();
    ASSERT_FALSE(refused);
    // The name holds a new id, so only the part before it is fixed.
    EXPECT_TRUE(refused.error().text.starts_with("starting " + (installers_ / "tavix-update-").string()))
        << refused.error().text;
    ASSERT_NE(refused.error().cause, nullptr);
    // The system's refusal to run the file comes back through install() as the cause, instead of
    // being lost with the new process.
    EXPECT_EQ(refused.error().cause->text, base::system_error(ENOEXEC).text);
    // A failed start uses the package up as well, so another try needs another download.
    EXPECT_EQ(text->install().error().display(), "no installer was downloaded");
}

TEST_F(DownloadTest, ACopyThatCannotUpdateItselfNeitherWritesNorStarts) {
    const std::string script = recording_installer(record_, "manual");
    serve("/script", script);
    ReleaseInfo info{
        "0.3.0", std::nullopt, std::nullopt,
        Package{peer_.server().url("/script"), to_base64(signer_.sign(script)), PackageFormat::Nsis}};
    RequestSettings settings{{}, testing::kAmpleTime, signer_.public_key(), peer_.authority()};
    // Differs from what release() builds only in the install mode and the empty header list.
    UpdateRelease manual(std::move(info), std::move(settings),
                         InstallMode::manual(NoSelfUpdate::NotInstalled), installers_.path());
    // Downloading is still allowed; only the install is refused.
    ASSERT_TRUE(manual.download({}));
    EXPECT_EQ(manual.install().error().display(), "this installation cannot update itself (NotInstalled)");
    // The refusal comes before the package is taken, unlike a failed start, which uses it up.
    EXPECT_TRUE(manual.holds_installer());
    // The script's record would lie in this folder too, so an empty folder shows that nothing was
    // written and nothing ran.
    EXPECT_TRUE(std::filesystem::is_empty(installers_.path()));
}

// Feeds read sizes to a counter and compares the report after each. The percent is the running
// total over the length, rounded down: of 3 bytes, 1 gives 33 and 2 give 66. A read of 0 reports
// the last percent again, the result is capped at 100, and a length of 0 counts as unknown.
TEST(DownloadProgressTest, EachReadReportsThePercentSoFar) {
    const struct {
        std::optional<std::uint64_t> length;
        std::vector<std::size_t> reads;
        std::vector<std::optional<int>> reports;
    } cases[] = {
        {1000, {300, 300, 300, 100, 0}, {30, 60, 90, 100, 100}},
        {3, {1, 1, 1, 0}, {33, 66, 100, 100}},
        {100, {150, 0}, {100, 100}},  // more than announced stays at 100
        {0, {10, 0}, {std::nullopt, std::nullopt}},
        {std::nullopt, {10, 0}, {std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        // Each case needs a new counter, because the total adds up over the calls.
        ProgressCounter counter(c.length);
        std::vector<std::optional<int>> reports;
        for (const auto bytes : c.reads) reports.push_back(counter.add(bytes));
        EXPECT_EQ(reports, c.reports) << (c.length ? *c.length : -1);
    }
}

// Anything that is not wholly a number counts as no length, so progress has no percent. A leading
// plus is accepted. 18446744073709551615 is the largest value 64 bits hold; one more has to be
// dropped, not wrapped round to 0.
TEST(DownloadProgressTest, OnlyAPlainDecimalContentLengthCounts) {
    const struct {
        std::optional<std::string_view> header;
        std::optional<std::uint64_t> length;
    } cases[] = {
        {"1000", 1000},
        {"+1000", 1000},
        {"0", 0},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"1,000", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"1000\x01", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usable_content_length(c.header), c.length) << c.header.value_or("(none)");
}

}  // namespace
}  // namespace platform::updates
