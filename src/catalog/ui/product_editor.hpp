#pragma once
// The product editor ("Produkt anlegen", "Produkt prüfen und bearbeiten")
// and the device file import ("PAN / OND importieren") of the catalog screen.
// Both run inside the screen's action runner, which shows their failures.
#include <optional>
#include <string>

#include "document/json.hpp"
#include "shell/catalog_draft_adoption.hpp"

class QWidget;

namespace vantero {

class WorkspaceController;

// Shows the editor for article, or for a new article without one; stores
// the saved article and reloads the catalog. runner answers the dialogs in
// tests; empty runs them modally.
void openProductEditor(QWidget* screen, WorkspaceController& controller, const std::optional<Json>& article,
                       const DialogRunner& runner = {});

// Shows the editor for a new own article prefilled with the data of source
// (newOwnArticleFrom), stores it and reloads the catalog. Answers the new
// article's id, nothing when the dialog was cancelled.
std::optional<std::string> openOwnProductEditor(QWidget* screen, WorkspaceController& controller, const Json& source,
                                                const DialogRunner& runner = {});

// Reads a PAN or OND file into a new article and opens the editor with it.
void importPanOndFile(QWidget* screen, WorkspaceController& controller, const DialogRunner& runner = {});

}  // namespace vantero
