#pragma once
// Times as the user reads them, for Qt values: the core's one clock text.
#include <QDateTime>
#include <QString>
#include <string>

namespace vantero {

// "17.12.2026, 01:50 Uhr": the instant in German time on every machine.
QString formatGermanDateTime(const QDateTime& when);
// The same for a stored ISO instant ("2026-12-17T00:50:12.345Z"); a text
// that is no instant is shown as it is stored.
QString formatGermanDateTime(const std::string& isoInstant);

}  // namespace vantero
