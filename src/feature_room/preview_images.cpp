/*
 * Stores thumbnails in a map keyed by an increasing number, with one mutex around each access to
 * it. put() hands out the number, url_of() writes it into an image URL, and find() takes it back
 * out of the id the image provider receives.
 */
#include "feature_room/preview_images.h"

namespace feature_room {

PreviewImages& PreviewImages::shared() {
    static PreviewImages images;
    return images;
}

std::uint64_t PreviewImages::put(QImage image) {
    std::lock_guard lock(mutex_);
    const std::uint64_t generation = next_++;
    images_.emplace(generation, std::move(image));
    return generation;
}

void PreviewImages::release(std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    images_.erase(generation);
}

std::optional<QImage> PreviewImages::find(std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    const auto it = images_.find(generation);
    if (it == images_.end()) return std::nullopt;
    // The copy shares its pixels with the stored image and stays valid after a release().
    return it->second;
}

std::optional<QImage> PreviewImages::find(QStringView provider_id) const {
    const qsizetype slash = provider_id.indexOf(QLatin1Char('/'));
    bool ok = false;
    // "12/abc" gives 12, as does a bare "12"; an empty or non-numeric start gives no picture.
    const std::uint64_t generation = (slash < 0 ? provider_id : provider_id.first(slash)).toULongLong(&ok);
    if (!ok) return std::nullopt;
    // No lock is held here, because the call takes the mutex itself and it is not recursive.
    return find(generation);
}

std::size_t PreviewImages::size() const {
    std::lock_guard lock(mutex_);
    return images_.size();
}

QUrl PreviewImages::url_of(std::uint64_t generation, std::string_view source_id) {
    // Encoding turns "a/b" into "a%2Fb", so the id stays one path segment. It is filled in last
    // below, so its "%2" cannot be mistaken for a placeholder.
    const QByteArray id = QUrl::toPercentEncoding(
        QString::fromUtf8(source_id.data(), static_cast<qsizetype>(source_id.size())));
    return QUrl(QStringLiteral("image://%1/%2/%3")
                    .arg(QLatin1String(kProvider.data(), static_cast<qsizetype>(kProvider.size())))
                    .arg(generation)
                    .arg(QString::fromLatin1(id)));
}

}  // namespace feature_room
