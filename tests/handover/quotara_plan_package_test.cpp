// The plan package read back with libzip: its entries, the manifest that
// names the export, and data sheets that are checked before they go in.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "catalog/datasheet_policy.hpp"
#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "exports/report_export.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/handover_positions.hpp"
#include "handover/quotara_plan_package.hpp"
#include "support/format_failure.hpp"
#include "support/ggv_fixture.hpp"
#include "support/result_fixtures.hpp"

namespace vantero {
namespace {

using testing_support::ggvUnit;
using testing_support::loadResultFixture;
using testing_support::sentenceOf;

// Keeps the compression method next to the unpacked bytes, because a test checks that data sheets
// are stored uncompressed.
struct ZipEntry {
    std::string bytes;
    zip_uint16_t method = 0;
};

// Unpacks the whole archive into memory. The map sorts by name, so comparisons of entry names do
// not depend on their order in the archive. An archive that cannot be opened throws and so fails
// the test.
std::map<std::string, ZipEntry> readZip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads from it without copying or freeing it,
    // so bytes must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers, so an
    // inconsistent archive is not opened at all.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (archive == nullptr) throw std::runtime_error("not a ZIP archive");
    std::map<std::string, ZipEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        ZipEntry entry;
        entry.method = stat.comp_method;
        // stat.size is the unpacked size; the buffer must have it before zip_fread writes into it.
        entry.bytes.resize(stat.size);
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, entry.bytes.data(), stat.size);
        zip_fclose(file);
        // The name belongs to the archive and is copied into the map key while the archive is
        // still open.
        entries[stat.name] = std::move(entry);
    }
    zip_close(archive);
    return entries;
}

// Each test gets its own temporary folder, real report fonts and a project with one mounting row.
// Tests change project_ or result_ first and then call input(), which copies their current state.
class PlanPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // The new export id in the name keeps test runs from sharing a folder.
        folder_ = std::filesystem::temp_directory_path() / ("vantero-plan-package-" + newExportId());
        std::filesystem::create_directories(folder_);
        const auto [regular, bold] = loadReportFontFiles();
        fonts_ = {regular, bold};
        result_ = loadResultFixture("rooftop");
        // A copy: the edits below change project_, not the project inside result_.
        project_ = result_["project"];
        project_["installer"] = {{"name", "Sonnenbau GmbH"}};
        // The data sheets of attachDatasheet are bound to this row, so its id, manufacturer, name,
        // article number and kind must agree with the item built there.
        project_["materialExtras"] = Json::array({{{"id", "halter"}, {"kind", "mounting"}, {"manufacturer", "Acme"},
                                                   {"name", "Halter"}, {"sku", "H1"}, {"quantity", 4},
                                                   {"unit", "Stück"}, {"notes", ""}}});
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Stores bytes as a data sheet bound to the extra row's product.
    Json attachDatasheet(const std::string& bytes, const std::string& name = "halter.pdf") {
        // The checksum of the bytes at the time of assignment. It serves as file name and is what
        // the package builder compares the file with later.
        const std::string sha = sha256Hex(bytes);
        const std::filesystem::path file = folder_ / sha;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a package is built from it.
        std::ofstream(file, std::ios::binary) << bytes;
        // Repeats the extra row in the form of a material list item: kind becomes category and sku
        // becomes articleNumber.
        const Json item = {{"positionId", "halter"}, {"productId", ""}, {"manufacturer", "Acme"},
                           {"articleNumber", "H1"}, {"name", "Halter"}, {"category", "mounting"}};
        // The product key is computed rather than written out, because a binding holds only while
        // its key matches the product's current state.
        const Json product = buildOfferProductPosition(item, Json::object());
        Json attachment = {{"id", "att-" + sha.substr(0, 8)}, {"name", name}, {"path", file.string()},
                           {"category", "datasheet"}, {"sha256", sha}, {"size", bytes.size()},
                           {"addedAt", "2026-01-01T00:00:00Z"}, {"notes", ""},
                           {"productBindings", Json::array({{{"positionId", "halter"},
                                                             {"productKey", product["productKey"]}}})}};
        // Adds to the list and replaces nothing; a test that wants a single sheet must clear the
        // list first.
        project_["handoff"]["attachments"].push_back(attachment);
        return attachment;
    }

    // Built anew on each call, so a test can alter the returned object without touching the
    // fixture.
    Json input() const {
        return {{"project", project_},
                {"result", result_},
                {"catalog", {{"products", Json::array()}}},
                {"projectId", "p-77"},
                {"generatedAt", "2026-03-01T09:30:00.000Z"},
                {"meterKinds", Json::object()},
                {"aerialSource", nullptr}};
    }

    std::filesystem::path folder_;
    ExportFonts fonts_;
    Json result_;
    Json project_;
};

TEST_F(PlanPackage, HoldsPlanningMaterialsReportAndStoredDatasheets) {
    const std::string pdf = "%PDF-1.4\n" + std::string(5000, 'x') + "\n%%EOF\n";
    attachDatasheet(pdf);
    const std::string bytes = buildQuotaraPlanPackage(input(), fonts_);
    const auto entries = readZip(bytes);

    std::vector<std::string> names;
    // The names arrive in byte order, which puts the capital "K" before the lower-case names.
    for (const auto& [name, entry] : entries) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Kundenbericht.pdf", "datasheets/Datenblatt-Montagesystem.pdf",
                                               "manifest.json", "materials.json", "planning.json"}));
    // The entry is named after the kind of product, here the mounting system, and not after the
    // uploaded "halter.pdf".
    const ZipEntry& sheet = entries.at("datasheets/Datenblatt-Montagesystem.pdf");
    EXPECT_EQ(sheet.bytes, pdf);
    EXPECT_EQ(sheet.method, ZIP_CM_STORE);
    // The report is generated during the build, so only its PDF signature is checked and not its
    // bytes.
    EXPECT_EQ(entries.at("Kundenbericht.pdf").bytes.substr(0, 5), "%PDF-");

    const Json planning = parseJson(entries.at("planning.json").bytes);
    EXPECT_EQ(planning["format"], "vantero.quotara-planning");
    EXPECT_EQ(planning["identity"]["projectId"], "p-77");
    EXPECT_EQ(parseJson(entries.at("materials.json").bytes)["generatedAt"], "2026-03-01T09:30:00.000Z");

    const Json manifest = parseJson(entries.at("manifest.json").bytes);
    // The manifest keeps the export id beside the source, while the validator wants both in one
    // object. Joining them shows that a manifest holds a complete planning reference.
    Json reference = manifest["source"];
    reference["exportId"] = manifest["exportId"];
    EXPECT_EQ(sentenceOf([&] { validatePlanningReference(reference); }), "");
    // Ties the manifest to the planning record in the same package.
    EXPECT_EQ(manifest["source"]["revisionId"], planning["identity"]["revisionId"]);
    const std::string exportId = manifest["exportId"];
    EXPECT_EQ(exportId.size(), 32u);
    EXPECT_EQ(exportId.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Recomputes each checksum from the unpacked bytes. at() throws if the manifest names a path
    // that the archive does not hold.
    for (const Json& entry : manifest["entries"]) {
        EXPECT_EQ(entry["sha256"], sha256Hex(entries.at(entry["path"].get<std::string>()).bytes)) << entry["path"];
    }
    // A second package is another export.
    const Json again = parseJson(readZip(buildQuotaraPlanPackage(input(), fonts_)).at("manifest.json").bytes);
    // The input is unchanged, so the id comes from the export and not from the content.
    EXPECT_NE(again["exportId"], manifest["exportId"]);
}

TEST_F(PlanPackage, RefusesDatasheetsThatChangedOrAreNoPdf) {
    struct Case {
        const char* name;
        std::string stored;
        // An empty text means that the file is deleted instead of rewritten.
        std::string onDisk;
        std::string sentence;
    };
    const std::string pdf = "%PDF-1.7 original";
    const Case cases[] = {
        {"edited after assignment", pdf, "%PDF-1.7 verändert", "halter.pdf: Dateiinhalt wurde seit der Zuordnung verändert."},
        {"no PDF", "GIF89a not a pdf", "GIF89a not a pdf", kNotAPdf},
        {"file gone", pdf, "", "halter.pdf: Quelldatei fehlt."},
    };
    for (const Case& c : cases) {
        // Without this the sheets of earlier cases would stay attached and could be refused in
        // place of the current one.
        project_["handoff"]["attachments"] = Json::array();
        const Json attachment = attachDatasheet(c.stored);
        const std::filesystem::path file = attachment["path"].get<std::string>();
        if (c.onDisk.empty()) {
            std::filesystem::remove(file);
        } else {
            // Cut to the length of the stored text, 17 bytes in the first case, so the edited file
            // has the recorded size and only its checksum gives it away. The second case writes
            // the same bytes back: the checksum fits and the content is what gets refused.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.onDisk.substr(0, c.stored.size());
        }
        EXPECT_EQ(sentenceOf([&] { buildQuotaraPlanPackage(input(), fonts_); }), c.sentence) << c.name;
    }
}

TEST_F(PlanPackage, MeterKindsOfTheInputReachThePlanningRecord) {
    // Replaces what SetUp prepared, including the mounting row, because this test needs a result
    // that was calculated for a shared supply.
    result_ = loadResultFixture("ggv");
    project_ = result_["project"];
    project_["ggv"] = {{"enabled", true}, {"inputMode", "units"}, {"allocation", "dynamic"},
                       {"units", Json::array({ggvUnit("w1", 3200), ggvUnit("w2", 2900), ggvUnit("w3", 3700),
                                              ggvUnit("haus", 4400, false)})}};
    Json in = input();
    // Only the first unit gets a kind; the second shows the default "dwelling".
    in["meterKinds"] = {{"w1", "charging"}};
    const Json planning = parseJson(readZip(buildQuotaraPlanPackage(in, fonts_)).at("planning.json").bytes);
    EXPECT_EQ(planning["ggv"]["meters"][0]["kind"], "charging");
    EXPECT_EQ(planning["ggv"]["meters"][1]["kind"], "dwelling");
    // The third meter must still get its own share although the kind of the first was overridden.
    EXPECT_EQ(planning["ggv"]["meters"][2]["allocatedPvKwh"], 1450);
}

}  // namespace
}  // namespace vantero
