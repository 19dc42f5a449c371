/*
 * Builds the survey module's start page, connects it to the workspace and pushes it over the
 * planning screen. Everything the page needs from outside travels in one inputs struct: the store
 * key, the support folder, the dispatcher and the callbacks for saving, adopting, the project
 * panel and closing.
 */
#include "site_survey/ui/survey_home_entry.hpp"

#include <QFrame>
#include <QPointer>

#include "shell/workspace_screen.hpp"
#include "site_survey/ui/project_surveys_panel.hpp"
#include "site_survey/ui/site_survey_screen.hpp"
#include "site_survey/ui/survey_adoption.hpp"
#include "site_survey/ui/survey_walkthrough_operations.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

void openSurveyHomeScreen(WorkspaceScreen& screen, WorkspaceController& controller, std::function<void()> closed) {
    if (!controller.company()) throw std::logic_error("no active company");
    SiteSurveyScreenInputs inputs;
    inputs.storeKey = surveyStoreKey(controller.company()->id);
    inputs.supportFolder = controller.supportFolder();
    inputs.dispatcher = controller.dispatcher();
    inputs.saveFile = saveSurveyFileWithDialog;
    // The callbacks keep this plain pointer, so the controller must outlive the page.
    WorkspaceController* held = &controller;
    inputs.adopt = [held](QWidget* page, const Json& survey, const SurveyFiles& files, SurveyDone done) {
        adoptSurveyIntoProject(page, *held, survey, files, std::move(done));
    };
    inputs.projectPanel = [held](SiteSurveyScreen& home) -> QWidget* { return new ProjectSurveysPanel(*held, home); };
    // A close request that arrives after the workspace screen is gone finds a null pointer and
    // does nothing.
    const QPointer<WorkspaceScreen> shown(&screen);
    inputs.closeRequested = [shown] {
        if (shown) shown->popFullScreenPage();
    };
    auto* page = new SiteSurveyScreen(std::move(inputs));
    if (closed) QObject::connect(page, &QObject::destroyed, [closed] { closed(); });
    screen.pushFullScreenPage(page, QStringLiteral("Vantero Vor-Ort"));
    // The module brings its own title bars (the home page's, then each
    // walkthrough's, whose back request may be refused).
    if (QWidget* container = page->parentWidget()) {
        // Only direct children of the container are searched, so a bar of the same name inside the
        // page stays visible.
        if (auto* bar = container->findChild<QFrame*>(QStringLiteral("topBar"), Qt::FindDirectChildrenOnly)) {
            bar->hide();
        }
    }
}

}  // namespace vantero
