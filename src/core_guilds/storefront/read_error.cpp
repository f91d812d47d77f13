/*
 * Builds the one-line text of a read error from its three parts.
 */
#include "core_guilds/storefront/read_error.h"

namespace core_guilds::storefront {

std::string ReadError::display() const {
    std::string where = record;
    // An empty key means the record itself failed.
    if (!key.empty()) where += "." + key;
    return where + ": " + fault.display();
}

}  // namespace core_guilds::storefront
