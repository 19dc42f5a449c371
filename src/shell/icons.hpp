#pragma once
// The few symbols the shell draws itself; the rest are the style's own.
#include <QIcon>
#include <QPixmap>

class QWidget;

namespace vantero {

QPixmap paintSunIcon(int size, const QColor& colour);
// The icon of a workspace section (folder, roof, wiring …).
QPixmap paintLockIcon(int size, const QColor& colour);
QIcon workspaceSectionIcon(const QWidget* widget, int index);

}  // namespace vantero
