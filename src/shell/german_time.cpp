#include "shell/german_time.hpp"

#include "document/clock.hpp"

namespace vantero {

QString formatGermanDateTime(const QDateTime& when) {
    if (!when.isValid()) return QString();
    return when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString formatGermanDateTime(const std::string& isoInstant) {
    std::int64_t micros = 0;
    if (!parseIsoInstant(isoInstant, micros)) return QString::fromStdString(isoInstant);
    const qint64 ms = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return formatGermanDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

}  // namespace vantero
