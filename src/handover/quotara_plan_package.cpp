/*
 * Builds the complete plan package as the bytes of one archive. The planning, the material list
 * and the datasheet references come from one call, then each datasheet is read and checked, the
 * customer report is drawn, and all of them are added to the archive. The manifest is made from
 * what the archive lists, so it has to follow the other entries. One instant from the input dates
 * the planning, the report and the archive, and cancellation is checked between the longer steps.
 */
#include "handover/quotara_plan_package.hpp"

#include <sodium.h>
#include <vector>

#include "catalog/datasheet_policy.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/json_fingerprint.hpp"
#include "exports/document_builders.hpp"
#include "exports/export_worker.hpp"
#include "exports/package_zip_writer.hpp"
#include "exports/project_attachments.hpp"
#include "geodata/wms_aerial_image.hpp"
#include "handover/quotara_planning.hpp"
#include "reports/document_time.hpp"
#include "reports/report_context.hpp"
#include "reports/roof_plan_snapshot.hpp"

namespace vantero {
namespace {

Json entryRecord(const PackageManifestEntry& listed) {
    Json entry = Json::object();
    entry["path"] = listed.path;
    entry["size"] = listed.size;
    entry["sha256"] = listed.sha256;
    return entry;
}

// The customer report of the calculated project; with an aerial source the
// roof view is drawn over its image, else as a ground plan.
std::string buildPackageReport(const Json& input, const Json& project, const ExportFonts& fonts) {
    ReportContextOptions options;
    const Json& installer = jsonAt(project, "installer");
    if (installer.is_object()) options.installer = installer;
    const Json& aerialSource = jsonAt(input, "aerialSource");
    if (aerialSource.is_object()) {
        // Without a snapshot no image is fetched, and the report is made without the roofView
        // option.
        if (std::optional<Json> snapshot = buildRoofPlanSnapshot(project)) {
            reportExportProgress("Luftbild laden …");
            options.roofView = fetchWmsAerialImage(*snapshot, aerialSource);
        }
    }
    ReportContext context = initReportContext(jsonAt(input, "result"), fonts.regular, fonts.bold, options);
    return buildCustomerReportPdf(context);
}

}  // namespace

std::string newExportId() {
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) throw std::runtime_error("Zufallsquelle nicht verfügbar.");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // 16 bytes become 32 hex digits, and one more place holds the terminating zero that
    // sodium_bin2hex writes.
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// The ids are read from the finished planning and not from the input, so manifest and planning
// name the same project, variant and revision.
Json planPackageSource(const Json& planning) {
    const Json& identity = jsonAt(planning, "identity");
    Json source = Json::object();
    source["application"] = "Vantero";
    source["projectId"] = jsonAt(identity, "projectId");
    source["variantId"] = jsonAt(identity, "variantId");
    source["revisionId"] = jsonAt(identity, "revisionId");
    source["edition"] = "standard";
    return source;
}

std::string buildQuotaraPlanPackage(const Json& input, const ExportFonts& fonts) {
    const Json& project = jsonAt(input, "project");
    const Json& instant = jsonAt(input, "generatedAt");
    const std::string generatedAt = instant.is_string() ? instant.get<std::string>() : std::string();
    std::int64_t micros = 0;
    // Checks the text and fills micros in one step. The original text goes into the manifest
    // unchanged, while the number serves all calculations with time.
    requireCondition(parseIsoInstant(generatedAt, micros),
                     "Export: Die Eingabe \"generatedAt\" fehlt oder hat eine falsche Form.");
    const Json& projectId = jsonAt(input, "projectId");
    requireCondition(projectId.is_string(), "Export: Die Eingabe \"projectId\" fehlt oder hat eine falsche Form.");
    reportExportProgress("Planung für Quotara zusammenstellen …");
    const Json triple = buildQuotaraPlanning(jsonAt(input, "catalog"), micros, project, projectId.get<std::string>(),
                                             jsonAt(input, "result"), jsonAt(input, "meterKinds"));
    // Every file is read and checked here, never taken from its path unseen.
    std::vector<std::pair<std::string, std::string>> sheets;
    for (const Json& sheet : triple["sheets"]) {
        throwIfExportCancelled();
        const Json& attachment = sheet["attachment"];
        reportExportProgress("Datenblatt prüfen: " + sheet["title"].get<std::string>());
        std::string bytes = readVerifiedAttachment(attachment);
        // The PDF check gets the very bytes that are packed later, together with the checksum
        // recorded for the attachment, so the file is not read a second time in between.
        checkDatasheetPdf(bytes, jsonAt(attachment, "sha256").get<std::string>());
        sheets.emplace_back(sheet["path"].get<std::string>(), std::move(bytes));
    }
    throwIfExportCancelled();
    reportExportProgress("Kundenbericht erstellen …");
    // Must exist before the report is built and stay in scope while it is, so that the document
    // carries the export's instant and not the time of drawing.
    const ScopedDocumentTime dated(micros);
    std::string report = buildPackageReport(input, project, fonts);
    throwIfExportCancelled();

    // The archive takes whole seconds: 1700000000500000 microseconds become 1700000000, and the
    // fraction is dropped.
    PackageZipWriter archive(micros / 1000000);
    archive.addPackageEntry(kPlanPackagePlanning, writeJsonIndented(triple["planning"]), "application/json");
    archive.addPackageEntry(kPlanPackageMaterials, writeJsonIndented(triple["materials"]), "application/json");
    archive.addStoredEntry(kPlanPackageReport, std::move(report), "application/pdf");
    // The bytes are moved, not copied, so after this loop the archive holds the datasheets and the
    // list has only emptied strings left.
    for (auto& [path, bytes] : sheets) archive.addStoredEntry(path, std::move(bytes), "application/pdf");
    sheets.clear();

    Json entries = Json::array();
    // Read after the last listed entry was added; a file added later through the listing calls
    // would be in the archive but not in the manifest.
    for (const PackageManifestEntry& listed : archive.manifest()) entries.push_back(entryRecord(listed));
    Json manifest = Json::object();
    manifest["format"] = "vantero.quotara-plan-package";
    manifest["formatVersion"] = 1;
    manifest["source"] = planPackageSource(triple["planning"]);
    // Drawn anew for each build, so two packages from the same input still have different ids.
    manifest["exportId"] = newExportId();
    manifest["generatedAt"] = generatedAt;
    manifest["entries"] = std::move(entries);
    // The manifest cannot list itself, because its own checksum would then be part of the text it
    // is computed from.
    archive.addUnlistedEntry(kPlanPackageManifest, writeJsonIndented(manifest));

    return archive.writeCheckedBytes("Quotara-Paket schreiben …");
}

}  // namespace vantero
