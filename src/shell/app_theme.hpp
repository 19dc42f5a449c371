#pragma once
// The one light theme of the program: Noto Sans everywhere, one blue
// accent, flat white cards on a light grey window.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace vantero {

struct AppTheme {
    QString fontFamily;     // "Noto Sans" once the asset fonts are loaded
    QFont font;
    QPalette palette;       // light only
    QColor accent;
    QColor windowBackground;
    QColor cardBorder;
    QString styleSheet;
    int toolTipDelayMs = 500;
};

// Pure: the same theme on every call, no state.
AppTheme buildAppTheme();

// Loads NotoSans-Regular/Bold from <assets>/fonts into the font database;
// true when the regular face was found.
bool loadApplicationFonts(const QString& assetsDir);

// Fusion style (so the system's dark mode has no say), palette, font,
// style sheet and tool-tip delay.
void applyAppTheme(QApplication& app, const AppTheme& theme);

}  // namespace vantero
