// The storefront world for runs by hand: serves until interrupted. Start the program with the two lines
// it prints in its environment; signing in asks nothing and comes straight back.
#include <csignal>
#include <iostream>

#include "loopback_world/world.h"

int main() {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked before the server's threads start, so only the wait below takes them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    loopback_world::World world;
    std::cout << "TAVIX_AUTH_ISSUER=" << world.issuer() << "\nTAVIX_API_RESOURCE=" << world.resource()
              << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    return 0;
}
