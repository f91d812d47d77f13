#include "ui_kit/initials.h"

#include <QList>

#include "base/white_space.h"

namespace ui_kit::initials {
namespace {

QString from_code_points(const QList<uint>& points) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

}  // namespace

QString letters(QStringView name) {
    const QList<uint> points = name.toUcs4();
    QList<uint> picked;
    // The first character of each word, up to two words.
    bool in_word = false;
    for (uint c : points) {
        const bool space = base::is_white_space(c);
        if (!space && !in_word) picked.push_back(c);
        in_word = !space;
        if (picked.size() == 2) break;
    }
    if (picked.size() < 2) {
        // One word (or none): its first two characters, after trimming white space.
        picked.clear();
        qsizetype begin = 0;
        while (begin < points.size() && base::is_white_space(points[begin])) ++begin;
        qsizetype end = points.size();
        while (end > begin && base::is_white_space(points[end - 1])) --end;
        for (qsizetype i = begin; i < end && picked.size() < 2; ++i) picked.push_back(points[i]);
    }
    return from_code_points(picked).toUpper();
}

std::uint32_t avatar_pair(QStringView name) {
    std::uint32_t h = 0;
    for (uint c : name.toUcs4()) h = (h * 31 + c) % 9973;
    return h % 4;
}

}  // namespace ui_kit::initials
