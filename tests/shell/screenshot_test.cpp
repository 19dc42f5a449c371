/*
 * Resizes the real main window, switches its section and grabs it as a picture for each entry of a
 * table. An ordinary run checks the widths alone, since an unset variable gives an empty folder
 * name and nothing is saved.
 */
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

#include "fake_workspace.hpp"
#include "shell/app_root.hpp"
#include "shell/workspace_screen.hpp"

using namespace vantero;
using namespace vantero::testing;

// Draws the main window; with VANTERO_SCREENSHOT_DIR set the pictures are
// kept there for a look by eye.
TEST(Screenshot, MainWindowDrawsWideAndNarrow) {
    ensureTestApplication();
    FakeWorkspace model;
    model.project_["meta"]["customerName"] = "Familie Berger";
    model.status_ = "Projekt lokal gespeichert.";
    AppRoot root(model);
    WorkspaceScreen* screen = root.screen();
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    struct Shot {
        int width;
        int height;
        int section;
        const char* name;
    } shots[] = {{1440, 900, 0, "main-window-wide.png"}, {1440, 900, 7, "main-window-checks.png"},
                 {900, 700, 3, "main-window-narrow.png"}};
    root.show();
    for (const auto& shot : shots) {
        screen->resize(shot.width, shot.height);
        screen->selectWorkspaceSection(shot.section);
        settleEvents();
        const QPixmap picture = screen->grab();
        // resize() stops at a widget's minimum width, so a layout that needs more than 900 fails
        // the narrow shot. The picture counts device pixels, hence equality holds at a scale
        // factor of 1.
        EXPECT_EQ(picture.width(), shot.width);
        if (!dir.isEmpty()) picture.save(QDir(dir).filePath(QString::fromLatin1(shot.name)));
    }
}
