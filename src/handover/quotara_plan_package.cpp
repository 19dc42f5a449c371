#include "handover/quotara_plan_package.hpp"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sodium.h>
#include <vector>

#include "catalog/datasheet_policy.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/json_fingerprint.hpp"
#include "exports/document_builders.hpp"
#include "exports/export_worker.hpp"
#include "exports/project_attachments.hpp"
#include "geodata/wms_aerial_image.hpp"
#include "handover/quotara_planning.hpp"
#include "reports/report_context.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "workspace/files.hpp"

namespace vantero {
namespace {

constexpr const char* kZipFailed = "Quotara-Paket konnte nicht geschrieben werden.";

std::string hexOf(const unsigned char* bytes, std::size_t count) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(2 * count, '0');
    for (std::size_t k = 0; k < count; ++k) {
        out[2 * k] = hex[bytes[k] >> 4];
        out[2 * k + 1] = hex[bytes[k] & 0xF];
    }
    return out;
}

// One archive written by libzip into a temporary file of its own (libzip
// writes beside it and renames on close); the entries' bytes stay alive
// until the close.
class PlanArchive {
public:
    PlanArchive(std::filesystem::path path, std::time_t mtime) : path_(std::move(path)), mtime_(mtime) {
        int error = 0;
        archive_ = zip_open(path_.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (archive_ == nullptr) throw std::runtime_error(kZipFailed);
    }
    ~PlanArchive() {
        if (archive_ != nullptr) zip_discard(archive_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    PlanArchive(const PlanArchive&) = delete;
    PlanArchive& operator=(const PlanArchive&) = delete;

    // stored: kept as is (PDFs are compressed already), else deflated.
    void add(const std::string& name, std::string bytes, bool stored) {
        held_.push_back(std::make_unique<std::string>(std::move(bytes)));
        const std::string& data = *held_.back();
        zip_source_t* source = zip_source_buffer(archive_, data.data(), data.size(), 0);
        if (source == nullptr) throw std::runtime_error(kZipFailed);
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw std::runtime_error(kZipFailed);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive_, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) != 0 ||
            zip_file_set_mtime(archive_, i, mtime_, 0) != 0) {
            throw std::runtime_error(kZipFailed);
        }
    }

    // Closes the archive and returns its bytes; the file is removed.
    std::string finish() {
        if (zip_close(archive_) != 0) throw std::runtime_error(kZipFailed);
        archive_ = nullptr;
        held_.clear();
        std::string bytes = readTextFile(path_);
        std::filesystem::remove(path_);
        return bytes;
    }

private:
    std::filesystem::path path_;
    std::time_t mtime_;
    zip_t* archive_ = nullptr;
    std::vector<std::unique_ptr<std::string>> held_;
};

Json entryRecord(const std::string& name, const std::string& bytes) {
    Json entry = Json::object();
    entry["path"] = name;
    entry["size"] = bytes.size();
    entry["sha256"] = sha256Hex(bytes);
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
    if (sodium_init() < 0) throw std::runtime_error("Zufallsquelle nicht verfügbar.");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return hexOf(bytes, sizeof bytes);
}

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
    const std::string generatedAt = jsonAt(input, "generatedAt").get<std::string>();
    std::int64_t micros = 0;
    requireCondition(parseIsoInstant(generatedAt, micros), "Export: Die Eingabe \"generatedAt\" fehlt oder hat eine falsche Form.");
    reportExportProgress("Planung für Quotara zusammenstellen …");
    const Json triple = buildQuotaraPlanning(jsonAt(input, "catalog"), micros, project,
                                             jsonAt(input, "projectId").get<std::string>(), jsonAt(input, "result"),
                                             jsonAt(input, "meterKinds"));
    // Every file is read and checked here, never taken from its path unseen.
    std::vector<std::pair<std::string, std::string>> sheets;
    for (const Json& sheet : triple["sheets"]) {
        throwIfExportCancelled();
        const Json& attachment = sheet["attachment"];
        reportExportProgress("Datenblatt prüfen: " + sheet["title"].get<std::string>());
        std::string bytes = readVerifiedAttachment(attachment);
        checkDatasheetPdf(bytes, jsonAt(attachment, "sha256").get<std::string>());
        sheets.emplace_back(sheet["path"].get<std::string>(), std::move(bytes));
    }
    throwIfExportCancelled();
    reportExportProgress("Kundenbericht erstellen …");
    std::string report = buildPackageReport(input, project, fonts);
    throwIfExportCancelled();

    reportExportProgress("Quotara-Paket schreiben …");
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantero-quotara-" + newExportId() + ".vtplan.zip");
    PlanArchive archive(file, static_cast<std::time_t>(micros / 1000000));
    Json entries = Json::array();
    auto add = [&](const std::string& name, std::string bytes, bool stored) {
        entries.push_back(entryRecord(name, bytes));
        archive.add(name, std::move(bytes), stored);
    };
    add(kPlanPackagePlanning, writeJsonIndented(triple["planning"]), false);
    add(kPlanPackageMaterials, writeJsonIndented(triple["materials"]), false);
    add(kPlanPackageReport, std::move(report), true);
    for (auto& [path, bytes] : sheets) add(path, std::move(bytes), true);
    sheets.clear();

    Json manifest = Json::object();
    manifest["format"] = "vantero.quotara-plan-package";
    manifest["formatVersion"] = 1;
    manifest["source"] = planPackageSource(triple["planning"]);
    manifest["exportId"] = newExportId();
    manifest["generatedAt"] = generatedAt;
    manifest["entries"] = std::move(entries);
    archive.add(kPlanPackageManifest, writeJsonIndented(manifest), false);
    return archive.finish();
}

}  // namespace vantero
