/*
 * Takes a survey over into the open project in four steps: a background job checks the original
 * files, a dialog on the main thread asks what to import, a second job prepares the new project,
 * and the main thread swaps it in and saves. A shared Adoption travels through all callbacks and
 * keeps the data alive between them. The project's revision and id are noted before the dialog and
 * compared after it and again before the swap. Success, cancelling and failure all end in
 * finish().
 */
#include "site_survey/ui/survey_adoption.hpp"

#include <QPointer>
#include <QProgressDialog>

#include "shell/feedback.hpp"
#include "site_survey/survey_import.hpp"
#include "site_survey/survey_originals.hpp"
#include "site_survey/survey_transfer.hpp"
#include "site_survey/ui/survey_import_review_dialog.hpp"
#include "workspace/background_job.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// One adoption from the check to the replacement.
struct Adoption {
    // May become null while a job or the dialog runs; it is checked before its window is used.
    QPointer<QWidget> screen;
    // Not owned and not guarded, so the controller has to outlive the adoption.
    WorkspaceController* controller = nullptr;
    Json survey;
    // Const and shared, so both jobs can read the files off the main thread without another copy.
    std::shared_ptr<const SurveyFiles> files;
    SurveyDone done;
    std::function<SurveyTemplate()> loadTemplate;
    // Together with projectId this marks the project the user reviewed; both are set at the start
    // of review().
    std::int64_t editRevision = 0;
    std::string projectId;
    BackgroundJob job;
    QPointer<QProgressDialog> progress;

    // Moves done out before calling it, so a second call reports nothing and a callback that leads
    // back here finds it already empty.
    void finish(std::exception_ptr error) {
        if (progress) progress->deleteLater();
        SurveyDone callback = std::move(done);
        done = nullptr;
        if (callback) callback(std::move(error));
    }
    void requireUnchanged() const {
        // Both values are needed, since another project could carry the same revision number. If
        // 12 was noted and the controller now reports 13, the adoption fails with
        // kSurveyTargetChanged.
        requireCondition(controller->editRevision() == editRevision && controller->projectId() == projectId,
                         kSurveyTargetChanged);
    }
};

using Shared = std::shared_ptr<Adoption>;

// The prepared project is based on the state at review time, so swapping it in after an edit would
// lose that edit; hence the check directly before. If saving throws, the snack bar is skipped and
// the error reported, although the swap has already happened.
void replaceProject(const Shared& adoption, Json project) {
    adoption->requireUnchanged();
    WorkspaceController& controller = *adoption->controller;
    controller.replaceCurrentProject(project, controller.projectId());
    controller.saveProjectNow();
    showSnackBar(adoption->screen.data(), QString::fromUtf8(kSurveyAdopted), kSurveyImportSnackBarMs);
}

void storeAndImport(const Shared& adoption, std::vector<std::string> selection, SurveyTemplate surveyTemplate) {
    WorkspaceController& controller = *adoption->controller;
    // Everything needed from the controller is gathered here on the main thread; the task works
    // only with input and documents.
    SurveyAdoptionInput input{controller.project(), adoption->survey, adoption->files, std::move(selection),
                              companyDataFolder(controller.supportFolder(), controller.company()->id),
                              std::move(surveyTemplate)};
    auto documents = std::make_shared<const ProjectDocumentService>(controller.sharedReferenceData(),
                                                                    controller.currentCompanyProfile());
    if (adoption->screen) {
        auto* dialog = new QProgressDialog(adoption->screen->window());
        dialog->setObjectName(QStringLiteral("surveyAdoptionProgress"));
        dialog->setWindowTitle(QStringLiteral("Besichtigung übernehmen"));
        dialog->setLabelText(QStringLiteral("Originaldateien werden geprüft …"));
        // Removes the cancel button; the task does not look at its cancellation token either.
        dialog->setCancelButton(nullptr);
        dialog->setRange(0, static_cast<int>(adoption->files->size()));
        dialog->setMinimumDuration(0);
        // Without auto close and auto reset the dialog stays up at its maximum while the project
        // is replaced and saved, until finish() removes it.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setValue(0);
        adoption->progress = dialog;
    }
    JobTask task = [input = std::move(input), documents](const Json&, const JobProgress& progress,
                                                         const CancellationToken&) {
        return std::any(prepareSurveyAdoption(input, *documents, [&](std::size_t done, std::size_t total) {
            progress(Json::object({{"done", done}, {"total", total}}));
        }));
    };
    runBackgroundJob(
        adoption->job, controller.dispatcher(), std::move(task), Json::object(),
        [adoption](const Json& value) {
            // The dialog belongs to the screen's window and may have been destroyed with it; the
            // job carries on without a display.
            if (!adoption->progress) return;
            const Json& done = jsonAt(value, "done");
            const Json& total = jsonAt(value, "total");
            if (!done.is_number() || !total.is_number()) return;
            adoption->progress->setLabelText(QStringLiteral("Originaldateien werden ins Projekt übernommen: %1 von %2")
                                                 .arg(done.get<int>())
                                                 .arg(total.get<int>()));
            adoption->progress->setValue(done.get<int>());
        },
        [adoption](std::any result) {
            try {
                replaceProject(adoption, std::any_cast<Json>(std::move(result)));
            } catch (...) {
                return adoption->finish(std::current_exception());
            }
            // Outside the try block, so an exception thrown by done itself is not taken for a
            // failed replacement.
            adoption->finish(nullptr);
        },
        [adoption](std::exception_ptr error) { adoption->finish(std::move(error)); });
}

void review(const Shared& adoption) {
    if (!adoption->screen) return adoption->finish(nullptr);
    WorkspaceController& controller = *adoption->controller;
    adoption->editRevision = controller.editRevision();
    adoption->projectId = controller.projectId();
    const SurveyTemplate surveyTemplate = adoption->loadTemplate ? adoption->loadTemplate() : loadSurveyTemplate();
    std::vector<std::string> selection;
    {
        SurveyImportReviewDialog dialog(controller.project(), adoption->survey, surveyTemplate,
                                        adoption->screen->window());
        // exec() runs its own event loop, so the screen can disappear and the project can change
        // meanwhile; both are checked afterwards. Cancelling counts as a normal end, not as an
        // error.
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        if (!confirmed || !adoption->screen) return adoption->finish(nullptr);
        selection = dialog.selection();
    }
    // Stops before the second job is started for nothing. replaceProject checks again, because the
    // main thread is free for edits while that job runs.
    adoption->requireUnchanged();
    storeAndImport(adoption, std::move(selection), surveyTemplate);
}

}  // namespace

// Returns once the check has been started; survey and files are copied, so the caller need not
// keep them. done reports the outcome later.
void adoptSurveyIntoProject(QWidget* screen, WorkspaceController& controller, const Json& survey,
                            const SurveyFiles& files, SurveyDone done, std::function<SurveyTemplate()> loadTemplate) {
    auto adoption = std::make_shared<Adoption>();
    adoption->screen = screen;
    adoption->controller = &controller;
    adoption->survey = survey;
    adoption->files = std::make_shared<const SurveyFiles>(files);
    adoption->done = std::move(done);
    adoption->loadTemplate = std::move(loadTemplate);
    // Every original is hashed off the main thread before the review.
    JobTask check = [survey, files = adoption->files](const Json&, const JobProgress&, const CancellationToken&) {
        // A failed check shows as an exception, which goes to the error callback; the value
        // returned below is ignored.
        requireSurveyOriginals(survey, *files);
        return std::any(true);
    };
    runBackgroundJob(
        adoption->job, controller.dispatcher(), std::move(check), Json::object(), {},
        [adoption](std::any) {
            // A fresh handle for the next job; this one is closed.
            adoption->job = BackgroundJob();
            try {
                review(adoption);
            } catch (...) {
                adoption->finish(std::current_exception());
            }
        },
        [adoption](std::exception_ptr error) { adoption->finish(std::move(error)); });
}

}  // namespace vantero
