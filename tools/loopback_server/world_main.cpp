// The storefront world for runs by hand: serves until interrupted. Start the program with the two lines
// it prints in its environment; signing in asks nothing and comes straight back.
// `--members N` gives every server N members and `--channels N` N channels, for a large server;
// `--servers N` keeps only the first N servers of the seed; `--odd-names` gives some members, servers,
// channels and rooms names that lists must cut and that sentences hold. Whatever their order, the odd
// names come first and the fills last, so that N counts what the odd names add too.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>

#include "loopback_world/world.h"

int main(int argc, char** argv) {
    bool odd_names = false;
    std::optional<std::size_t> members;
    std::optional<std::size_t> channels;
    std::optional<std::size_t> servers;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--odd-names") {
            odd_names = true;
            continue;
        }
        std::size_t count = 0;
        const char* text = i + 1 < argc ? argv[i + 1] : "";
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, count);
        if ((arg != "--members" && arg != "--channels" && arg != "--servers") || error != std::errc() ||
            stop != end || text == end) {
            std::cerr << "usage: loopback-world [--members N] [--channels N] [--servers N] [--odd-names]\n";
            return 2;
        }
        (arg == "--members" ? members : arg == "--servers" ? servers : channels) = count;
        ++i;
    }
    loopback_world::Data data = loopback_world::seed();
    if (odd_names) loopback_world::rename_oddly(data);
    if (servers) data.guilds.resize(std::min(*servers, data.guilds.size()));
    if (members) loopback_world::fill_members(data, *members);
    if (channels) loopback_world::fill_channels(data, *channels);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked before the server's threads start, so only the wait below takes them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    loopback_world::World world(std::move(data));
    std::cout << "TAVIX_AUTH_ISSUER=" << world.issuer() << "\nTAVIX_API_RESOURCE=" << world.resource()
              << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    return 0;
}
