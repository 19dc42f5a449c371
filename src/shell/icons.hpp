#pragma once
// The program's icons: the Breeze icon set, copied at build time into
// <assets>/icons under the name of each icon's meaning, plus the few
// symbols the shell draws itself.
#include <QColor>
#include <QIcon>
#include <QPixmap>

class QWidget;

namespace vantero {

enum class AppIcon {
    SectionProject,
    SectionRoof,
    SectionWiring,
    SectionSystem,
    SectionProducts,
    SectionResult,
    SectionVariants,
    SectionCheck,
    SectionMounting,
    SectionReport,
    SectionElectrical,
    SectionAnalysis,
    Settings,
    NewProject,
    Menu,
    Previous,
    Next,
    Calculate,
    Save,
    Restore,
    Refresh,
    Add,
    Remove,
    Edit,
    Search,
    Location,
    Import,
    CloudDownload,
    CloudUpload,
    Confirmed,
    OpenStep,
    Error,
    Warning,
    Information,
    KindHouse,
    KindBuilding,
    KindGround,
    KindBalcony,
};

// The file name of an icon under <assets>/icons.
QString appIconFileName(AppIcon icon);
// The icon drawn in its own dark grey, or in colour (white on a main button).
QIcon appIcon(AppIcon icon, const QColor& colour = QColor());
QPixmap appIconPixmap(AppIcon icon, int size, const QColor& colour = QColor());

QPixmap paintSunIcon(int size, const QColor& colour);
QPixmap paintLockIcon(int size, const QColor& colour);
// The icon of a workspace section (0 … 11).
QIcon workspaceSectionIcon(int index);

}  // namespace vantero
