#pragma once
// The workspace action that prepares the data sheets of the open project:
// the collection on copies of project and catalog, the downloads three at a
// time in background jobs, the new hand-off section stored and saved only
// while the plan and the catalog stayed as they were.
#include <exception>
#include <functional>

#include "catalog/datasheet_download.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kDatasheetsPreparing = "Datenblätter werden bereits vorbereitet.";
inline constexpr const char* kDatasheetsChangedDuringSearch =
    "Planung oder Katalog wurde während der Datenblattsuche geändert. Export erneut starten.";
inline constexpr const char* kDatasheetsChangedAfterSave = "Planung inzwischen geändert. Datenblätter erneut vorbereiten.";

// done gets null once the project holds the new section and is saved, else
// the failure; the preparation flag is cleared before done runs.
void prepareProductDatasheets(WorkspaceController& controller, std::function<void(std::exception_ptr)> done,
                              DatasheetClientFactory clientFactory = createDatasheetHttpClient);

}  // namespace vantero
