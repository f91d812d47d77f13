#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include <QImage>
#include <QString>
#include <QUrl>

namespace feature_room {

// Source thumbnails as the views draw them: each picture is kept under a generation number of its own
// until it is released, and served by the "transmit-preview" image provider. A new picture gets a new
// number, so no view keeps drawing a cached old one. Safe from any thread (image providers may run
// off the main thread).
class PreviewImages {
public:
    static constexpr std::string_view kProvider = "transmit-preview";

    // The store the program's views read.
    static PreviewImages& shared();

    // Keeps `image`; returns its generation (never 0).
    std::uint64_t put(QImage image);
    void release(std::uint64_t generation);
    [[nodiscard]] std::optional<QImage> find(std::uint64_t generation) const;
    // The generation of a provider id ("<generation>/…"), or none.
    [[nodiscard]] std::optional<QImage> find(QStringView provider_id) const;
    [[nodiscard]] std::size_t size() const;

    // "image://transmit-preview/<generation>/<source id>"; the id is there for people reading logs.
    static QUrl url_of(std::uint64_t generation, std::string_view source_id);

private:
    mutable std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, QImage> images_;
};

}  // namespace feature_room
