#pragma once
// Planner dialog tests offscreen: the application, the real fonts and theme
// when screenshots are wanted, and the screenshot itself.
#include <QApplication>
#include <QDir>
#include <QWidget>

#include "shell/app_theme.hpp"
#include "shell/map/map_fixture.hpp"
#include "workspace/reference_data.hpp"

namespace vantero::test {

// With VANTERO_SCREENSHOT_DIR set, dialogs are drawn as in the program.
inline void prepareDialogTestApplication() {
    testing::ensureMapTestApplication();
    if (!qEnvironmentVariable("VANTERO_SCREENSHOT_DIR").isEmpty()) {
        loadApplicationFonts(QString::fromStdString(assetsDirectory()));
        applyAppTheme(*qApp, buildAppTheme());
    }
}

inline void keepScreenshot(QWidget& widget, const char* name) {
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    widget.grab().save(QDir(dir).filePath(QString::fromUtf8(name)));
}

}  // namespace vantero::test
