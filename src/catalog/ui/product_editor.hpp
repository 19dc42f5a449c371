#pragma once
// The product editor ("Produkt anlegen", "Produkt prüfen und bearbeiten")
// and the device file import ("PAN / OND importieren") of the catalog screen.
#include <optional>

#include "document/json.hpp"

class QWidget;

namespace vantero {

class WorkspaceController;

// Shows the editor for article, or for a new article without one; stores
// the saved article and reloads the catalog.
void openProductEditor(QWidget* screen, WorkspaceController& controller, const std::optional<Json>& article);

// Reads a PAN or OND file into a new article and opens the editor with it.
void importPanOndFile(QWidget* screen, WorkspaceController& controller);

}  // namespace vantero
