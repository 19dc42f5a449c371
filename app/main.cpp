/*
 * Starts the desktop application by building the workspace, then the root window on top of it, and
 * running the event loop; if a std::exception escapes that start, an error page is shown under the
 * same loop instead.
 */
#include <QApplication>
#include <memory>

#include "handover/quotara_link.hpp"
#include "shell/app_root.hpp"
#include "shell/application_setup.hpp"
#include "shell/startup_binding.hpp"
#include "shell/startup_error_page.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/allocator_tuning.hpp"

int main(int argc, char** argv) {
    vantero::keepFreedMemoryForCalculations();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantero"));
    vantero::setUpApplication(app);
    // A start link from Quotara arrives as the first argument; the Quotara
    // panel reads it when it opens.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) vantero::quotaraStartLinks().startAddress = arguments[1].toStdString();

    // Declared after app so that they are destroyed before it, as Qt requires of widgets.
    std::unique_ptr<vantero::WorkspaceModel> workspace;
    std::unique_ptr<vantero::AppRoot> root;
    std::unique_ptr<QWidget> errorPage;
    try {
        workspace = vantero::startShellWorkspace(&app);
        root = std::make_unique<vantero::AppRoot>(*workspace);
        root->showFittedToScreen();
    } catch (const std::exception& error) {
        // root is already set if showFittedToScreen threw; after an earlier failure it is null and
        // the reset does nothing.
        root.reset();
        errorPage.reset(vantero::buildStartupErrorPage(QString::fromUtf8(error.what())));
        errorPage->show();
    }
    const int code = app.exec();
    root.reset();
    return code;
}
