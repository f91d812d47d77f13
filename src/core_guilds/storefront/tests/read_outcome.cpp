/*
 * Loads one recorded body, byte for byte, from the directory that the STOREFRONT_RECORDED_BODIES
 * macro names.
 */
#include "core_guilds/storefront/tests/read_outcome.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace core_guilds::storefront::testing {

std::string recorded_body(std::string_view file_name) {
    const std::string path = std::string(STOREFRONT_RECORDED_BODIES) + "/" + std::string(file_name);
    std::ifstream file(path, std::ios::binary);
    // Throwing stops the test here, before an empty text could be read as a body.
    if (!file) throw std::runtime_error("no recorded body " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace core_guilds::storefront::testing
