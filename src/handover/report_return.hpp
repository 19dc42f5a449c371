#pragma once
// The report return to Quotara: the calculation fingerprint that ties a
// customer report to the priced planning, the envelope of kind
// "vantero.quotara-report" built from the active quote and the report PDF,
// and the record of each delivery in quoteRoundtrip.deliveries.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kReportPlanningChanged =
    "Der Bericht wurde übergeben, die lokale Planung aber inzwischen geändert. Der übergebene Bericht gehört zum "
    "vorherigen Stand.";
inline constexpr const char* kReportReceiptMismatch =
    "Die Übernahmebestätigung passt nicht zum gesendeten Bericht. Status in Quotara prüfen.";
inline constexpr const char* kReportExportRecordMissing =
    "Der Quotara-Export zu diesem Angebot ist im Projekt nicht mehr verzeichnet. Planung erneut für Quotara "
    "exportieren.";
inline constexpr std::size_t kDeliveriesKept = 30;

// SHA-256 of the stable JSON of the project without quoteRoundtrip,
// revisionInfo, installer, browserSettings and browserCatalog.
std::string computeCalculationFingerprint(const Json& project);

// The envelope for the active quote of project (the copy the report was
// built from), checked as a report return before it is returned.
// createdAt: a UTC instant.
Json buildReportReturnEnvelope(const Json& project, const std::string& pdfBytes, const std::string& createdAt);

// Checks the envelope against the project (and the receipt against the
// envelope) and records the delivery in place: "direct" with a receipt,
// "file" without; one per report and way, the newest 30 kept.
void recordReportDelivery(Json& project, const Json& envelope, const Json* receipt = nullptr);

// "Vantero-Wirtschaftlichkeit-<number>-<variant>-<date>.vtreport.json".
std::string reportReturnFileName(const Json& project);

}  // namespace vantero
