// A park cable whose laying segment still lacks its operating current: every
// export that lists the park's cables lists it with its length open instead
// of refusing the whole document.
#include <gtest/gtest.h>

#include <functional>

#include "document/clock.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/csv_output.hpp"
#include "exports/document_builders.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_overview.hpp"
#include "exports/handover_package.hpp"
#include "exports/material_comparison.hpp"
#include "exports/material_list.hpp"
#include "exports/open_points.hpp"
#include "handover/handover_positions.hpp"
#include "reports/adopted_layout_fixture.hpp"
#include "reports/report_fixture.hpp"
#include "support/format_failure.hpp"
#include "support/park_sheet_fixtures.hpp"
#include "technical_pdf_fixtures.hpp"

namespace vantero {
namespace {

using testing_support::joined;
using testing_support::pageTexts;
using testing_support::sentenceOf;

// Counted in microseconds since the Unix epoch: 1741608000 s times 1,000,000.
constexpr std::int64_t kNow = 1741608000000000LL;  // 2025-03-10T12:00:00Z
constexpr const char* kCableName = "Sammelkabel";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An adopted roof (for the mounting form) planned as a medium-voltage park
// of one station and one group; the collector cable is laid in one segment
// and has no operating current yet.
Json openCablePark() {
    // The roof project is the base, and the park's groundPark and electricalDesign replace
    // whatever it held under those keys. Everything else of the roof project stays, which is where
    // the mounting form comes from.
    Json project = testing_support::adoptedThreeRoofProject();
    const Json park = park_sheet_fixtures::mvPark(1, 1);
    project["groundPark"] = park["groundPark"];
    project["electricalDesign"] = park["electricalDesign"];
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    project["meta"]["projectNo"] = "2025-090";
    project["meta"]["title"] = "Solarpark Nord";
    project["meta"]["customerName"] = "Energiegenossenschaft Nord";
    // Reads the settings from the project as filled so far and stores them back into it. The
    // park's electricalDesign has to be copied in before this, because copying it later would
    // overwrite singleLine again.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    Json& cable = project["electricalDesign"]["cables"][0];
    // A current of 0 stands for the missing operating current. The segment below does state a
    // length of 30 m, so the open quantity that the tests expect comes from the current and not
    // from a missing length.
    cable["current"] = 0;
    cable["segments"] = Json::array({Json{{"length", 30.0}, {"section", 95.0}, {"temperature", 20.0},
                                          {"r20OhmKm", 0.32}, {"reactance", 0.1}, {"izBase", 250.0},
                                          {"temperatureFactor", 1.0}, {"groupFactor", 1.0},
                                          {"installationFactor", 1.0}, {"parallel", 1},
                                          {"source", "Datenblatt"}, {"installation", "Erde"}}});
    return project;
}

const Json& catalog() {
    // A function-local static, so the returned reference stays valid after the call. With no
    // products in it, no position can take article data from the catalog.
    static const Json c = Json::object({{"products", Json::array()}});
    return c;
}

// A check without issues, so the open point that expectOpenInList looks for has to come from the
// material list itself.
Json cleanCheck() { return Json::object({{"errors", 0}, {"warnings", 0}, {"issues", Json::array()}}); }

// Gives the first item with the cable's name, or nullptr when the list has none. The pointer leads
// into the caller's list and is valid only as long as that list lives and stays unchanged.
const Json* cableItem(const Json& list) {
    for (const Json& item : list["items"])
        if (item["name"] == kCableName) return &item;
    return nullptr;
}

// The open cable as a material list shows it: listed, its quantity open and
// counted, and "Menge offen" among the open points.
void expectOpenInList(const Json& list, const std::string& name) {
    const Json* item = cableItem(list);
    // Guards the dereferences below. A fatal failure leaves only this helper, so the test still
    // goes on with the next export.
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ((*item)["categoryLabel"], "Parkleitung") << name;
    EXPECT_TRUE((*item)["quantity"].is_null()) << name;
    EXPECT_EQ((*item)["quantityStatus"], "open") << name;
    // A lower bound and not an exact count, so further open positions in the park do not break the
    // test.
    EXPECT_GE(list["summary"]["openQuantities"].get<int>(), 1) << name;
    // Collects over all points, since the cable's point may stand anywhere in the sorted list.
    bool pointed = false;
    for (const HandoverOpenPoint& point : assembleOpenPoints(list, cleanCheck(), defaultHandoffSection()))
        pointed = pointed || point.title == std::string("Menge offen: ") + kCableName;
    EXPECT_TRUE(pointed) << name;
}

class OpenParkCable : public ::testing::Test {
protected:
    // The member order matters: the clock has to exist before scoped_ installs it, and the project
    // is built after that, so code that asks for the time while building it already gets kNow.
    // Destruction runs in reverse, so scoped_ is gone before the clock it refers to.
    FixedClock clock_{kNow};
    ScopedClock scoped_{clock_};
    Json project_ = openCablePark();
    ExportFonts fonts_ = technical_pdf_fixtures::fonts();
};

TEST_F(OpenParkCable, EveryExportListsItWithItsLengthOpen) {
    struct Case {
        const char* name;
        std::function<void(const Json& project)> run;
    };
    const Case cases[] = {
        {"bill of materials",
         [](const Json& p) {
             const Json positions = buildBillOfMaterials(p, catalog());
             // Without this flag a bill that leaves the cable out would pass, because the loop
             // would then check nothing.
             bool listed = false;
             for (const Json& position : positions) {
                 if (position["name"] != kCableName) continue;
                 listed = true;
                 EXPECT_TRUE(position["quantity"].is_null());
                 EXPECT_EQ(position["unit"], "m");
             }
             EXPECT_TRUE(listed);
         }},
        {"material list",
         [](const Json& p) { expectOpenInList(buildMaterialList(p, catalog(), kNow, "p-17"), "material list"); }},
        {"Quotara material list",
         [](const Json& p) {
             expectOpenInList(buildMaterialListWithExtras(p, catalog(), "p-17", kNow), "Quotara material list");
         }},
        {"material list CSV",
         [](const Json& p) {
             const std::string csv = writeMaterialListCsv(buildMaterialList(p, catalog(), kNow, "p-17"));
             const auto at = csv.find(kCableName);
             // Has to be fatal: substr would throw on npos.
             ASSERT_NE(at, std::string::npos);
             // Cuts from the cable's name to the end of its row, so a "ja" in another row or in a
             // column before the name does not count.
             const std::string row = csv.substr(at, csv.find('\n', at) - at);
             EXPECT_TRUE(has(row, "\"ja\"")) << row;
         }},
        {"hand-over screen",
         [](const Json& p) {
             const HandoverOverview overview = deriveHandoverOverview(p, catalog(), "p-17", kNow);
             // The overview carries a failure text of its own, so the surrounding sentenceOf
             // returning "" would not be enough to show that the positions were built.
             EXPECT_EQ(overview.positionsFailure, "");
             EXPECT_EQ(overview.changesLine, "Noch keine Vergleichsbasis gespeichert");
         }},
        {"installation report",
         [this](const Json& p) {
             const std::string all = joined(pageTexts(buildInstallationReportPdf(p, catalog(), cleanCheck(), true, fonts_)));
             EXPECT_TRUE(has(all, "Parkleitung: Sammelkabel offen m"));
             // The park section's cable table: no length, "–".
             EXPECT_TRUE(has(all, "Ende col 20.000 V Kupfer 6 mm² –")) << all;
         }},
        {"mounting pre-planning",
         [this](const Json& p) {
             // The same builder makes both documents: true gives the installation report, false
             // the mounting pre-planning. The park's cable table is checked for the first one
             // only.
             const std::string all = joined(pageTexts(buildInstallationReportPdf(p, catalog(), cleanCheck(), false, fonts_)));
             EXPECT_TRUE(has(all, "Parkleitung: Sammelkabel offen m")) << all;
         }},
        {"hand-over package",
         [this](const Json& p) {
             const Json list = buildMaterialList(p, catalog(), kNow, "p-17");
             const Json handoff = defaultHandoffSection();
             const Json points = openPointsToJson(assembleOpenPoints(list, cleanCheck(), handoff));
             // One list feeds the document, the comparison and the points, so the three agree with
             // each other. std::nullopt means that there is no earlier list to compare with.
             const std::string zip =
                 buildHandoverPackageZip(list, compareMaterialLists(std::nullopt, list), points, handoff, p, catalog(),
                                         cleanCheck(), fonts_);
             EXPECT_FALSE(zip.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // sentenceOf turns a refusal into its text and gives "" when nothing was thrown. An export
        // that refuses the cable therefore fails under its own name and the remaining ones still
        // run.
        EXPECT_EQ(sentenceOf([&] { c.run(project_); }), "");
    }
}

}  // namespace
}  // namespace vantero
