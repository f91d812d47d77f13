#pragma once

#include <string>

namespace core_i18n {

// Why a catalog document could not be read.
class CatalogError {
public:
    enum class Kind { InvalidJson, RootNotObject, BadEntry };

    // `reader_error` names the line and column of the fault.
    static CatalogError invalid_json(std::string reader_error) {
        return {Kind::InvalidJson, std::move(reader_error)};
    }
    static CatalogError root_not_object() { return {Kind::RootNotObject, {}}; }
    // `key` is the full dotted key of a value that is neither a string nor an object.
    static CatalogError bad_entry(std::string key) { return {Kind::BadEntry, std::move(key)}; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // The reader's error for InvalidJson, the key for BadEntry, empty otherwise.
    [[nodiscard]] const std::string& detail() const { return detail_; }
    [[nodiscard]] std::string display() const;

    friend bool operator==(const CatalogError&, const CatalogError&) = default;

private:
    CatalogError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
};

}  // namespace core_i18n
