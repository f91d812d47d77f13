/*
 * Names the kind of a JSON value for the wire reader's failure texts, which can then say what was
 * found without quoting it.
 */
#include "core_guilds_api/wire_read.h"

namespace core_guilds_api::detail {

std::string_view kind_of(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::string:
            return "string";
        // The parser stores 5 as unsigned and -3 as signed; both are called integer.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "floating point";
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "other";
    }
}

}  // namespace core_guilds_api::detail
