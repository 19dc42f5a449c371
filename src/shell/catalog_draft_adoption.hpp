#pragma once
// Which costs count while a project holds a product draft ("Welche
// Produktkosten verwenden?"), and the confirmation of an all-in-one
// device's storage values ("Integrierten Speicher übernehmen"). Both check
// that the project was not edited or switched while their dialog was open.
#include <QPointer>
#include <functional>
#include <optional>

#include "document/json.hpp"

class QDialog;
class QWidget;

namespace vantero {

class WorkspaceModel;

inline constexpr const char* kProjectChangedChooseAgain = "Projekt inzwischen geändert. Kostenstand erneut wählen.";

// Runs a modal dialog and gives its result code; tests answer in place of a
// user. Empty: the dialog's own exec().
using DialogRunner = std::function<int(QDialog&)>;
int runModalDialog(QDialog& dialog, const DialogRunner& runner);

// Before the project's costs are used: true to go on (no draft, "keep",
// or the draft adopted), false when the user went back or context closed.
// A failed check throws its German sentence.
bool adoptCatalogDraftCosts(QWidget* context, WorkspaceModel& model, const DialogRunner& runner = {});

// The project unchanged without an all-in-one device among positions, a
// copy with the confirmed storage values, or nothing when cancelled (or
// context closed). The all-in-one rules are checked before the dialog.
std::optional<Json> confirmIntegratedStorage(QWidget* context, const Json& project, const Json& positions,
                                             const DialogRunner& runner = {});

}  // namespace vantero
