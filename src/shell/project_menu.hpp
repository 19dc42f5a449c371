#pragma once
// The project menu "Projekt & Einstellungen": its entries and the one
// function that carries out an entry by its key.
#include <QString>
#include <utility>
#include <vector>

namespace vantero {

class WorkspaceScreen;

struct ProjectMenuEntry {
    QString key;
    QString label;
};

// In menu order; a divider follows "example".
const std::vector<ProjectMenuEntry>& projectMenuEntries();

// Runs the entry's action through the screen's guarded runner; an unknown
// key does nothing.
void runProjectMenuAction(WorkspaceScreen& screen, const QString& key);

}  // namespace vantero
