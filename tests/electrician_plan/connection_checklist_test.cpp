/*
 * Pins which items the connection checklist holds for a project, in which order, and when an item
 * counts as checked. Plan settings and project data select the items, review notes with a matching
 * stamp and a source tick them, and checkMeteringAgainstFeedIn supplies the text of the conflict
 * item. A documented cabinet assessment removes its item instead of ticking it. The tests start
 * from the small project of planProject and switch on the condition they are about.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/connection_checklist.hpp"

namespace vantero {
namespace {

using Texts = std::vector<std::string>;

// The voltage level is passed in because it selects a block of items. Battery and full feed-in
// start switched off, so the base list holds no storage item and no conflict.
Json planProject(const char* voltageLevel) {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["voltageLevel"] = voltageLevel;
    return Json{{"electricalDesign", plan},
                {"system", {{"surfaces", Json::array({Json{{"name", "Süd"}, {"kwp", 9.6}}})}}},
                {"battery", {{"enabled", false}}},
                {"economics", {{"fullFeedIn", false}}}};
}

Texts itemIds(const Json& items) {
    Texts ids;
    for (const Json& item : items) ids.push_back(item["id"].get<std::string>());
    return ids;
}

TEST(ConnectionChecklist, EmptyOutsideThePlanningScope) {
    Json project = planProject("unknown");
    project["electricalDesign"]["enabled"] = false;
    // A stored review note does not bring the list back while the plan is switched off.
    project["electricalDesign"]["reviews"]["connection"] = Json{{"stamp", "x"}, {"source", "TAB"}};
    EXPECT_TRUE(buildConnectionChecklist(project).empty());
    EXPECT_TRUE(buildConnectionChecklist(Json::object()).empty());
}

TEST(ConnectionChecklist, ItemsByVoltageLevelAndConditions) {
    // An unknown level yields the single item level. Low voltage puts lv and cabinet in its place,
    // medium voltage mv, station, relay and control.
    EXPECT_EQ(itemIds(buildConnectionChecklist(planProject("unknown"))),
              (Texts{"connection", "tab", "level", "metering", "cabinetAssessment", "protection", "cables",
                     "commissioning"}));
    EXPECT_EQ(itemIds(buildConnectionChecklist(planProject("lv"))),
              (Texts{"connection", "tab", "lv", "cabinet", "metering", "cabinetAssessment", "protection", "cables",
                     "commissioning"}));
    Json project = planProject("mv");
    project["battery"]["enabled"] = true;
    project["system"]["surfaces"][0]["bifacial"] = Json{{"enabled", true}};
    project["ggv"] = Json{{"enabled", true}};
    project["electricalDesign"]["metering"] = "surplus";  // conflicts with the building supply
    const Json items = buildConnectionChecklist(project);
    EXPECT_EQ(itemIds(items), (Texts{"connection", "tab", "mv", "station", "relay", "control", "metering",
                                     "cabinetAssessment", "storage", "meteringConflict", "bifacialCurrent", "ggv",
                                     "protection", "cables", "commissioning"}));
    // The keys are read in stored order, so this also fixes the order in which an item is written
    // out.
    std::vector<std::string> keys;
    for (const auto& [key, value] : items[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (Texts{"id", "text", "checked", "review"}));
    // Index 10 is bifacialCurrent: connection to control take 0 to 5, then metering,
    // cabinetAssessment, storage and meteringConflict take 6 to 9.
    EXPECT_EQ(items[10]["text"],
              "Erhöhte Modulströme durch Rückseitenbestrahlung mit Datenblatt und Auslegungsfall prüfen; Stromfaktor, "
              "DC-Leitungen und Wechselrichtergrenzen entsprechend bemessen.");
}

TEST(ConnectionChecklist, ReviewNotesCountOnlyForTheCurrentStampAndASource) {
    Json project = planProject("lv");
    const std::string stamp = computeElectricalReviewStamp(project);
    project["electricalDesign"]["reviews"]["connection"] = Json{{"stamp", stamp}, {"source", "Netzauskunft 03/26"}};
    // The stamp is the current one, but a source of two spaces is no evidence, so tab stays
    // unchecked.
    project["electricalDesign"]["reviews"]["tab"] = Json{{"stamp", stamp}, {"source", "  "}};
    EXPECT_EQ(computeElectricalReviewStamp(project), stamp);  // notes are outside their own stamp
    Json items = buildConnectionChecklist(project);
    EXPECT_EQ(items[0]["checked"], true);
    EXPECT_EQ(items[0]["review"]["source"], "Netzauskunft 03/26");
    EXPECT_EQ(items[1]["checked"], false);
    // Index 2 is the item lv. It has no stored note, so its review is null and not an empty
    // record.
    EXPECT_EQ(items[2]["review"], nullptr);
    // Approving the metering concept changes the stamp: every note is stale.
    project["electricalDesign"]["meteringApproved"] = true;
    items = buildConnectionChecklist(project);
    EXPECT_EQ(items[0]["checked"], false);
}

TEST(ConnectionChecklist, MeteringConflictsInOrder) {
    Json project = planProject("lv");
    project["economics"]["fullFeedIn"] = true;
    project["electricalDesign"]["metering"] = "surplus";
    project["ggv"] = Json{{"enabled", true}};
    // Surplus metering clashes with full feed-in and with the active ggv supply at once. Both
    // sentences come back, and the checklist joins them with a space into one item.
    EXPECT_EQ(checkMeteringAgainstFeedIn(project),
              (Texts{"Messkonzept mit Verbrauchszweig passt nicht zur eingestellten Volleinspeisung.",
                     "Aktive Gebäudeversorgung benötigt ein GGV- oder individuell abgestimmtes Messkonzept."}));
    const Json items = buildConnectionChecklist(project);
    for (const Json& item : items) {
        if (item["id"] != "meteringConflict") continue;
        EXPECT_EQ(item["text"],
                  "Messkonzept mit Verbrauchszweig passt nicht zur eingestellten Volleinspeisung. Aktive "
                  "Gebäudeversorgung benötigt ein GGV- oder individuell abgestimmtes Messkonzept.");
        EXPECT_EQ(item["checked"], false);
    }
    project["electricalDesign"]["metering"] = "ggv";
    project["economics"]["fullFeedIn"] = false;
    project["ggv"]["enabled"] = false;
    // The reverse of the case above: the ggv concept is chosen while the supply is switched off.
    EXPECT_EQ(checkMeteringAgainstFeedIn(project),
              (Texts{"GGV-Messkonzept gewählt, aber Gebäudeversorgung noch nicht eingerichtet."}));
    project["electricalDesign"]["metering"] = "full";
    EXPECT_EQ(checkMeteringAgainstFeedIn(project),
              (Texts{"Messkonzept Volleinspeisung passt nicht zur eingestellten Eigenverbrauchsrechnung."}));
    // Full feed-in now fits the concept full, so the one sentence left comes from the advisor
    // answer with_pv.
    project["economics"]["fullFeedIn"] = true;
    project["electricalDesign"]["meteringAdvisor"] = Json{{"separateConsumer", "with_pv"}};
    EXPECT_EQ(checkMeteringAgainstFeedIn(project),
              (Texts{"PV-Versorgung des getrennt gezählten Verbrauchers widerspricht der Volleinspeisung."}));
}

TEST(CabinetAssessment, MissingItemsAndCurrency) {
    Json record = readCabinetAssessment(Json::object());
    EXPECT_EQ(checkCabinetAssessment(record),
              (Texts{"Bewertung auswählen.", "Konkreten Befund eintragen.", "Prüfprotokoll / TAB-Nachweis angeben.",
                     "Prüfende Fachkraft angeben.", "Prüfdatum als TT.MM.JJJJ angeben."}));
    // The status replace answers the first point but opens three others: reasons, measures and why
    // a retrofit is not enough. They are listed ahead of the evidence points.
    record["status"] = "replace";
    record["findings"] = "Schrank ohne APZ";
    // The date is filled in, but 30 February does not exist, so the date point stays.
    record["date"] = "2024-02-30";
    EXPECT_EQ(checkCabinetAssessment(record),
              (Texts{"Mindestens einen Grund auswählen.", "Erforderliche Maßnahmen beschreiben.",
                     "Begründen, warum eine Ertüchtigung nicht ausreicht.", "Prüfprotokoll / TAB-Nachweis angeben.",
                     "Prüfende Fachkraft angeben.", "Prüfdatum als TT.MM.JJJJ angeben."}));

    Json project = planProject("lv");
    Json& stored = project["electricalDesign"]["cabinetAssessment"];
    // This replaces the whole record and leaves it without a stamp; complete answers alone are not
    // current.
    stored = Json{{"status", "adequate"}, {"findings", "Ausreichend"}, {"source", "Protokoll 12"},
                  {"reviewer", "M. Elektro"}, {"date", "2026-03-01"}};
    EXPECT_FALSE(isCabinetAssessmentCurrent(project));
    // The stamp has to be computed once the answers are in place, because it covers them.
    stored["stamp"] = computeCabinetAssessmentStamp(project);
    EXPECT_TRUE(isCabinetAssessmentCurrent(project));
    // The documented assessment drops out of the checklist.
    for (const Json& item : buildConnectionChecklist(project)) EXPECT_NE(item["id"], "cabinetAssessment");
    // The battery lies outside the plan but is covered by the stamp, so switching it on ends the
    // assessment.
    project["battery"]["enabled"] = true;
    EXPECT_FALSE(isCabinetAssessmentCurrent(project));
}

}  // namespace
}  // namespace vantero
