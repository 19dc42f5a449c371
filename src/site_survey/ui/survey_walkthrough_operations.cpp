#include "site_survey/ui/survey_walkthrough_operations.hpp"

#include <QFileInfo>
#include <QSaveFile>

#include "document/pending.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "site_survey/survey_errors.hpp"
#include "site_survey/survey_pdf.hpp"

namespace vantero {

bool saveSurveyFileWithDialog(QWidget* screen, const std::string& suggestedName, const std::string& bytes,
                              const std::string& /*mime*/) {
    const auto path = fileDialogs().saveFile(screen, QString::fromStdString(suggestedName));
    if (!path) return false;
    // QSaveFile writes beside the target and renames on commit, so a failed
    // write never leaves a half file under the chosen name.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw SurveyStateError("Die Datei lässt sich nicht schreiben.");
    }
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size()) || !file.commit()) {
        throw SurveyStateError("Die Datei lässt sich nicht schreiben.");
    }
    showSnackBar(screen, QStringLiteral("Gespeichert: ") + QFileInfo(*path).fileName());
    return true;
}

void adoptSurveyIntoProject(QWidget*, const Json&, const SurveyFiles&, SurveyDone) {
    VANTERO_PENDING("adoptSurveyIntoProject");
}

SurveyWalkthroughOperations defaultSurveyWalkthroughOperations() {
    SurveyWalkthroughOperations operations;
    operations.saveFile = saveSurveyFileWithDialog;
    operations.buildPdf = [](SurveySession& session,
                             std::function<void(std::string, std::exception_ptr)> done) {
        buildSurveyPdf(session, std::move(done));  // the build ends by itself; no handle kept
    };
    operations.adopt = adoptSurveyIntoProject;
    return operations;
}

}  // namespace vantero
