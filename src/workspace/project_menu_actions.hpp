#pragma once
// The actions of the project menu ("Projekt & Einstellungen"), of "Neues
// Projekt" and of Ctrl+N / Ctrl+O. They reach the screen only through
// ProjectMenuScreen, so the program shows Qt dialogs and tests script the
// answers. Every switch of the project stores the open one first, replaces
// it only as its last step and ends on section 0.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class TextFileDialog;
class WorkspaceController;

struct ProjectMenuItem {
    const char* key;
    const char* label;
};

// In menu order; a divider follows "example".
inline constexpr ProjectMenuItem kProjectMenuEntries[] = {
    {"demo", "Produktvorführung starten"},
    {"projects", "Projekte öffnen"},
    {"vorort", "Vantero Vor-Ort"},
    {"crm", "Projekt aus HAVIK-CRM übernehmen"},
    {"import", "Projektdatei importieren"},
    {"transfer", "Projekt mit Anlagen übertragen"},
    {"export", "Projektdatei exportieren"},
    {"example", "Beispielprojekt anlegen"},
    {"settings", "Firmeneinstellungen"},
    {"backup", "Datenbank sichern"},
    {"restore", "Sicherungen & Projektstände"},
    {"programUpdate", "Programmupdate prüfen"},
    {"help", "Information & Hilfe"},
};
inline constexpr const char* kProjectMenuDividerAfter = "example";

inline constexpr const char* kDiscardUnsavedForNewProject =
    "Die aktuellen Eingaben können nicht gespeichert werden. Ungespeicherte Änderungen verwerfen und ein leeres "
    "Projekt anlegen?";
inline constexpr const char* kChosenProjectGone = "Projekt nicht mehr vorhanden.";

// What the actions need of the workspace screen.
class ProjectMenuScreen {
public:
    using Completion = std::function<void(std::exception_ptr error)>;
    virtual ~ProjectMenuScreen() = default;

    // Still shown: actions check this before each dialog and stop quietly.
    virtual bool isShown() const = 0;
    virtual void selectWorkspaceSection(int index) = 0;
    // "Bitte bestätigen" with "Abbrechen" / "Fortfahren".
    virtual bool confirmAction(const std::string& message) = 0;
    // The same where "Fortfahren" throws input away: Enter keeps it.
    virtual bool confirmLoss(const std::string& message) { return confirmAction(message); }
    // The object as indented JSON through the save dialog; false when the
    // user cancelled.
    virtual bool saveJsonWithDialog(const std::string& suggestedName, const Json& object) = 0;
    virtual TextFileDialog& textFileDialog() = 0;
    // The wizard's project document, or nothing when it was left without one.
    virtual std::optional<Json> showNewProjectWizard() = 0;
    // The chosen stored project's id, or nothing.
    virtual std::optional<std::string> showSavedProjectsDialog() = 0;
    // The pages and dialogs other workspaces own (demo, vorort, crm,
    // backup, restore, settings, help, programUpdate), by menu key; done
    // runs when the page is closed or the action is over.
    virtual void openMenuPage(std::string_view key, Completion done) = 0;
};

// The keys whose action opens a page or dialog of another workspace
// (demo, vorort, crm, backup, restore, settings, help, programUpdate).
bool isProjectMenuPage(std::string_view key);
// Opens it through the screen; after the CRM take-over section 0 is selected.
void openProjectMenuPage(const std::shared_ptr<ProjectMenuScreen>& screen, std::string_view key,
                         ProjectMenuScreen::Completion done);

// Runs the entry of the key (also "new", which has no menu entry); done
// runs once with the error, or null when the action ended (cancelled
// included). An unknown key does nothing. The screen may go away while the
// action waits; the action then stops quietly.
void runProjectMenuAction(WorkspaceController& controller, const std::shared_ptr<ProjectMenuScreen>& screen,
                          std::string_view key, ProjectMenuScreen::Completion done);

// The reference data's example project, prices confirmed, as the current
// project under a new id.
void createExampleProject(WorkspaceController& controller);

// "Projekte öffnen": waits for the pending save, asks the dialog and opens
// the chosen stored project under its own id.
void openSavedProject(WorkspaceController& controller, const std::shared_ptr<ProjectMenuScreen>& screen,
                      ProjectMenuScreen::Completion done);

// "Projektdatei importieren" without the section change: true when a
// project was imported, false when the dialog was cancelled.
bool importProjectFile(WorkspaceController& controller, TextFileDialog& dialog);

}  // namespace vantero
