/*
 * Feeds project records to the metering advisor and checks the advice it returns: suggested
 * concepts, notes, the flag for applying the result, and the summary. Each scenario starts from
 * the same fresh project and changes only the answers it is about. Notes are compared as a
 * complete ordered list in the rule table, so an extra, lost or moved note fails. Separate tests
 * cover the shape of the result, the difference between a home and a park, and the unit counts
 * quoted for a shared supply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/metering_advisor.hpp"

namespace vantero {
namespace {

using Texts = std::vector<std::string>;

// Expected while separateConsumer is unanswered. The park test also searches for this exact text
// to prove that it is absent there.
const char* const kAskSeparate =
    "Noch klären: Soll ein Verbraucher einen eigenen Abrechnungszähler erhalten und mit PV-Strom versorgt werden?";
// Expected while otherGenerators is unanswered; an answer of "no" is enough to remove it.
const char* const kAskOthers =
    "Noch klären: Gibt es weitere Erzeugungsanlagen, Altanlagen oder unterschiedliche Vergütungen?";
// Closes the note list whenever the voltage is still unknown. A plan with no voltageLevel key at
// all does not get it, as the "consumer without PV" row shows.
const char* const kVoltageOpen =
    "Die Anschlussspannung ist noch offen. Erst mit ihr lassen sich Messort und Anforderungen an die Messung "
    "festlegen.";
// Leads the notes in both shared supply rows, ahead of the open questions.
const char* const kVirtualMeter =
    "Ein virtueller Summenzähler ist eine Berechnung aus Messwerten und kein Gerät im Strompfad. Anforderungen an "
    "Nichtteilnehmer und einen Reserve-Zählerplatz folgen dem örtlichen Konzept.";
// Follows from inputMode "building", where only totals are known and no individual units.
const char* const kBuildingTotals =
    "Die Nutzungseinheiten stammen noch aus Gebäude-Gesamtzahlen. Mieter, Teilnahme und Messstellen einzeln "
    "aufnehmen.";
// Needs both an active shared supply and full feed-in. It comes with canApply false, because the
// two settings exclude each other.
const char* const kGgvContradiction =
    "Widerspruch: GGV benötigt lokale Stromnutzung; in der Wirtschaftlichkeit ist Volleinspeisung eingestellt. "
    "Zuerst diese Projektangaben klären.";
// The coupling field decides between this note and the DC one, and only once storage is enabled.
const char* const kAcStorage =
    "AC-Speicher mit eigenem Speicherwechselrichter: Den Abgang auf der richtigen Seite der Abrechnungszähler "
    "anschließen und im Schaltplan zeigen.";
const char* const kDcStorage =
    "DC-Speicher am Batterieanschluss des Hybridwechselrichters: Dessen AC-Messung erfasst PV und Speicher "
    "gemeinsam. Für die Abrechnung ist die Energieabgrenzung gesondert festzulegen.";
// Expected when neither storage direction is answered; it then stands in the place of the notes on
// excluded or combined directions.
const char* const kStorageOpen =
    "Netzladung und Rückspeisung des Speichers sind noch nicht vollständig festgelegt. Ohne diese Angaben bleibt die "
    "Speicher-Messabgrenzung offen.";
// Expected when a direction is ruled out, here with gridCharging "yes" and storageExport "no".
const char* const kExcluded =
    "Ausgeschlossene Lade- oder Einspeiserichtungen müssen technisch umgesetzt und nachgewiesen werden. Eine Auswahl "
    "in dieser Planung setzt keine Gerätesperre.";
// Expected only when both directions are answered "yes".
const char* const kBothDirections =
    "Netzladung und Rückspeisung sind vorgesehen: Herkunft und Abrechnung der gespeicherten Energie nachweisen. "
    "Netzbezug darf nicht ungeprüft als PV-Erzeugung abgerechnet werden.";
// Added after the storage notes when a shared supply and storage are active together.
const char* const kGgvStorage =
    "Bei GGV den Speicherbetrieb in die viertelstündliche Zuordnung einbeziehen; ein gemeinsamer Hybrid-AC-Zähler "
    "liefert allein keine getrennte PV- und Speichermenge.";
// Takes the place of the open voltage note once the level is "mv"; a level of "lv" brings neither
// in the table.
const char* const kMv =
    "Mittelspannung: Messort vor/hinter dem Transformator, Strom-/Spannungswandler, Zählrichtung und "
    "Verlustzuordnung mit dem Messstellenbetreiber abstimmen.";

// A project whose plan was just taken into scope: every answer open,
// connection voltage unknown, no storage, no shared supply.
Json newPlanProject() {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    return Json::object({{"electricalDesign", plan},
                         {"economics", Json::object({{"fullFeedIn", false}})},
                         {"battery", Json::object({{"enabled", false}, {"coupling", "ac"}})},
                         {"ggv", Json::object({{"enabled", false}})},
                         {"consumption", Json::object({{"annualKwh", 12000}})}});
}

// Sets one advisor answer in place. The voltage level sits one level higher, directly in
// electricalDesign, so the cases write it themselves.
void answer(Json& p, const char* key, const char* value) { p["electricalDesign"]["meteringAdvisor"][key] = value; }

// Reduces the suggestions to their kinds in the order given, so a comparison checks ranking and
// count together.
Texts kinds(const Json& result) {
    Texts out;
    for (const Json& s : result["suggestions"]) out.push_back(s["kind"].get<std::string>());
    return out;
}

TEST(MeteringAdvisor, NewProjectSuggestsSurplusThenCascade) {
    const Json result = recommendMeteringConcept(newPlanProject());
    // Order carries meaning: the first entry is the main proposal, the second is titled as an
    // alternative for a separate tariff.
    EXPECT_EQ(kinds(result), (Texts{"surplus", "cascade"}));
    EXPECT_EQ(result["suggestions"][1]["title"], "Alternative bei getrenntem Tarif: Kaskade prüfen");
    // Wrapping the texts in Json compares the whole array at once, including its order and length.
    EXPECT_EQ(result["notes"], Json(Texts{kAskSeparate, kAskOthers, kVoltageOpen}));
    EXPECT_EQ(result["canApply"], true);
    EXPECT_EQ(result["summary"], "Eigenverbrauch / Überschuss · keine GGV · ohne Speicher");
    // Stops the test here if the count differs, so that index 2 below is not read from a shorter
    // list.
    ASSERT_EQ(result["nextSteps"].size(), 3u);
    EXPECT_EQ(result["nextSteps"][2],
              "Messanordnung in den Schaltplan übernehmen und die tatsächliche Freigabe mit Nachweis dokumentieren.");
    std::vector<std::string> keys;
    for (const auto& [key, value] : result.items()) keys.push_back(key);
    // The expected keys are not in alphabetical order, so this holds only while Json keeps the
    // order in which they were inserted.
    EXPECT_EQ(keys, (Texts{"suggestions", "notes", "canApply", "summary", "nextSteps"}));
}

TEST(MeteringAdvisor, RulesInOrder) {
    struct Case {
        const char* name;
        // Applied to a fresh project before the advisor runs.
        std::function<void(Json&)> change;
        Texts kinds;
        Texts notes;
        bool canApply;
        const char* summary;
    };
    // Captured by reference in two of the cases below; it lives in the test body and so outlasts
    // the loop that calls them.
    const auto ggvUnits = [](Json& p) {
        // Building totals: six units, four of them take part.
        p["ggv"] = Json::object({{"enabled", true}, {"inputMode", "building"}, {"unitCount", 6},
                                 {"participantCount", 4}});
    };
    // The rows fix which rule wins. Other generators beat full feed-in and a consumer with PV,
    // leaving "custom" with no notes and canApply false. An active shared supply beats full
    // feed-in. "custom" alone does not block: for a consumer without PV, canApply stays true. Open
    // questions do not block either. Notes keep one sequence: shared supply, open questions,
    // storage, voltage last.
    const std::vector<Case> cases = {
        {"full feed-in, other generators, consumer with PV",
         [](Json& p) {
             p["economics"]["fullFeedIn"] = true;
             answer(p, "otherGenerators", "yes");
             answer(p, "separateConsumer", "with_pv");
             p["electricalDesign"]["voltageLevel"] = "lv";
         },
         {"custom"},
         {},
         false,
         "Volleinspeisung · keine GGV · ohne Speicher"},
        {"full feed-in alone",
         [](Json& p) {
             p["economics"]["fullFeedIn"] = true;
             answer(p, "otherGenerators", "no");
             answer(p, "separateConsumer", "none");
             p["electricalDesign"]["voltageLevel"] = "mv";
         },
         {"full"},
         {kMv},
         true,
         "Volleinspeisung · keine GGV · ohne Speicher"},
        {"consumer with PV",
         [](Json& p) {
             answer(p, "separateConsumer", "with_pv");
             answer(p, "otherGenerators", "no");
         },
         {"cascade"},
         {"Ein separater Tarif benötigt die Zustimmung des Lieferanten und ein passendes Messkonzept. Eine Kaskade "
          "ist eine mögliche Lösung, keine allgemeine Pflicht für Wärmepumpen oder Wallboxen.",
          kVoltageOpen},
         true,
         "Eigenverbrauch / Überschuss · keine GGV · ohne Speicher"},
        {"consumer without PV",
         [](Json& p) {
             answer(p, "separateConsumer", "without_pv");
             // Removes the key instead of leaving it at its unknown value, which is a different
             // state: no voltage note is expected.
             p["electricalDesign"].erase("voltageLevel");
         },
         {"custom"},
         {kAskOthers},
         true,
         "Eigenverbrauch / Überschuss · keine GGV · ohne Speicher"},
        {"shared supply from building totals with full feed-in",
         [&](Json& p) {
             ggvUnits(p);
             p["economics"]["fullFeedIn"] = true;
         },
         {"ggv"},
         {kVirtualMeter, kBuildingTotals, kGgvContradiction, kAskSeparate, kAskOthers, kVoltageOpen},
         false,
         "Volleinspeisung · GGV aktiv · ohne Speicher"},
        {"AC storage with open directions",
         [](Json& p) { p["battery"]["enabled"] = true; },
         {"surplus", "cascade"},
         {kAskSeparate, kAskOthers, kAcStorage, kStorageOpen, kVoltageOpen},
         true,
         "Eigenverbrauch / Überschuss · keine GGV · AC-Speicher"},
        {"DC storage, grid charging only",
         [](Json& p) {
             // Replaces the whole battery object, so nothing of the default AC coupling remains.
             p["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}});
             answer(p, "gridCharging", "yes");
             answer(p, "storageExport", "no");
         },
         {"surplus", "cascade"},
         {kAskSeparate, kAskOthers, kDcStorage, kExcluded, kVoltageOpen},
         true,
         "Eigenverbrauch / Überschuss · keine GGV · DC-Speicher"},
        {"storage both ways with shared supply",
         [&](Json& p) {
             ggvUnits(p);
             p["battery"]["enabled"] = true;
             answer(p, "gridCharging", "yes");
             answer(p, "storageExport", "yes");
         },
         {"ggv"},
         {kVirtualMeter, kBuildingTotals, kAskSeparate, kAskOthers, kAcStorage, kBothDirections, kGgvStorage,
          kVoltageOpen},
         true,
         "Eigenverbrauch / Überschuss · GGV aktiv · AC-Speicher"},
        {"storage answers unused while storage is off",
         [](Json& p) {
             answer(p, "gridCharging", "yes");
             answer(p, "storageExport", "yes");
             // Coupling and both direction answers are set while enabled stays false. Neither the
             // notes nor the summary may mention storage.
             p["battery"]["coupling"] = "dc";
         },
         {"surplus", "cascade"},
         {kAskSeparate, kAskOthers, kVoltageOpen},
         true,
         "Eigenverbrauch / Überschuss · keine GGV · ohne Speicher"},
        {"flags only count when exactly true",
         [](Json& p) {
             // Text and numbers that merely look true must leave the result the same as for the
             // untouched project.
             p["economics"]["fullFeedIn"] = "true";
             p["ggv"]["enabled"] = 1;
             p["battery"]["enabled"] = "yes";
         },
         {"surplus", "cascade"},
         {kAskSeparate, kAskOthers, kVoltageOpen},
         true,
         "Eigenverbrauch / Überschuss · keine GGV · ohne Speicher"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that changes from one row cannot leak into the next.
        Json project = newPlanProject();
        c.change(project);
        const Json result = recommendMeteringConcept(project);
        EXPECT_EQ(kinds(result), c.kinds) << c.name;
        EXPECT_EQ(result["notes"], Json(c.notes)) << c.name;
        EXPECT_EQ(result["canApply"], c.canApply) << c.name;
        EXPECT_EQ(result["summary"], c.summary) << c.name;
    }
}

// A full-feed-in home keeps its household's purchase on its own metering
// path; a park has no household: it meters its feed-in at the grid
// connection point and is not asked about a consumer with a meter of its own.
TEST(MeteringAdvisor, AParkMetersItsFeedInWithoutAHousehold) {
    const struct Case {
        const char* name;
        bool park;
        const char* meters;
        bool asksForConsumer;
    } cases[] = {
        {"home", false,
         "Einspeisung separat erfassen; Haushaltsbezug bleibt im eigenen Messpfad. Eigenbedarf der Erzeugungsanlage "
         "und eine gegebenenfalls erforderliche Zweirichtungsmessung klären.",
         true},
        {"park", true,
         "Einspeisung am Netzanschlusspunkt erfassen. Eigenbedarf der Erzeugungsanlage und eine gegebenenfalls "
         "erforderliche Zweirichtungsmessung klären.",
         false},
    };
    // Both rows leave separateConsumer unanswered and use full feed-in, so the park setting alone
    // accounts for the different meter text and the missing question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json project = newPlanProject();
        project["economics"]["fullFeedIn"] = true;
        // The home has no groundPark key at all, which also covers projects without that section.
        if (c.park) project["groundPark"] = Json::object({{"enabled", true}});
        const Json result = recommendMeteringConcept(project);
        // Ensures there is exactly one suggestion before index 0 is read. A failure ends the whole
        // test, so a broken home row keeps the park row from running.
        ASSERT_EQ(kinds(result), Texts{"full"});
        EXPECT_EQ(result["suggestions"][0]["meters"], c.meters);
        // Copied into one vector so that the search and its end marker belong to the same
        // container.
        const Texts notes = result["notes"].get<Texts>();
        // Checks both directions: the question must be present for the home and absent for the
        // park.
        EXPECT_EQ(std::find(notes.begin(), notes.end(), kAskSeparate) != notes.end(), c.asksForConsumer);
    }
}

TEST(MeteringAdvisor, SharedSupplyCountsParticipatingUnits) {
    Json project = newPlanProject();
    // Participants and units differ on purpose: with 4 and 6, swapping the two numbers in the
    // sentence would show up as "6 von 4".
    project["ggv"] = Json::object({{"enabled", true}, {"inputMode", "building"}, {"unitCount", 6},
                                   {"participantCount", 4}});
    const Json result = recommendMeteringConcept(project);
    EXPECT_EQ(result["suggestions"][0]["title"], "GGV mit viertelstündlicher Messung");
    EXPECT_EQ(result["suggestions"][0]["why"],
              "Gebäudeversorgung ist aktiviert: 4 von 6 erfassten Nutzungseinheiten nehmen teil.");
}

}  // namespace
}  // namespace vantero
