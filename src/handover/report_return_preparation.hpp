#pragma once
// Preparing the report return for the active quote: a fresh calculation,
// the electrical re-check, the customer report built in the export runner
// from a frozen copy (over the export's aerial image when it had one), and
// the envelope kept only while the planning and the store's data stayed as
// they were.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "document/json.hpp"
#include "workspace/workspace_calculation.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kReportCalculationRunning = "Berechnung läuft noch.";
inline constexpr const char* kReportQuoteNotCurrent =
    "Angebotskosten, laufende Kosten und technische Planung zuerst vollständig prüfen.";
inline constexpr const char* kReportNotCalculated = "Wirtschaftlichkeit konnte nicht berechnet werden.";
inline constexpr const char* kReportChangedWhileBuilding = "Planung oder Briefkopf geändert. Bericht erneut erstellen.";

struct PreparedReportReturn {
    Json envelope;
    std::int64_t editRevision = 0;
    // The controller's data revision (companyRevision).
    std::int64_t dataRevision = 0;
};

struct ReportReturnOptions {
    CalculationTask calculation = standardCalculationTask();
    // Blocking, on a worker: the snapshot over the source's aerial image.
    std::function<Json(const Json& snapshot, const Json& mapSource)> aerialImage;
};

using ReportReturnDone = std::function<void(std::optional<PreparedReportReturn>, std::exception_ptr)>;

// Main thread; done runs exactly once (at once for a refusal before
// anything started, else on the dispatcher's thread).
void prepareReportReturn(WorkspaceController& controller, ReportReturnDone done, ReportReturnOptions options = {});

// True while the prepared return belongs to the controller's edit and data
// revisions.
bool isReportReturnCurrent(const WorkspaceController& controller, const std::optional<PreparedReportReturn>& prepared);

}  // namespace vantero
