#pragma once
// The technical hand-over package: every price-free document of the plan,
// the material list as CSV and JSON, the electrician plan's files, the
// verified project attachments, a README and the manifest, as one ZIP
// archive checked against its manifest after writing. Worker side.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "exports/open_points.hpp"

namespace vantero {

inline constexpr const char* kHandoffPackageFormat = "vantero.handoff-package";
inline constexpr const char* kCheckErrorsFirst = "Fehler in der Planungsprüfung zuerst beheben.";
inline constexpr const char* kReadingAttachments = "Projektunterlagen prüfen und einlesen …";
inline constexpr const char* kWritingPackage = "ZIP-Paket erstellen und prüfen …";

// The last segment after "/" or "\", umlauts spelled out, other signs made
// "-", edges trimmed; "Unterlage" when nothing is left, the last 100
// characters when longer (so the extension stays).
std::string sanitizeAttachmentFileName(std::string_view value);
// By the lower-cased extension of the entry name; "application/octet-stream"
// for any other.
std::string attachmentMimeType(std::string_view entryName);

// Entry names under "Anhaenge/" in package order: "<id prefix>-<name>",
// then "<id prefix>-2-<name>", "-3-" … while the name (in lower case) is taken.
class AttachmentEntryNames {
public:
    std::string next(const Json& attachment);

private:
    std::vector<std::string> used_;
};

struct PlanningFile {
    std::string name;
    std::string bytes;
};
// Empty when the electrician plan is not in the planning scope, else
// "Einpoliger-Schaltplan.pdf", "Elektrische-Vorplanung.pdf",
// "Schaltplan-Verbindungen.json" and "Leitungsliste.csv".
std::vector<PlanningFile> buildElectricalPlanningFiles(const Json& project, const ExportFonts& fonts);

// The open points of the attachments that do not read back unchanged.
std::vector<HandoverOpenPoint> checkHandoverAttachments(const Json& attachments);

// The 12 lines of README.txt, each ended by "\n".
std::string handoverPackageReadme(const Json& materialList);

// The ZIP bytes of the package (inside the export worker).
std::string buildHandoverPackageZip(const Json& materialList, const Json& difference, const Json& points,
                                    const Json& handoff, const Json& project, const Json& catalog, const Json& check,
                                    const ExportFonts& fonts);

}  // namespace vantero
