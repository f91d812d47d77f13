/*
 * Posts one crash report and turns what comes back into success or an error with a readable text.
 * There are three ways to fail: the client cannot be created, no usable answer arrives, or the
 * status lies outside 200 to 299.
 */
#include "platform/crash_upload/upload.h"

#include "platform/http/client.h"
#include "platform/http/reason_phrase.h"

namespace platform::crash_upload {

base::Result<void> upload_crash_report(std::string_view endpoint, const crash::CrashReport& report,
                                       const UploadOptions& options) {
    // The version comes from a file on disk, so it may hold anything, a line break included.
    auto client = platform::http::Client::create({.user_agent = std::string(kAppId) + "/" + report.version,
                                                  .timeout = options.timeout,
                                                  .ca_file = options.ca_file});
    // Keeps the client's own error as the cause and puts this step in front of it.
    if (!client) return std::unexpected(client.error().context("could not start the HTTP client"));

    const platform::http::Request request{platform::http::Method::Post,
                                          std::string(endpoint),
                                          {{"Content-Type", "application/json"}},
                                          report.to_compact_json(),
                                          platform::http::SuccessBody::Skip};
    const auto response = client->send(request);
    // An error from send can also mean that an answer came with a bad status; only the transport
    // stage means there was no answer to judge.
    if (!response && response.error().stage == platform::http::FailureStage::Transport) {
        return std::unexpected(
            base::Error("could not reach the crash report endpoint", base::Error(response.error().text)));
    }
    // The status sits in the response or in the error, depending on how send sorted it, and both
    // go through the same range check.
    const int status = response ? response->status : response.error().status;
    if (status < 200 || status > 299) {
        return std::unexpected(
            base::Error("the crash report endpoint answered " + platform::http::status_text(status)));
    }
    return {};
}

}  // namespace platform::crash_upload
