/*
 * Checks the list of open points that listElectricianPlanOpenPoints derives from a project: which
 * German sentences appear, under which settings, and in what order. Each test builds a project as
 * Json, varies the plan, the single-line settings or the shared-supply section, and compares the
 * returned lines with whole sentences. Two small helpers tell whether a sentence is listed and
 * where it stands. The sentence constants double as landmarks, because several tests express order
 * as a position between two of them. The metering stamp and the planned record are computed from
 * the project itself, so they are stored after the fields they are computed from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "electrician_plan/planned_generation.hpp"
#include "single_line/metering_stamp.hpp"
#include "single_line/plan_open_points.hpp"
#include "support/design_fixtures.hpp"
#include "support/format_failure.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;
using testing_support::sentenceOf;
using Lines = std::vector<std::string>;

// The sentences are compared as whole strings, so a changed word, hyphen or space in the produced
// text has to be repeated here.
const char* kOperator = "Zuständiger Netzbetreiber fehlt.";
const char* kLevel = "Spannungsebene am Netzanschlusspunkt offen.";
const char* kAssignment = "Aktuelle String- und Wechselrichterzuordnung fehlt.";
const char* kApproval = "Messkonzeptfreigabe fehlt oder passt nicht mehr zum Projektstand.";
const char* kPendingMeter =
    "Hauptmessung: physischer Zähler, virtuelle Summenmessung oder Entfall mit dem Messkonzept festlegen. "
    "Gestrichelte Zähler sind Planungsvormerkungen.";
const char* kProtection = "Haupt- und PV-Abgangsschutz einschließlich Trennstellen und Bemessung ergänzen.";
const char* kLast =
    "Ausführung, Messanordnung, Schutz-/Trennstellen und Bemessungen mit dem konkreten Netzbetreiberkonzept "
    "abgleichen.";

// Exact match on the whole line; a sentence that merely contains the searched text does not count.
bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives the position of the first match. A sentence that is not listed yields lines.size(), which
// compares as later than every listed one, so order checks go together with a check that the
// sentence is there.
std::ptrdiff_t indexOf(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// Compares the complete list, so an added, dropped or moved sentence fails here even if the other
// tests still find their single lines.
TEST(PlanOpenPoints, OpenLowVoltagePlanInTheFixedOrder) {
    const Json project = planProject(Json::object(), Json::object({{"voltageLevel", "unknown"}}));
    const Lines points = listElectricianPlanOpenPoints(project);
    EXPECT_EQ(points, (Lines{kOperator, kLevel, kAssignment, kApproval, kPendingMeter, kProtection,
                             "Messkonzept ist noch offen; die gezeichnete Grundanordnung ist nicht bestätigt.",
                             "NA-Schutzart ist offen. Integrierte, zentrale oder zulässige Ausführung mit externer "
                             "Messwerterfassung anhand maximaler Scheinleistung, Nachweisen und Anschlussbedingungen "
                             "auswählen; keine automatische 30-kVA-Freigabe.",
                             "TAR-Ausgabe und Anwendungsbereich projektspezifisch ergänzen.",
                             "Eigentumsgrenze projektspezifisch ergänzen.",
                             "Verfügungsgrenze projektspezifisch ergänzen.", kLast}));
    // A project without a plan reads the default record.
    const Json bare = Json::object({{"system", Json::object({{"inverterKw", 0.0}})}});
    // The bare project carries nothing but an inverter power of 0, and still has to give the same
    // twelve sentences as the plan with an unknown voltage level.
    EXPECT_EQ(listElectricianPlanOpenPoints(bare), points);
}

// Each case changes few fields and looks at one sentence, so other open points of the same project
// do not matter. The pairs with listed true and false show both sides of a condition.
TEST(PlanOpenPoints, ConditionsOfTheSingleSentences) {
    struct Case {
        const char* name;
        Json singleLine;
        Json plan;
        std::string sentence;
        bool listed;
    };
    const char* mvPlace = "MS-Anschluss: Lage der Hauptmessung vor oder hinter dem Trafo offen.";
    const char* mvOnLv = "Messung auf Mittelspannungsseite passt nicht zur gewählten Anschlussebene.";
    const char* pvMeter = "Erzeugungszähler Z-PV: Zählerkennung bzw. geplante Messstelle ergänzen.";
    const Json protections = Json::object({{"mainProtection", "NH00 63 A"}, {"pvProtection", "LS B16"}});
    // Text fields count as open in more ways than by being absent: an operator made of spaces and
    // a no-break space, a meter id or protection that reads "offen", and a protection stored as
    // the number 16 instead of text all keep their sentence in the list.
    const Case cases[] = {
        {"operator of blanks", {}, Json::object({{"gridOperator", "  \u00a0"}}), kOperator, true},
        {"operator given", {}, Json::object({{"gridOperator", "Netz AG"}}), kOperator, false},
        {"level lv", {}, Json::object({{"voltageLevel", "lv"}}), kLevel, false},
        {"mv, place open", {}, Json::object({{"voltageLevel", "mv"}}), mvPlace, true},
        {"mv, meter on mv", Json::object({{"meterLocation", "mv"}}), Json::object({{"voltageLevel", "mv"}}), mvPlace,
         false},
        {"mv meter on lv", Json::object({{"meterLocation", "mv"}}), Json::object({{"voltageLevel", "lv"}}), mvOnLv, true},
        {"physical main meter", {}, Json::object({{"metering", "surplus"}}), kPendingMeter, false},
        {"generation meter without id", Json::object({{"pvMeterMode", "on"}}), {}, pvMeter, true},
        {"generation meter id reads offen", Json::object({{"pvMeterMode", "on"}, {"pvMeterId", "offen"}}), {}, pvMeter,
         true},
        {"generation meter with id", Json::object({{"pvMeterMode", "on"}, {"pvMeterId", "1EBZ"}}), {}, pvMeter, false},
        {"both protections given", protections, {}, kProtection, false},
        {"protection reads offen", Json::object({{"mainProtection", "offen"}, {"pvProtection", "LS B16"}}), {},
         kProtection, true},
        {"protection stored as a number", Json::object({{"mainProtection", "NH00"}, {"pvProtection", 16}}), {},
         kProtection, true},
    };
    for (const Case& c : cases) {
        // A case written with {} holds a null Json, which is turned into an empty object here so
        // that planProject gets an object for both arguments.
        const Json project = planProject(c.singleLine.is_null() ? Json::object() : c.singleLine,
                                         c.plan.is_null() ? Json::object() : c.plan);
        EXPECT_EQ(contains(listElectricianPlanOpenPoints(project), c.sentence), c.listed) << c.name;
    }
}

// Approval is tested in two steps: first with a fitting stamp, where the approval sentence must
// vanish, then with a metering choice that contradicts the rest of the project, where it must
// return.
TEST(PlanOpenPoints, ApprovalAndItsConflicts) {
    Json project = planProject(Json::object(), Json::object({{"metering", "surplus"}, {"gridOperator", "Netz AG"}}));
    project["electricalDesign"]["meteringApproved"] = true;
    // The stamp is taken from the project as it stands at this moment, so it comes after the
    // metering choice and the operator have been set.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
    EXPECT_FALSE(contains(listElectricianPlanOpenPoints(project), kApproval));

    // Full feed-in metering without full feed-in in the economics conflicts.
    project["electricalDesign"]["metering"] = "full";
    // The stamp is renewed after the change to "full". That way an outdated stamp cannot be what
    // brings the approval sentence back.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
    const Lines points = listElectricianPlanOpenPoints(project);
    ASSERT_TRUE(contains(points, kApproval));
    // Collects what stands strictly between the approval and the protection sentence, which is
    // where the reasons for a missing approval are expected. Their wording is left open; at least
    // one must be there.
    const Lines conflicts = [&] {
        Lines texts;
        for (const std::string& text : points) {
            if (indexOf(points, text) > indexOf(points, kApproval) && indexOf(points, text) < indexOf(points, kProtection)) {
                texts.push_back(text);
            }
        }
        return texts;
    }();
    EXPECT_FALSE(conflicts.empty());
}

// Backup mode adds its own sentence ahead of the operator's. The loop then guards the list as a
// whole: no sentence twice, none empty, and the closing sentence still last.
TEST(PlanOpenPoints, BackupPointsOnceBeforeTheGridOperator) {
    Json project = planProject(Json::object(), Json::object({{"metering", "surplus"}, {"voltageLevel", "lv"}}));
    project["inverterRequirements"] = parseJson(R"({"version": 1, "mode": "backup"})");
    const Lines points = listElectricianPlanOpenPoints(project);
    const Lines backup = {"Ersatzstrom: Umschaltung und Versorgungspfad anhand des Herstellerkonzepts festlegen."};
    ASSERT_TRUE(contains(points, backup[0]));
    EXPECT_LT(indexOf(points, backup[0]), indexOf(points, kOperator));
    for (const std::string& text : points) {
        EXPECT_EQ(std::count(points.begin(), points.end(), text), 1) << text;
        EXPECT_FALSE(text.empty());
    }
    EXPECT_EQ(points.back(), kLast);
}

TEST(PlanOpenPoints, UnitsOfASharedSupply) {
    const char* placeholders =
        "Einheiten aus Gebäudeanzahl sind Platzhalter. Namen, Teilnahme und Zählerzuordnung einzeln bestätigen.";
    const char* meterIds = "Zählerkennungen bzw. geplante Messstellen der Nutzungseinheiten ergänzen.";
    const char* protections = "Schutz- und Trennstellen der Mietabgänge ergänzen.";
    const char* hidden = "GGV: Erzeugungszähler ist ausgeblendet. Erzeugungsmessung und Zuordnung zum Messkonzept klären.";
    // Both units start with a meter id and a protection, so the two sentences asking for them must
    // stay away while the hidden generation meter is reported.
    Json project = planProject(parseJson(R"({"pvMeterMode": "off", "unitMeters": {
      "unit-1": {"meterId": "Z1", "protection": "LS B32"}, "unit-2": {"meterId": "Z2", "protection": "LS B32"}}})"));
    // The section gives a unit count of 2 with an empty units list, which is the situation the
    // placeholder sentence speaks of.
    project["ggv"] = parseJson(R"({"enabled": true, "inputMode": "building", "unitCount": 2, "participantCount": 2,
      "annualBuildingKwh": 6000, "dataQuality": "estimate", "allocation": "dynamic", "setupCost": 0,
      "localPriceCt": null, "meterCostYear": null, "units": [],
      "checks": {"sameBuilding": false, "meters": false, "contracts": false, "allocation": false,
                 "residualSupply": false}})");
    Lines points = listElectricianPlanOpenPoints(project);
    EXPECT_TRUE(contains(points, placeholders));
    EXPECT_TRUE(contains(points, hidden));
    EXPECT_FALSE(contains(points, meterIds));
    EXPECT_FALSE(contains(points, protections));
    EXPECT_EQ(Lines(points.end() - 2, points.end()), (Lines{placeholders, kLast}));

    // The new object replaces the whole entry of unit-2: its meter id is gone and its protection
    // is a blank. One incomplete unit out of two is enough to list both sentences.
    project["electricalDesign"]["singleLine"]["unitMeters"]["unit-2"] = Json::object({{"protection", " "}});
    points = listElectricianPlanOpenPoints(project);
    EXPECT_EQ(Lines(points.end() - 4, points.end()), (Lines{placeholders, meterIds, protections, kLast}));

    // A count of 1 lies below the range of 2 to 200, so no list is returned and the call fails
    // with this sentence.
    project["ggv"]["unitCount"] = 1;
    EXPECT_EQ(sentenceOf([&] { listElectricianPlanOpenPoints(project); }),
              "Wohneinheiten: gültige Zahl von 2 bis 200 erforderlich.");
}

TEST(PlanOpenPoints, PlannedGenerationReplacesTheAdoptedDesign) {
    Json project = design_fixtures::designProject({20});
    // Replaces the whole electricalDesign of the design fixture, so the planned record has to be
    // stored afterwards or it would be lost.
    project["electricalDesign"] = planProject()["electricalDesign"];
    const Json record = parseJson(R"({"version": 1, "enabled": true, "inverterName": "Hybrid 10", "units": 2, "roofStamp": "",
      "strings": [{"id": "S1", "device": 1, "mppt": 1, "roofIndex": 0, "modules": "1-10"},
                  {"id": "S2", "device": 1, "mppt": 2, "roofIndex": 0, "modules": "11-18"}]})");
    // The record goes through the same edit function that takes the project, and its result is
    // what gets stored, not the raw record. Both strings sit on device 1 although two units are
    // planned.
    project["electricalDesign"]["singleLine"]["plannedGeneration"] = applyPlannedGenerationEdit(project, record);
    const Lines points = listElectricianPlanOpenPoints(project);
    EXPECT_FALSE(contains(points, kAssignment));
    const Lines planned = checkPlannedStrings(project);
    // Without this check an empty result would let the loop below pass without testing a single
    // sentence.
    ASSERT_FALSE(planned.empty());
    for (const std::string& sentence : planned) {
        // The planned-string sentences take the place of the assignment sentence, between the
        // voltage level and the approval.
        EXPECT_GT(indexOf(points, sentence), indexOf(points, kLevel)) << sentence;
        EXPECT_LT(indexOf(points, sentence), indexOf(points, kApproval)) << sentence;
    }
}

}  // namespace
}  // namespace vantero
