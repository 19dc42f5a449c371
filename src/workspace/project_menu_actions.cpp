/*
 * Runs the project menu's entries against the controller and the screen. runProjectMenuAction
 * sends each key down one of three paths: the saved projects dialog, which first waits for a
 * pending save, a page the screen opens, or an action that finishes before the call returns. The
 * actions hold the screen weakly and look it up again after steps during which it may close. Those
 * that switch projects meet in replaceProject, after the open project has been dealt with.
 */
#include "workspace/project_menu_actions.hpp"

#include <stdexcept>

#include "exports/project_attachments.hpp"
#include "workspace/files.hpp"
#include "workspace/project_files.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

using Completion = ProjectMenuScreen::Completion;
using ScreenRef = std::weak_ptr<ProjectMenuScreen>;

// The screen while it is still shown, else null.
std::shared_ptr<ProjectMenuScreen> shownScreen(const ScreenRef& ref) {
    // A weak reference lets an action wait without keeping the screen alive. The returned pointer
    // holds it only as long as the caller keeps that pointer.
    std::shared_ptr<ProjectMenuScreen> screen = ref.lock();
    return screen && screen->isShown() ? screen : nullptr;
}

void selectFirstSection(const ScreenRef& ref) {
    if (auto screen = shownScreen(ref)) screen->selectWorkspaceSection(0);
}

std::filesystem::path companyFolderOf(WorkspaceController& controller) {
    if (!controller.company()) throw std::logic_error("no active company");
    return companyDataFolder(controller.supportFolder(), controller.company()->id);
}

// Opens the document (under id, or a new one) in place of the current
// project. The new project a start opened and nobody changed is not kept
// beside it: it is neither stored first nor left in the list.
void replaceProject(WorkspaceController& controller, const Json& document, const std::optional<std::string>& id) {
    // With untouched project A open, opening B drops A. Opening A itself drops nothing, otherwise
    // the project just opened would be the one removed.
    std::optional<std::string> drop;
    if (controller.currentProjectUntouched() && id != controller.projectId()) drop = controller.projectId();
    controller.replaceCurrentProject(document, id, drop);
}

void newProject(WorkspaceController& controller, const ScreenRef& ref) {
    if (!controller.currentProjectUntouched()) {
        try {
            controller.saveProjectNow();
        } catch (const std::exception&) {
            // A failed save does not end the action: the user may give up the unsaved input.
            // Without a screen nobody can agree to that, so the project stays.
            auto screen = shownScreen(ref);
            if (!screen || !screen->confirmLoss(kDiscardUnsavedForNewProject)) return;
        }
    }
    // Looked up afresh, since the screen may have closed during the save or the question. Leaving
    // the wizard without a document keeps the current project open.
    auto screen = shownScreen(ref);
    if (!screen) return;
    const std::optional<Json> document = screen->showNewProjectWizard();
    if (!document) return;
    replaceProject(controller, *document, std::nullopt);
    selectFirstSection(ref);
}

void exportProject(WorkspaceController& controller, const ScreenRef& ref, bool withAttachments) {
    // A failed save throws here, before any dialog, so nothing is exported that could not be
    // stored.
    controller.saveProjectNow();
    auto screen = shownScreen(ref);
    if (!screen) return;
    if (withAttachments) {
        screen->saveJsonWithDialog(kProjectTransferFileName, buildProjectTransferWithAttachments(controller.project()));
    } else {
        screen->saveJsonWithDialog(kProjectFileName, controller.project());
    }
}

// Runs a synchronous action and reports its outcome once.
void runNow(const Completion& done, const std::function<void()>& action) {
    std::exception_ptr error;
    try {
        action();
    } catch (...) {
        error = std::current_exception();
    }
    // Called outside the try block, so an exception thrown by done itself is not caught and
    // reported through a second call.
    done(error);
}

}  // namespace

// Does not store the open project; the caller must do that first, as the "example" branch of
// runProjectMenuAction does.
void createExampleProject(WorkspaceController& controller) {
    Json example = controller.documents().openProjectDocument(jsonAt(controller.referenceData(), "exampleProject"));
    confirmPriceReview(example);
    replaceProject(controller, example, std::nullopt);
}

bool importProjectFile(WorkspaceController& controller, TextFileDialog& dialog) {
    const std::optional<std::string> text =
        pickTextFile(dialog, projectImportExtensions(), kProjectImportMaxBytes, kProjectImportTypeLabel);
    if (!text) return false;
    const Json imported = readProjectImportFile(*text, controller.documents(), companyFolderOf(controller));
    // The open project is stored only once the file has been read.
    if (!controller.currentProjectUntouched()) controller.saveProjectNow();
    replaceProject(controller, imported, std::nullopt);
    return true;
}

void openSavedProject(WorkspaceController& controller, const std::shared_ptr<ProjectMenuScreen>& screen,
                      Completion done) {
    ScreenRef ref = screen;
    // The controller is captured by reference and must outlive the wait; the screen need not. A
    // failed save ends the action before the dialog appears.
    controller.awaitPendingSave([&controller, ref, done = std::move(done)](std::exception_ptr saveError) {
        if (saveError) return done(saveError);
        runNow(done, [&] {
            auto shown = shownScreen(ref);
            if (!shown) return;
            const std::optional<std::string> id = shown->showSavedProjectsDialog();
            // Gives up the strong reference before the project is replaced, so this action does
            // not keep a closing screen alive; selectFirstSection looks it up again.
            shown.reset();
            if (!id) return;
            // The project may have vanished since the dialog listed it. Loading comes before
            // replacing, so in that case the current project stays open.
            const std::optional<Json> stored = loadStoredProject(controller.store(), *id);
            requireCondition(stored.has_value(), kChosenProjectGone);
            replaceProject(controller, *stored, *id);
            selectFirstSection(ref);
        });
    });
}

bool isProjectMenuPage(std::string_view key) {
    for (const char* page : {"demo", "vorort", "crm", "backup", "restore", "settings", "help", "programUpdate"}) {
        if (key == page) return true;
    }
    return false;
}

void openProjectMenuPage(const std::shared_ptr<ProjectMenuScreen>& screen, std::string_view key, Completion done) {
    ScreenRef ref = screen;
    auto shown = shownScreen(ref);
    // A closed screen counts as a quiet end, so done still runs, with no error.
    if (!shown) return done(nullptr);
    if (key != "crm") return shown->openMenuPage(key, std::move(done));
    // Section 0 is selected only if the page reported no error, and before done runs.
    shown->openMenuPage(key, [ref, done = std::move(done)](std::exception_ptr error) {
        if (!error) selectFirstSection(ref);
        done(error);
    });
}

void runProjectMenuAction(WorkspaceController& controller, const std::shared_ptr<ProjectMenuScreen>& screen,
                          std::string_view key, Completion done) {
    ScreenRef ref = screen;
    // This entry and the pages may finish after this call returns, so they take done with them.
    // Everything below completes inside runNow, where an unknown key matches no branch and done
    // receives null.
    if (key == "projects") return openSavedProject(controller, screen, std::move(done));
    if (isProjectMenuPage(key)) return openProjectMenuPage(screen, key, std::move(done));
    runNow(done, [&] {
        if (key == "new") {
            newProject(controller, ref);
        } else if (key == "example") {
            if (!controller.currentProjectUntouched()) controller.saveProjectNow();
            createExampleProject(controller);
            selectFirstSection(ref);
        } else if (key == "import") {
            auto shown = shownScreen(ref);
            if (shown && importProjectFile(controller, shown->textFileDialog())) selectFirstSection(ref);
        } else if (key == "export" || key == "transfer") {
            exportProject(controller, ref, key == "transfer");
        }
    });
}

}  // namespace vantero
