/*
 * Formats instants as German clock text through germanDateTimeText(); Qt times go in as
 * microseconds since the epoch, invalid ones give an empty string.
 */
#include "shell/german_time.hpp"

#include "document/figure_text.hpp"

namespace vantero {

QString formatGermanDateTime(const QDateTime& when) {
    if (!when.isValid()) return QString();
    return QString::fromStdString(germanDateTimeText(std::int64_t{when.toMSecsSinceEpoch()} * 1000));
}

QString formatGermanDateTime(const std::string& isoInstant) {
    return QString::fromStdString(germanDateTimeText(isoInstant));
}

}  // namespace vantero
