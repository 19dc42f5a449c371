#include "shell/project_menu.hpp"

#include "document/pending.hpp"
#include "shell/feedback.hpp"
#include "shell/help_dialog.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/ui/backup_screen.hpp"
#include "workspace/ui/program_update_screen.hpp"

namespace vantero {

const std::vector<ProjectMenuEntry>& projectMenuEntries() {
    static const std::vector<ProjectMenuEntry> entries = {
        {QStringLiteral("demo"), QStringLiteral("Produktvorführung starten")},
        {QStringLiteral("projects"), QStringLiteral("Projekte öffnen")},
        {QStringLiteral("vorort"), QStringLiteral("Vantero Vor-Ort")},
        {QStringLiteral("crm"), QStringLiteral("Projekt aus HAVIK-CRM übernehmen")},
        {QStringLiteral("import"), QStringLiteral("Projektdatei importieren")},
        {QStringLiteral("transfer"), QStringLiteral("Projekt mit Anlagen übertragen")},
        {QStringLiteral("export"), QStringLiteral("Projektdatei exportieren")},
        {QStringLiteral("example"), QStringLiteral("Beispielprojekt anlegen")},
        {QStringLiteral("settings"), QStringLiteral("Firmeneinstellungen")},
        {QStringLiteral("backup"), QStringLiteral("Datenbank sichern")},
        {QStringLiteral("restore"), QStringLiteral("Sicherungen & Projektstände")},
        {QStringLiteral("programUpdate"), QStringLiteral("Programmupdate prüfen")},
        {QStringLiteral("help"), QStringLiteral("Information & Hilfe")},
    };
    return entries;
}

void runProjectMenuAction(WorkspaceScreen& screen, const QString& key) {
    runWorkspaceAction(&screen, [&]() {
        if (key == QLatin1String("help")) {
            showHelpDialog(screen);
        } else if (key == QLatin1String("restore")) {
            screen.pushFullScreenPage(new BackupScreen(screen.model()), QStringLiteral("Sicherungen & Projektstände"));
        } else if (key == QLatin1String("programUpdate")) {
            screen.pushFullScreenPage(new ProgramUpdateScreen(screen.model()), QStringLiteral("Programmupdate prüfen"));
        } else if (key == QLatin1String("backup")) {
            const auto file = backupNowAction(screen.model());
            showSnackBar(&screen, QStringLiteral("Sicherung erstellt: ") + QString::fromStdString(file.string()));
        } else if (key == QLatin1String("new") || key == QLatin1String("demo") || key == QLatin1String("projects") ||
                   key == QLatin1String("vorort") || key == QLatin1String("crm") || key == QLatin1String("import") ||
                   key == QLatin1String("transfer") || key == QLatin1String("export") ||
                   key == QLatin1String("example") || key == QLatin1String("settings")) {
            // The project switching, import/export and company settings
            // actions come with the project menu's own work.
            VANTERO_PENDING("runProjectMenuAction(" + key.toStdString() + ")");
        }
    });
}

}  // namespace vantero
