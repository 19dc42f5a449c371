/*
 * Builds a planning package with stubbed PDF builders and a pinned clock, then reads the archive
 * back and compares its manifest and entries with the expected values. The stubs return short
 * marker texts, so the content of an entry tells which builder made it and with which flag. The
 * overrides last to the end of the test and cover both builds, the one with a check report and the
 * one without.
 */
#include <gtest/gtest.h>

#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "exports/export_runner.hpp"
#include "exports/handoff_section.hpp"
#include "exports/package_archive.hpp"
#include "exports/planning_package.hpp"
#include "reports/report_context.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

ExportBuilders stubs() {
    ExportBuilders b;
    // The compact flag picks the marker, so the entry Vantero-Kurzbericht.pdf can be shown to hold
    // "%PDF kurz" and not the long report.
    b.report = [](ReportContext& c) { return std::string(c.compact ? "%PDF kurz" : "%PDF lang"); };
    b.montage = [](const Json&, const Json&, const Json&, bool installation, const ExportFonts&) {
        return std::string(installation ? "%PDF installation" : "%PDF montage");
    };
    b.singleLine = [](const Json&, const std::string&, const std::string&, const ExportFonts&) {
        return std::string("%PDF sld");
    };
    b.electricalDesign = [](const Json&, const ExportFonts&) { return std::string("%PDF plan"); };
    return b;
}

// Keeps the order of the manifest, so comparing the result with a vector checks the sequence of
// the entries as well as their names.
std::vector<std::string> paths(const Json& manifest) {
    std::vector<std::string> out;
    for (const Json& f : manifest["files"]) out.push_back(f["path"].get<std::string>());
    return out;
}

TEST(PlanningPackage, HoldsReportsInstallationDocumentsSheetsAndPlanFiles) {
    const ExportBuilders builders = stubs();
    // Declared after builders and therefore destroyed before it, so the override never outlives
    // the stubs.
    const ScopedExportBuilders scoped(builders);
    // Microseconds since the Unix epoch: 1741600800 seconds are 2025-03-10T10:00:00Z, the
    // generatedAt expected below.
    const FixedClock clock(1741600800000000LL);
    const ScopedClock scopedClock(clock);
    test::TempDir dir;
    test::writeBytes(dir.file("modul.pdf"), "%PDF Datenblatt");

    Json project = parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg"},
                                 "installer": {"name": "Sonnenbau GmbH"}, "roof": {"surfaces": []}})");
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    project["electricalDesign"] = plan;
    Json section = defaultHandoffSection();
    // The stored sha256 and size describe exactly the 15 bytes written to modul.pdf. The entry
    // name joins the first eight characters of the id to the file name, with the space turned into
    // a hyphen: "blatt-modul-1" and "Modul Datenblatt.pdf" give blatt-mo-Modul-Datenblatt.pdf.
    section["attachments"].push_back(Json::object(
        {{"id", "blatt-modul-1"}, {"name", "Modul Datenblatt.pdf"}, {"path", dir.file("modul.pdf")},
         {"category", "datasheet"}, {"sha256", sha256Hex("%PDF Datenblatt")}, {"addedAt", "2025-03-01T10:00:00.000Z"},
         {"size", 15}, {"notes", ""}, {"managedBy", "product-datasheets-v1"},
         {"sourceUrl", "https://hersteller.example/modul.pdf"}, {"documentRevision", "2025-01"},
         {"catalogProductKeys", Json::array({sha256Hex("modul")})}}));
    // The photo points to a file that is not written here. The build still has to succeed, and the
    // manifest has no entry for it.
    section["attachments"].push_back(Json::object(
        {{"id", "foto-1"}, {"name", "Foto.jpg"}, {"path", dir.file("fehlt.jpg")}, {"category", "photo"},
         {"sha256", sha256Hex("x")}, {"addedAt", "2025-03-01T10:00:00.000Z"}, {"size", 1}, {"notes", ""}}));
    project["handoff"] = section;
    const Json result = Json::object({{"project", project}});
    const Json check = Json::object({{"issues", Json::array()}, {"errors", 0}, {"warnings", 0}});
    const Json catalog = Json::object({{"products", Json::array()}});

    const std::string zip = buildPlanningPackageZip(project, result, catalog, &check, ExportFonts{});
    const Json manifest = parseJson(*readArchiveEntry(zip, "manifest.json"));
    EXPECT_EQ(manifest["format"], "vantero.planning-package");
    EXPECT_EQ(manifest["generatedAt"], "2025-03-10T10:00:00.000Z");
    EXPECT_EQ(paths(manifest), (std::vector<std::string>{
                                   "Berichte/Vantero-Kundenbericht-ausfuehrlich.pdf",
                                   "Berichte/Vantero-Kurzbericht.pdf",
                                   "Montage/Vantero-Installationsbericht.pdf",
                                   "Montage/Vantero-Montageunterlagen.pdf",
                                   "Elektroplanung/Einpoliger-Schaltplan.pdf",
                                   "Elektroplanung/Elektrische-Vorplanung.pdf",
                                   "Elektroplanung/Schaltplan-Verbindungen.json",
                                   "Elektroplanung/Leitungsliste.csv",
                                   "Datenblaetter/blatt-mo-Modul-Datenblatt.pdf",
                               }));
    EXPECT_EQ(*readArchiveEntry(zip, "Berichte/Vantero-Kurzbericht.pdf"), "%PDF kurz");
    EXPECT_EQ(*readArchiveEntry(zip, "Datenblaetter/blatt-mo-Modul-Datenblatt.pdf"), "%PDF Datenblatt");

    // Without a check report the installation documents stay out.
    const Json without = parseJson(*readArchiveEntry(
        buildPlanningPackageZip(project, result, catalog, nullptr, ExportFonts{}), "manifest.json"));
    for (const std::string& path : paths(without)) EXPECT_FALSE(path.starts_with("Montage/")) << path;
}

}  // namespace
}  // namespace vantero
