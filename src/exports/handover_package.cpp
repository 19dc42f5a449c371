/*
 * Assembles the hand-over package in memory from a material list, its comparison, the open points
 * and the hand-off section. The inputs are validated first, then the generated documents, data
 * files and attachments are added to one archive writer, and the README and manifest close the
 * sequence. A failure or a cancelled export leaves by exception, so no partial package is
 * returned. The archive and the documents share the list's generation time. Attachments are
 * verified when they are added, and the same verification feeds the separate list of unavailable
 * attachments.
 */
#include "exports/handover_package.hpp"

#include <algorithm>
#include <cctype>

#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/joined_parts.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "exports/csv_output.hpp"
#include "exports/export_runner.hpp"
#include "exports/export_worker.hpp"
#include "exports/handoff_section.hpp"
#include "exports/material_list.hpp"
#include "exports/package_zip_writer.hpp"
#include "exports/project_attachments.hpp"
#include "exports/project_identity_qr.hpp"
#include "reports/document_time.hpp"
#include "workspace/files.hpp"

namespace vantero {

namespace {

constexpr const char* kPackageNotice = "Technisches Übergabepaket ohne Preise und Angebotslogik.";

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// the bytes of umlauts are where char is signed.
std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first n characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t n) {
    std::size_t i = 0;
    // Each round steps over one lead byte and then over its continuation bytes, those of the form
    // 10xxxxxx, so the cut never splits a character. For "äb" and n = 1, i moves to 1 and on to 2,
    // and "ä" is returned whole. A shorter text comes back complete.
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// Covers the names buildElectricalPlanningFiles gives out, where whatever is neither JSON nor CSV
// is a PDF. A new kind of file there needs its own case here.
std::string mimeOfPlanningFile(const std::string& name) {
    if (name.ends_with(".json")) return "application/json";
    if (name.ends_with(".csv")) return "text/csv";
    return "application/pdf";
}

std::int64_t generatedAtMicros(const Json& materialList) {
    std::int64_t micros = 0;
    // A list without a readable time is refused, because the dates of the archive and its
    // documents are taken from it.
    requireCondition(parseIsoInstant(textOf(jsonAt(materialList, "generatedAt")), micros), "Exportzeitpunkt ungültig.");
    return micros;
}

std::int64_t floorSeconds(std::int64_t micros) {
    // Integer division rounds towards zero, which would move times before 1970 forward. The second
    // branch rounds down instead: -1 gives -(1000000 / 1000000) = -1, and -1000000 gives -(1999999
    // / 1000000) = -1 as well.
    return micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
}

// Describes the entries handed in, so it must run after the last listed entry was added. Identity,
// time and fingerprint are copied from the material list, which ties the package to exactly that
// list.
std::string manifestText(const Json& materialList, const std::vector<PackageManifestEntry>& entries) {
    const Json& project = jsonAt(materialList, "project");
    Json manifest = Json::object();
    manifest["format"] = kHandoffPackageFormat;
    manifest["formatVersion"] = 1;
    manifest["generatedAt"] = jsonAt(materialList, "generatedAt");
    manifest["projectId"] = jsonAt(project, "id");
    manifest["variantId"] = jsonAt(jsonAt(project, "variant"), "id");
    manifest["fingerprint"] = jsonAt(materialList, "fingerprint");
    manifest["qrPayload"] = projectIdentityPayload(materialList);
    Json files = Json::array();
    for (const PackageManifestEntry& entry : entries) files.push_back(entry.toJson());
    manifest["files"] = std::move(files);
    manifest["notice"] = kPackageNotice;
    return writeJsonIndented(manifest) + "\n";
}

}  // namespace

std::string sanitizeAttachmentFileName(std::string_view value) {
    std::string name = cleanHandoverFileNamePart(Json(pathBaseName(value)));
    if (name.empty()) return "Unterlage";
    if (name.size() > 100) name = name.substr(name.size() - 100);
    return name;
}

std::string attachmentMimeType(std::string_view entryName) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"pdf", "application/pdf"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"csv", "text/csv"},
        {"json", "application/json"},
        {"xml", "application/xml"},
        {"txt", "text/plain"},
    };
    // Only the part after the last dot counts, whatever its case: "plan.v2.PDF" gives "pdf" and so
    // application/pdf. A name without a dot falls through to the general type.
    const auto dot = entryName.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string extension = lowerAscii(std::string(entryName.substr(dot + 1)));
        for (const auto& [key, mime] : kTypes)
            if (extension == key) return std::string(mime);
    }
    return "application/octet-stream";
}

// Remembers each name it hands out, so one instance has to name all attachments of a package; a
// fresh one would give the same name again.
std::string AttachmentEntryNames::next(const Json& attachment) {
    // The id prefix goes through the same cleaning as the name, so an id
    // with "/" or ".." cannot shape the path.
    std::string prefix = cleanHandoverFileNamePart(Json(firstCharacters(textOf(jsonAt(attachment, "id")), 8)));
    if (prefix.empty()) prefix = "Unterlage";
    const std::string name = sanitizeAttachmentFileName(textOf(jsonAt(attachment, "name")));
    std::string candidate = prefix + "-" + name;
    // With ids "abcdefgh1" and "abcdefgh2" and the name "Plan.pdf" for both, the prefixes are
    // equal after 8 characters: the first becomes "abcdefgh-Plan.pdf", the second
    // "abcdefgh-2-Plan.pdf". The comparison ignores ASCII case because names that differ only in
    // case would collide when unpacked on a file system that does not tell them apart.
    for (int counter = 2;; ++counter) {
        const std::string key = lowerAscii(candidate);
        if (std::find(used_.begin(), used_.end(), key) == used_.end()) {
            used_.push_back(key);
            return candidate;
        }
        candidate = prefix + "-" + std::to_string(counter) + "-" + name;
    }
}

// The cancel checks after the two PDFs let a cancelled export stop before the next document is
// built; the exception drops the files collected so far.
std::vector<PlanningFile> buildElectricalPlanningFiles(const Json& project, const ExportFonts& fonts) {
    std::vector<PlanningFile> files;
    if (!isElectricalDesignEnabled(project)) return files;
    const ExportBuilders& b = exportBuilders();
    files.push_back({"Einpoliger-Schaltplan.pdf", b.singleLine(project, "full", "auto", fonts)});
    throwIfExportCancelled();
    files.push_back({"Elektrische-Vorplanung.pdf", b.electricalDesign(project, fonts)});
    throwIfExportCancelled();
    files.push_back({"Schaltplan-Verbindungen.json", writeJsonIndented(exportSingleLineModel(buildSingleLineModel(project)))});
    files.push_back({"Leitungsliste.csv", writeCableListCsv(project)});
    return files;
}

std::vector<HandoverOpenPoint> checkHandoverAttachments(const Json& attachments) {
    std::vector<HandoverOpenPoint> points;
    if (!attachments.is_array()) return points;
    for (const Json& attachment : attachments) {
        // The try block sits inside the loop, so one damaged attachment becomes one open point and
        // the remaining ones are still checked. The bytes read are thrown away, as only success or
        // failure matters here.
        try {
            readVerifiedAttachment(attachment);
        } catch (const std::exception& error) {
            std::string detail = error.what();
            // The detail is shown to the user, so the technical type name is taken out and the
            // sentence after it stays. Messages without it pass unchanged.
            const std::string prefix = "FormatException: ";
            if (const auto at = detail.find(prefix); at != std::string::npos) detail.erase(at, prefix.size());
            points.push_back(HandoverOpenPoint{"attachment-" + textOf(jsonAt(attachment, "id")), "error", "Unterlagen",
                                               "Projektunterlage nicht verfügbar: " + textOf(jsonAt(attachment, "name")),
                                               detail});
        }
    }
    return points;
}

std::string handoverPackageReadme(const Json& materialList) {
    const Json& project = jsonAt(materialList, "project");
    const std::string lines[] = {
        "Vantero Übergabepaket",
        "",
        "Projekt: " + joinedParts({textOf(jsonAt(project, "number")), textOf(jsonAt(project, "title"))}, " - "),
        "Variante: " + textOf(jsonAt(jsonAt(project, "variant"), "name")),
        "Datenfingerabdruck: " + textOf(jsonAt(materialList, "fingerprint")),
        "Erzeugt: " + germanDateTimeText(textOf(jsonAt(materialList, "generatedAt"))),
        "",
        "Dieses Paket enthält technische Planungs-, Material- und Baustellendaten.",
        "Es enthält keine Preise und ist kein Angebot. Artikel, Mengen, Einheiten,",
        "offene Punkte und zugeordnete Originalunterlagen vor der Weiterverwendung",
        "prüfen. Bestellstatus, Liefertermine und Aufgaben werden nicht verwaltet.",
        "Montageunterlagen sind nur enthalten, wenn eine Dachbelegung übernommen wurde.",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs in three stages: refuse bad input, add the entries, write the archive. The cancel checks
// between the documents keep the wait after a cancel to about one document.
std::string buildHandoverPackageZip(const Json& materialList, const Json& difference, const Json& points,
                                    const Json& handoff, const Json& project, const Json& catalog, const Json& check,
                                    const ExportFonts& fonts) {
    validateMaterialList(materialList);
    validateHandoffSection(handoff);
    // The fallback of 1 makes a check without a readable error count refuse the package, just as
    // one with errors does; only a count of 0 goes on.
    requireCondition(readNumber(jsonAt(check, "errors"), 1) == 0, kCheckErrorsFirst);

    const std::string stem = materialListFileStem(materialList);
    const std::int64_t generatedAt = generatedAtMicros(materialList);
    // The writer takes whole seconds, while the documents below are dated with the full
    // microseconds of the same instant.
    PackageZipWriter archive(floorSeconds(generatedAt));
    // Every document of the package is dated at the list's time, so the
    // package of an unchanged list comes out byte for byte the same.
    const ScopedDocumentTime dated(generatedAt);
    const ExportBuilders& b = exportBuilders();

    archive.addPackageEntry("Dokumente/" + stem + ".pdf", b.materials(materialList, project, fonts), "application/pdf");
    throwIfExportCancelled();
    // Without electrical planning the vector is empty and the archive gets no entry under
    // "Elektroplanung/". The bytes are moved because each file is used once.
    for (PlanningFile& file : buildElectricalPlanningFiles(project, fonts))
        archive.addPackageEntry("Elektroplanung/" + file.name, std::move(file.bytes), mimeOfPlanningFile(file.name));
    throwIfExportCancelled();
    archive.addPackageEntry("Dokumente/Vantero-Stuecklisten-Aenderungen.pdf",
                            b.difference(materialList, difference, project, fonts), "application/pdf");
    throwIfExportCancelled();
    archive.addPackageEntry("Dokumente/Vantero-Offene-Punkte.pdf", b.points(materialList, points, project, fonts),
                            "application/pdf");
    throwIfExportCancelled();
    archive.addPackageEntry("Dokumente/Vantero-Aufmass-Baustellenblatt.pdf",
                            b.site(materialList, handoff, project, fonts), "application/pdf");
    throwIfExportCancelled();
    // contains must be asked first, since operator[] on a constant JSON object must not be used
    // with a missing key. Without a roof the assembly document is left out, as the README
    // announces.
    if (project.contains("roof") && !project["roof"].is_null()) {
        archive.addPackageEntry("Dokumente/Vantero-Montageunterlagen.pdf", b.montage(project, catalog, check, false, fonts),
                                "application/pdf");
        throwIfExportCancelled();
    }
    // The profile that shapes the CSV is also stored beside it, so both entries must come from
    // this one value.
    const Json& profile = jsonAt(handoff, "csv");
    archive.addPackageEntry("Daten/" + stem + ".csv", writeMaterialListCsv(materialList, &profile), "text/csv");
    archive.addPackageEntry("Daten/" + stem + ".json", materialListJsonText(materialList), "application/json");
    archive.addPackageEntry("Daten/CSV-Profil.json", writeJsonIndented(profile), "application/json");

    reportExportProgress(kReadingAttachments);
    AttachmentEntryNames names;
    const Json& attachments = jsonAt(handoff, "attachments");
    if (attachments.is_array()) {
        for (const Json& attachment : attachments) {
            // Checked for each attachment, because reading and hashing large files can take long.
            throwIfExportCancelled();
            // Proves the file now; the bytes are streamed into the archive
            // later and must hash the same again.
            const std::uint64_t size = readVerifiedAttachment(attachment).size();
            const std::string entry = "Anhaenge/" + names.next(attachment);
            archive.addPackageFile(entry, textOf(jsonAt(attachment, "path")), size,
                                   textOf(jsonAt(attachment, "sha256")), attachmentMimeType(entry),
                                   textOf(jsonAt(attachment, "id")));
        }
    }
    archive.addPackageEntry("README.txt", handoverPackageReadme(materialList), "text/plain");
    // The manifest comes last because archive.manifest() must already hold the README and all
    // entries before it; a listed entry added later would be missing from it. It is added unlisted
    // since it cannot contain a description of its own finished text.
    archive.addUnlistedEntry("manifest.json", manifestText(materialList, archive.manifest()));

    reportExportProgress(kWritingPackage);
    return archive.writeCheckedBytes(kWritingPackage);
}

}  // namespace vantero
