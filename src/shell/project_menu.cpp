/*
 * Carries out the project menu entries of the workspace screen by their key. A key that counts as
 * a menu page goes through openProjectMenuPage, and other keys go to the workspace actions
 * together with the controller. Both reach the user interface through one ShellMenuScreen, which
 * turns their requests into dialogs, snack bars and full-screen pages. It watches the screen
 * through a weak pointer, while the completion callback keeps the ShellMenuScreen object itself
 * alive until the action has finished.
 */
#include "shell/project_menu.hpp"

#include <QFileInfo>
#include <QPointer>

#include "handover/ui/crm_handover_screen.hpp"
#include "shell/company_profile_editor.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/help_dialog.hpp"
#include "shell/new_project_wizard.hpp"
#include "shell/presentation_mode_screen.hpp"
#include "shell/saved_projects_dialog.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_screen.hpp"
#include "site_survey/ui/survey_home_entry.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/ui/backup_screen.hpp"
#include "workspace/ui/program_update_screen.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// The workspace screen as the menu actions see it.
class ShellMenuScreen final : public ProjectMenuScreen {
public:
    explicit ShellMenuScreen(WorkspaceScreen& screen) : screen_(&screen), files_(QPointer<QWidget>(&screen)) {}

    // The weak pointer turns null once the workspace screen is destroyed, so an action that had to
    // wait can ask here before it goes on.
    bool isShown() const override { return !screen_.isNull(); }
    void selectWorkspaceSection(int index) override {
        if (screen_) screen_->selectWorkspaceSection(index);
    }
    bool confirmAction(const std::string& message) override {
        // The namespace prefix is needed: inside this class the plain name finds the member
        // function, which hides the free function.
        return vantero::confirmAction(screen_.data(), QString::fromStdString(message));
    }
    bool confirmLoss(const std::string& message) override {
        return vantero::confirmLoss(screen_.data(), QString::fromStdString(message));
    }
    bool saveJsonWithDialog(const std::string& suggestedName, const Json& object) override {
        return vantero::saveJsonWithDialog(screen_.data(), QString::fromStdString(suggestedName), object);
    }
    TextFileDialog& textFileDialog() override { return files_; }
    std::optional<Json> showNewProjectWizard() override {
        return vantero::showNewProjectWizard(screen_.data(), controller().documents());
    }
    std::optional<std::string> showSavedProjectsDialog() override {
        return vantero::showSavedProjectsDialog(screen_.data(), controller());
    }
    // Opens the page and reports through done. For a pushed page, done runs as soon as the page is
    // on the screen, not when the user closes it.
    void openMenuPage(std::string_view key, Completion done) override {
        std::exception_ptr error;
        try {
            openPage(key);
        } catch (...) {
            // The error is kept and handed over after the try block, so an exception from done
            // itself is not caught here and cannot lead to a second call of done.
            error = std::current_exception();
        }
        done(error);
    }

private:
    // Throws when the screen is gone or its model has no controller. Called from openPage, that
    // error ends in done; the two dialog methods above let it pass to their caller.
    WorkspaceController& controller() {
        WorkspaceController* controller = screen_ ? screen_->model().workspaceController() : nullptr;
        if (controller == nullptr) throw std::logic_error("no workspace controller");
        return *controller;
    }

    // Opens nothing when the screen is gone or the key matches no branch; openMenuPage then
    // reports success.
    void openPage(std::string_view key) {
        if (!screen_) return;
        WorkspaceScreen& screen = *screen_;
        if (key == "help") {
            showHelpDialog(screen);
        } else if (key == "restore") {
            screen.pushFullScreenPage(new BackupScreen(screen.model()), QStringLiteral("Sicherungen & Projektstände"));
        } else if (key == "programUpdate") {
            screen.pushFullScreenPage(new ProgramUpdateScreen(screen.model()), QStringLiteral("Programmupdate prüfen"));
        } else if (key == "backup") {
            const auto file = backupNowAction(screen.model());
            showSnackBar(&screen, backupCreatedText(file));
        } else if (key == "demo") {
            // This local pointer hides the member controller(), which would throw. The demo
            // therefore also opens without a controller and gets a null dispatcher.
            WorkspaceController* controller = screen.model().workspaceController();
            const QPointer<WorkspaceScreen> shown(&screen);
            auto* page = new PresentationModeScreen(
                screen.model().referenceData(),
                [shown] {
                    // The page may call back after the screen is gone, hence the weak pointer.
                    if (shown) shown->popFullScreenPage();
                },
                controller ? controller->dispatcher() : nullptr);
            screen.pushFullScreenPage(page, QStringLiteral("Produktvorführung"));
        } else if (key == "vorort") {
            openSurveyHomeScreen(screen, controller());
        } else if (key == "crm") {
            showCrmHandover(&screen, controller(), false);
        } else if (key == "settings") {
            showCompanyProfileEditor(&screen, screen.model());
        }
    }

    QPointer<WorkspaceScreen> screen_;
    ShellTextFileDialog files_;
};

}  // namespace

const std::vector<ProjectMenuEntry>& projectMenuEntries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<ProjectMenuEntry> entries = [] {
        std::vector<ProjectMenuEntry> list;
        for (const auto& entry : kProjectMenuEntries) {
            list.push_back({QString::fromUtf8(entry.key), QString::fromUtf8(entry.label)});
        }
        return list;
    }();
    return entries;
}

void runProjectMenuAction(WorkspaceScreen& screen, const QString& key) {
    runWorkspaceAction(&screen, [&]() {
        const std::string name = key.toStdString();
        auto menuScreen = std::make_shared<ShellMenuScreen>(screen);
        // The actions hold the screen only weakly; it lives until the action
        // ends, also when that waits for a running save ("Projekte öffnen").
        auto done = [menuScreen, finished = workspaceActionDone(&screen)](std::exception_ptr error) mutable {
            // Finishing comes before the release, so the menu screen still exists while the action
            // is being completed. The reset then drops this callback's share even if the callback
            // itself is kept longer.
            finished(error);
            menuScreen.reset();
        };
        // Menu pages branch off before the controller check; those that need a controller ask for
        // it in openPage.
        if (isProjectMenuPage(name)) return openProjectMenuPage(menuScreen, name, std::move(done));
        WorkspaceController* controller = screen.model().workspaceController();
        if (controller == nullptr) throw std::logic_error("no workspace controller");
        // This is the overload that takes the controller, not a recursive call.
        runProjectMenuAction(*controller, menuScreen, name, std::move(done));
    });
}

}  // namespace vantero
