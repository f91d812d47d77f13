/*
 * Turns each kind of catalog error into one line of text, adding the stored detail where the kind
 * carries one.
 */
#include "core_i18n/catalog_error.h"

namespace core_i18n {

std::string CatalogError::display() const {
    switch (kind_) {
        case Kind::InvalidJson:
            return "the catalog is not valid JSON: " + detail_;
        case Kind::RootNotObject:
            return "the catalog root must be an object";
        case Kind::BadEntry:
            return "`" + detail_ + "` must be a string or an object";
    }
    return {};
}

}  // namespace core_i18n
