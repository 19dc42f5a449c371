/*
 * Assembles the planning package as a ZIP archive and returns its checked bytes. The members go in
 * first, from the reports to the data sheets, and the archive keeps a manifest entry for each
 * listed one. The manifest file is derived from those entries, so it has to be built after the
 * last listed member and before the write. Cancellation is checked between steps and leaves the
 * build by an exception.
 */
#include "exports/planning_package.hpp"

#include "document/clock.hpp"
#include "exports/export_runner.hpp"
#include "exports/export_worker.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_package.hpp"
#include "exports/package_zip_writer.hpp"
#include "exports/project_attachments.hpp"
#include "reports/document_time.hpp"
#include "reports/report_context.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The ending is compared with case, and whatever is neither .json nor .csv counts as a PDF:
// "liste.csv" gives text/csv, "liste.CSV" gives application/pdf.
std::string mimeOfPlanningFile(const std::string& name) {
    if (name.ends_with(".json")) return "application/json";
    if (name.ends_with(".csv")) return "text/csv";
    return "application/pdf";
}

std::string reportPdf(const Json& result, const Json& project, bool compact, const ExportFonts& fonts) {
    ReportContextOptions options;
    options.compact = compact;
    // Anything but an object leaves the installer option at its default.
    const Json& installer = jsonAt(project, "installer");
    if (installer.is_object()) options.installer = installer;
    ReportContext context = initReportContext(result, fonts.regular, fonts.bold, std::move(options));
    return exportBuilders().report(context);
}

}  // namespace

std::string buildPlanningPackageZip(const Json& project, const Json& result, const Json& catalog, const Json* check,
                                    const ExportFonts& fonts) {
    // Read once, so that entries, documents and manifest cannot differ by the time the build
    // takes. The ZIP writer wants whole seconds: 5,999,999 microseconds become 5.
    const std::int64_t now = activeClock().nowMicros();
    PackageZipWriter archive(now / 1000000);
    // The documents carry the package's time, as its entries and manifest do.
    const ScopedDocumentTime dated(now);
    const ExportBuilders& b = exportBuilders();

    archive.addPackageEntry("Berichte/Vantero-Kundenbericht-ausfuehrlich.pdf", reportPdf(result, project, false, fonts),
                            "application/pdf");
    throwIfExportCancelled();
    archive.addPackageEntry("Berichte/Vantero-Kurzbericht.pdf", reportPdf(result, project, true, fonts),
                            "application/pdf");
    throwIfExportCancelled();
    if (check) {
        archive.addPackageEntry("Montage/Vantero-Installationsbericht.pdf",
                                b.montage(project, catalog, *check, true, fonts), "application/pdf");
        throwIfExportCancelled();
        if (project.contains("roof") && !project["roof"].is_null()) {
            archive.addPackageEntry("Montage/Vantero-Montageunterlagen.pdf",
                                    b.montage(project, catalog, *check, false, fonts), "application/pdf");
            throwIfExportCancelled();
        }
    }
    // Only the bytes are moved out; the name stays valid for the MIME lookup in the same call,
    // whatever order the arguments are evaluated in.
    for (PlanningFile& file : buildElectricalPlanningFiles(project, fonts))
        archive.addPackageEntry("Elektroplanung/" + file.name, std::move(file.bytes), mimeOfPlanningFile(file.name));

    // The data sheets the program collected for the planned products.
    reportExportProgress(kReadingAttachments);
    AttachmentEntryNames names;
    const Json section = readHandoffSection(project);
    for (const Json& attachment : jsonAt(section, "attachments")) {
        if (!textIs(jsonAt(attachment, "managedBy"), "product-datasheets-v1")) continue;
        throwIfExportCancelled();
        // The bytes are read here only to verify the file and are dropped at once, so the data
        // sheets do not pile up in memory. The writer reads the file again later and compares it
        // with the recorded hash.
        const std::uint64_t size = readVerifiedAttachment(attachment).size();
        const std::string entry = "Datenblaetter/" + names.next(attachment);
        archive.addPackageFile(entry, textOf(jsonAt(attachment, "path")), size, textOf(jsonAt(attachment, "sha256")),
                               attachmentMimeType(entry), textOf(jsonAt(attachment, "id")));
    }

    Json manifest = Json::object();
    manifest["format"] = kPlanningPackageFormat;
    manifest["formatVersion"] = 1;
    manifest["generatedAt"] = formatUtcInstant(now);
    manifest["projectNumber"] = jsonAt(jsonAt(project, "meta"), "projectNo");
    manifest["title"] = jsonAt(jsonAt(project, "meta"), "title");
    Json files = Json::array();
    // A member added after this loop would be in the archive but missing from manifest.json.
    for (const PackageManifestEntry& entry : archive.manifest()) files.push_back(entry.toJson());
    manifest["files"] = std::move(files);
    // Unlisted, because the manifest cannot contain its own size and hash.
    archive.addUnlistedEntry("manifest.json", writeJsonIndented(manifest) + "\n");

    reportExportProgress(kWritingPackage);
    return archive.writeCheckedBytes(kWritingPackage);
}

}  // namespace vantero
