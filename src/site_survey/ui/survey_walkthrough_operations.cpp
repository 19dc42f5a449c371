/*
 * Supplies the callbacks for saving a file, building the PDF and adopting a survey, from which the
 * walkthrough screen takes those its opener left empty. Write errors and a failed workspace lookup
 * leave as exceptions, while a cancelled save dialog is a plain false.
 */
#include "site_survey/ui/survey_walkthrough_operations.hpp"

#include <QFileInfo>
#include <QSaveFile>

#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_screen.hpp"
#include "site_survey/survey_errors.hpp"
#include "site_survey/survey_pdf.hpp"
#include "site_survey/ui/survey_adoption.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

bool saveSurveyFileWithDialog(QWidget* screen, const std::string& suggestedName, const std::string& bytes,
                              const std::string& mime) {
    const auto path =
        fileDialogs().saveFile(screen, QString::fromStdString(suggestedName), QString::fromStdString(mime));
    if (!path) return false;
    // QSaveFile writes beside the target and renames on commit, so a failed
    // write never leaves a half file under the chosen name.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw SurveyStateError("Die Datei lässt sich nicht schreiben.");
    }
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // A short write skips commit(); the QSaveFile destructor then discards the temporary file and
    // an existing target keeps its old content.
    if (written != static_cast<qint64>(bytes.size()) || !file.commit()) {
        throw SurveyStateError("Die Datei lässt sich nicht schreiben.");
    }
    showSnackBar(screen, QStringLiteral("Gespeichert: ") + QFileInfo(*path).fileName());
    return true;
}

void adoptSurveyIntoWorkspace(QWidget* screen, const Json& survey, const SurveyFiles& files, SurveyDone done) {
    // window() is the top-level widget around the screen. A null screen, or a window of another
    // type, gives null here and ends in the throw below, before done was called or moved.
    auto* workspace = screen ? qobject_cast<WorkspaceScreen*>(screen->window()) : nullptr;
    WorkspaceController* controller = workspace ? workspace->model().workspaceController() : nullptr;
    if (controller == nullptr) throw std::logic_error("no workspace controller");
    adoptSurveyIntoProject(screen, *controller, survey, files, std::move(done));
}

SurveyWalkthroughOperations defaultSurveyWalkthroughOperations() {
    SurveyWalkthroughOperations operations;
    operations.saveFile = saveSurveyFileWithDialog;
    operations.buildPdf = [](SurveySession& session,
                             std::function<void(std::string, std::exception_ptr)> done) {
        // The result, bytes or error, arrives through done.
        buildSurveyPdf(session, std::move(done));  // the build ends by itself; no handle kept
    };
    operations.adopt = adoptSurveyIntoWorkspace;
    return operations;
}

}  // namespace vantero
