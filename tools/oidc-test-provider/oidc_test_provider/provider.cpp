/*
 * Runs the provider as a node child process and talks to it over two pipes and HTTP. The
 * constructor spawns node and blocks until the child's first output line gives the port, from
 * which every later URL is built. The hold, release and count methods are blocking requests
 * through ask, and count_in takes the number out of the answer. stop ends the child and closes the
 * pipes, for the destructor and for a start that printed no port.
 */
#include "oidc_test_provider/provider.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace oidc_test_provider {
namespace {

// The number after `"key":` in a count's answer.
int count_in(const std::string& body, const std::string& key) {
    // The quotes and colon are part of the search: for "held" in
    // {"arrived":3,"held":2,"dropped":0} the text after the label starts with 2, and stoi stops at
    // the comma.
    const std::string label = "\"" + key + "\":";
    const auto at = body.find(label);
    if (at == std::string::npos) throw std::runtime_error("the provider's count is unreadable: " + body);
    return std::stoi(body.substr(at + label.size()));
}

}  // namespace

Provider::Provider(ProviderOptions options) {
    if (!std::filesystem::exists(std::filesystem::path(OIDC_TEST_PROVIDER_MODULES) / "node_modules" /
                                 "oidc-provider"))
        throw std::runtime_error("oidc-provider is not installed in " OIDC_TEST_PROVIDER_MODULES
                                 "; run scripts/setup");
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the provider");
    // The provider's standard input: only this process holds the other end, so a test that dies without
    // stopping it (a crash never runs the destructor) still ends it, and nothing keeps the runner's
    // output open.
    int life_fds[2];
    if (pipe2(life_fds, O_CLOEXEC) != 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        throw std::runtime_error("no pipe for the provider");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made here lose the close-on-exec flag, so node keeps only its standard input and
    // output from these pipes. Were it to inherit the write end of its own input, that input would
    // never end.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, life_fds[0], STDIN_FILENO);
    char node[] = "node";
    char script[] = OIDC_TEST_PROVIDER_SCRIPT;
    char modules[] = OIDC_TEST_PROVIDER_MODULES;
    char any_port[] = "0";
    char until_input_ends[] = "--until-input-ends";
    // argv points into this string, so it must live until the spawn; the default life gives
    // "--access-token-seconds=3600".
    std::string life = "--access-token-seconds=" + std::to_string(options.access_token_life.count());
    char* argv[] = {node, script, modules, any_port, until_input_ends, life.data(), nullptr};
    const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the child's ends closed here, the read below meets end of file if node exits without
    // printing, instead of waiting forever.
    close(pipe_fds[1]);
    close(life_fds[0]);
    output_ = pipe_fds[0];
    lifeline_ = life_fds[1];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("node could not start");
    }
    // The first line is the port; the process keeps its end of the pipe open until it is stopped.
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1 && c != '\n') line += c;
    try {
        port_ = std::stoi(line);
    } catch (const std::exception&) {
        // A constructor that throws never runs the destructor, so the child is stopped here. An
        // empty line, left when the output ends early, also comes this way because stoi throws on
        // it.
        stop();
        throw std::runtime_error("the provider printed no port: " + line);
    }
}

Provider::~Provider() {
    stop();
}

std::string Provider::ask(const char* method, const std::string& path) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) throw std::runtime_error("no curl handle");
    std::string body;
    const std::string url = issuer() + path;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // Replaces only the method word, so a POST goes out without a body.
    curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(handle.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
    // The plus turns the lambda into a plain function pointer, which curl needs because its
    // variadic setopt converts nothing.
    curl_easy_setopt(
        handle.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* into) {
            static_cast<std::string*>(into)->append(data, size * count);
            return size * count;
        });
    long status = 0;
    // The status is read only after a completed transfer, and anything but 200 counts as no
    // answer.
    if (curl_easy_perform(handle.get()) != CURLE_OK ||
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        throw std::runtime_error("the provider did not answer " + path);
    return body;
}

void Provider::hold_token_answers() const {
    (void)ask("POST", "/test/hold-tokens");
}

void Provider::release_token_answers() const {
    (void)ask("POST", "/test/release-tokens");
}

int Provider::held_token_answers() const {
    // {"arrived":N,"held":M,"dropped":K}
    return count_in(ask("GET", "/test/token-requests"), "held");
}

// A snapshot from a fresh request, so a caller waiting for a count has to ask again.
int Provider::dropped_token_answers() const {
    return count_in(ask("GET", "/test/token-requests"), "dropped");
}

int Provider::api_requests() const {
    // {"arrived":N}
    return count_in(ask("GET", "/test/api-requests"), "arrived");
}

void Provider::stop() {
    // The guard matters because kill with -1 would signal every process it may reach. Waiting
    // reaps the child, and resetting the id makes a second call harmless.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (output_ >= 0) close(output_);
    output_ = -1;
    if (lifeline_ >= 0) close(lifeline_);
    lifeline_ = -1;
}

}  // namespace oidc_test_provider
