/*
 * Answers what is fixed for a section index: its label, group heading, icon name and step buttons.
 * The functions keep no state; apart from the labels, which also read the project's installation
 * type, they depend on the index alone. Inserting or moving a section therefore means changing the
 * label list, the icon table, the group cases and the button conditions together.
 */
#include "shell/workspace_sections.hpp"

namespace vantero {

QStringList workspaceSectionLabels(const Json& project) {
    const Json system = jsonAt(project, "system");
    // Only "ground" selects the area planner label; other values read as a roof project.
    const bool ground = textIs(jsonAt(system, "installationType"), "ground");
    return {QStringLiteral("Projekt"),
            ground ? QStringLiteral("Flächenplaner") : QStringLiteral("Dachplaner"),
            QStringLiteral("Verschaltung"),
            QStringLiteral("Anlage & Verbrauch"),
            QStringLiteral("Produkte & Preise"),
            QStringLiteral("Ergebnis"),
            QStringLiteral("Varianten"),
            QStringLiteral("Planungsprüfung"),
            QStringLiteral("Montageunterlagen"),
            QStringLiteral("Bericht"),
            QStringLiteral("Elektrische Planung"),
            QStringLiteral("Analyse & Projektakte")};
}

QString workspaceSectionGroupBefore(int index) {
    switch (index) {
        case 0: return QStringLiteral("Planung");
        case 5: return QStringLiteral("Auswertung");
        case 7: return QStringLiteral("Übergabe");
        default: return {};
    }
}

QString workspaceSectionIconName(int index) {
    static const char* names[kSectionCount] = {"folder",   "roof",    "wiring",       "solar-panel",
                                               "inventory", "insights", "compare",      "checklist",
                                               "construction", "pdf",   "electrical",   "analytics"};
    // Checked before the array access: -1 or 12 gives an empty name.
    if (index < 0 || index >= kSectionCount) return {};
    return QString::fromLatin1(names[index]);
}

bool showsPreviousStep(int index) { return index > 0; }
bool showsNextStep(int index) { return index == 0 || index == 3 || index == 7 || index == 8; }
bool showsReviewStep(int index) { return index == 5; }
bool showsCalculate(int index) { return index >= 3 && index <= 6; }

}  // namespace vantero
