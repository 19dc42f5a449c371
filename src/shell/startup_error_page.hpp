#pragma once
#include <QWidget>

namespace vantero {

// The one page shown when start-up failed: "Vantero konnte nicht gestartet
// werden.\n" followed by the error, centred and selectable.
QWidget* buildStartupErrorPage(const QString& errorText);

}  // namespace vantero
