/*
 * Checks which open points checkBackupConcept reports for the backup power concept of a project,
 * and which form field backupConceptPointTarget assigns to a reported sentence. The tests start
 * from a nearly complete project, change entries in its JSON and usually compare the returned list
 * as a whole, so wording, order and the absence of further points are pinned together. The last
 * test joins both functions: the reported points go into the target lookup and must lead back to
 * the blank fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "electrician_plan/backup_concept.hpp"

namespace vantero {
namespace {

using Texts = std::vector<std::string>;

const char* kPlanned =
    "Ersatzstrom: Die geplante Gerätezuordnung im Schaltplan ist keine technische Ersatzstrom-Freigabe. Versorgungspfad gesondert "
    "bestätigen.";
const char* kMetering =
    "Ersatzstrom: Der automatische Zweig benötigt ein festgelegtes NS-Überschussmesskonzept. Für andere Anschluss- "
    "und Messkonzepte den Versorgungspfad projektspezifisch nachweisen.";
const char* kTopology = "Ersatzstrom: Umschaltung und Versorgungspfad anhand des Herstellerkonzepts festlegen.";
const char* kInverter = "Ersatzstrom: aktuellen Wechselrichter und dessen Ersatzstrom-Anschluss eindeutig zuordnen.";
const char* kPlannedInverter = "Ersatzstrom: Ersatzstrom-Anschluss des geplanten Wechselrichters technisch bestätigen.";
const char* kSeparate =
    "Ersatzstrom: Für GGV und Freiflächen ist ein separates projektspezifisches Versorgungskonzept erforderlich; der "
    "zusätzliche Standardzweig wird nicht automatisch gezeichnet.";

// The blank loadLimiting becomes a point once electrical.loadLimitAccepted is true; without that
// flag the concept texts count as complete. The project has no electrical section, so inverter 1
// has no adopted unit to refer to.
Json backupProject() {
    return parseJson(R"({
      "inverterRequirements": {"version": 1, "mode": "backup"},
      "electricalDesign": {"version": 2, "enabled": true, "metering": "surplus", "voltageLevel": "lv",
        "backup": {"version": 1, "topology": "dedicated", "inverter": 1, "source": "Handbuch 2025",
                   "device": "EPS-Box", "consumers": "Kühlschrank", "protection": "B16", "earthing": "TN-S",
                   "loadLimiting": ""}}})");
}

TEST(BackupConcept, NothingWithoutBackupPower) {
    EXPECT_TRUE(checkBackupConcept(Json::object()).empty());
    Json project = backupProject();
    project["inverterRequirements"]["mode"] = "none";
    // In backup mode an unknown topology would be a point; with the mode none it must not surface.
    project["electricalDesign"]["backup"]["topology"] = "unknown";
    EXPECT_TRUE(checkBackupConcept(project).empty());
}

TEST(BackupConcept, OpenPointsInTheirOrder) {
    // Without an adopted design the EPS inverter is never assigned.
    EXPECT_EQ(checkBackupConcept(backupProject()), (Texts{kInverter}));

    Json project = backupProject();
    // Planned generation puts kPlanned at the front and swaps kInverter for kPlannedInverter.
    project["electricalDesign"]["singleLine"]["plannedGeneration"]["enabled"] = true;
    project["electricalDesign"]["metering"] = "full";
    project["electricalDesign"]["backup"]["topology"] = "unknown";
    // Two spaces count as blank, so the device text is reported as missing although it is not
    // empty.
    project["electricalDesign"]["backup"]["device"] = "  ";
    project["ggv"] = Json{{"enabled", true}};
    EXPECT_EQ(checkBackupConcept(project),
              (Texts{kPlanned, kMetering, kTopology, kPlannedInverter,
                     "Ersatzstrom: Ersatzstrom-/Umschalteinrichtung · Typ und Kennung ergänzen.", kSeparate}));

    // Medium voltage with surplus metering is no standard branch either; an
    // empty plan takes every concept text as missing.
    Json bare = parseJson(R"({"inverterRequirements": {"mode": "full"},
                              "electricalDesign": {"metering": "surplus", "voltageLevel": "mv"}})");
    // The eight points are metering, topology and inverter, then five texts from source at index 3
    // to earthing at index 7. Load limiting is no ninth point, since this project accepts no load
    // limit.
    const Texts points = checkBackupConcept(bare);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0], kMetering);
    EXPECT_EQ(points[3], "Ersatzstrom: Herstellerkonzept / Schaltbild mit Dokumentstand ergänzen.");
    EXPECT_EQ(points[7], "Ersatzstrom: Netzform, Neutralleiter und Erdung gemäß Herstellerkonzept ergänzen.");
}

TEST(BackupConcept, InverterOutsideTheAdoptedUnitsIsNotAssigned) {
    // A backup inverter of 2 with one adopted unit fails on the count alone.
    Json project = backupProject();
    project["electricalDesign"]["backup"]["inverter"] = 2;
    // With one adopted unit, inverter 2 lies beyond the count. The same record accepts the load
    // limit, so the blank loadLimiting text now appears as a second point.
    project["electrical"] = parseJson(R"({"selected": {"units": 1}, "loadLimitAccepted": true})");
    EXPECT_EQ(checkBackupConcept(project),
              (Texts{kInverter, "Ersatzstrom: Lastbegrenzung / Lastabwurf und betroffene Verbraucher ergänzen."}));
}

TEST(BackupConcept, EachPointNamesTheFieldThatMendsIt) {
    const struct {
        std::string point;
        const char* target;
    } cases[] = {
        {kTopology, "electricalDesign.backup.topology"},
        {kInverter, "electricalDesign.backup.inverter"},
        {kPlannedInverter, "electricalDesign.backup.inverter"},
        {"Ersatzstrom: Herstellerkonzept / Schaltbild mit Dokumentstand ergänzen.", "electricalDesign.backup.source"},
        {"Ersatzstrom: Lastbegrenzung / Lastabwurf und betroffene Verbraucher ergänzen.",
         "electricalDesign.backup.loadLimiting"},
        // Points about the plan as a whole have no field.
        {kMetering, ""},
        {kPlanned, ""},
        {kSeparate, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(backupConceptPointTarget(c.point), c.target) << c.point;

    // Every blank text the check reports names its own field.
    Json project = backupProject();
    for (const BackupConceptText& text : kBackupConceptTexts) project["electricalDesign"]["backup"][text.key] = "";
    // Without this flag the blank loadLimiting would be left out of the points and the two lists
    // would differ in length.
    project["electrical"]["loadLimitAccepted"] = true;
    std::vector<std::string> fields;
    for (const std::string& point : checkBackupConcept(project)) fields.push_back(backupConceptPointTarget(point));
    // The inverter point comes first because electrical holds no selected units; the texts follow
    // in table order.
    std::vector<std::string> expected = {"electricalDesign.backup.inverter"};
    for (const BackupConceptText& text : kBackupConceptTexts)
        expected.push_back(std::string("electricalDesign.backup.") + text.key);
    EXPECT_EQ(fields, expected);
}

}  // namespace
}  // namespace vantero
