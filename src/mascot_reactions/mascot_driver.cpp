#include "mascot_reactions/mascot_driver.h"

namespace mascot_reactions {

std::vector<Reaction> embedded_reactions() {
    using std::chrono::milliseconds;
    const auto reaction = [](std::string id, std::string state, int ms) {
        return Reaction{id, "mascot.reaction." + id, std::move(state), milliseconds(ms)};
    };
    return {
        reaction("entrou", "alegria", 2500),       reaction("ao-vivo-outro", "espia-seta", 2500),
        reaction("ao-vivo-voce", "ao-vivo", 2500), reaction("fim-ao-vivo", "neutro", 2000),
        reaction("saiu", "desligando", 2000),      reaction("mic-on", "ouvindo", 1500),
        reaction("mic-off", "mudo", 1500),         reaction("reconectado", "alegria", 2000),
        reaction("sinal", "reconectando", 2000),   reaction("mensagem", "espia-seta", 2500),
        reaction("mencao", "mencao", 3000),
    };
}

MascotDriver load_mascot_reactions(bool enabled, framework::Instant now) {
    MascotDriver driver;
    driver.scheduler.emplace(embedded_reactions());
    driver.origin = now;
    driver.enabled = enabled;
    return driver;
}

}  // namespace mascot_reactions
