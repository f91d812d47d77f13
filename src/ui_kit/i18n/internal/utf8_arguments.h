#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core_i18n/interpolate.h"

namespace ui_kit::i18n::internal {

// Placeholder values as UTF-8 copies that the catalog's argument views can point into.
class Utf8Arguments {
public:
    void add(std::string_view name, const QString& value) { pairs_.emplace_back(name, value.toStdString()); }

    // Valid until the next add or the end of this object.
    [[nodiscard]] core_i18n::Arguments view() {
        views_.clear();
        for (const auto& [name, value] : pairs_) views_.push_back({name, value});
        return views_;
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::vector<core_i18n::Argument> views_;
};

}  // namespace ui_kit::i18n::internal
