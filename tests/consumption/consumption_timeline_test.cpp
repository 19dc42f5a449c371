/*
 * Checks which sentence validateConsumptionTimeline throws for a broken timeline, and that valid
 * ones pass. The tests start from timelineProject, which passes in both modes, put in a fault
 * through timelineOf and read the outcome through check. The loose mode looks at format, types and
 * ranges; the strict mode adds completeness and contradictions, but only while the timeline is
 * enabled. Since one sentence is reported per call, a second fault in the same project shows which
 * rule is tested first.
 */
#include <gtest/gtest.h>

#include "consumption/consumption_timeline.hpp"
#include "consumption/demand_helpers.hpp"
#include "consumption_fixtures.hpp"
#include "document/clock.hpp"
#include "support/timeline_fixture.hpp"

namespace vantero {
namespace {

using testing_fixtures::failureOf;
using testing_support::completeTimelineVehicle;
using testing_support::timelineCopMap;

// A strict-ready project: timeline enabled and confirmed, one vehicle and
// a complete heat pump with a 3 × 2 map.
Json timelineProject() {
    Json project = testing_fixtures::baseProject();
    // The strict check of an enabled heat pump asks for hourly outdoor temperatures; without this
    // entry it would stop there.
    project["location"]["weather"] = Json::object({{"hours", 8760}});
    Json timeline = defaultTimelineRecord();
    timeline["enabled"] = true;
    timeline["confirmed"] = true;
    timeline["source"] = "Betriebsplanung mit Kunde";
    timeline["vehicles"].push_back(completeTimelineVehicle("ev-1"));
    // Refers into timeline, so the block has to be filled before timeline is moved into the
    // project below. The temperatures stay at their defaults, on which the contradiction cases
    // further down rely.
    Json& thermal = timeline["thermal"];
    thermal["enabled"] = true;
    thermal["source"] = "Datenblatt WP";
    thermal["annualSpaceKwh"] = 9000.0;
    thermal["annualDhwKwh"] = 2000.0;
    thermal["volumeL"] = 500.0;
    thermal["lossWK"] = 2.0;
    thermal["electricMaxKw"] = 4.0;
    thermal["backupKw"] = 0.0;
    thermal["cop"] = timelineCopMap(3, 2);
    project["consumption"]["timeline"] = std::move(timeline);
    return project;
}

// Returns the sentence of the failure, or "" when the project passes, so one comparison covers
// both outcomes.
std::string check(const Json& project, bool strict) {
    return failureOf([&] { validateConsumptionTimeline(project, strict); });
}

// Returns a reference into the project, so edits land in place. The tests fetch it anew after each
// reassignment of project instead of keeping it.
Json& timelineOf(Json& project) { return project["consumption"]["timeline"]; }

TEST(ConsumptionTimeline, AbsentOrDisabledTimelinePasses) {
    Json project = testing_fixtures::baseProject();
    EXPECT_EQ(check(project, true), "");
    project["consumption"]["timeline"] = defaultTimelineRecord();
    EXPECT_EQ(check(project, false), "");
    EXPECT_EQ(check(project, true), "");
    // Disabled: vehicles with null energies and an empty map pass strict mode too.
    Json vehicle = defaultTimelineVehicle();
    // The default vehicle has an empty id. It gets a filled one here because ids are checked in
    // the loose mode too, where one made of blanks is refused.
    vehicle["id"] = "ev-a";
    timelineOf(project)["vehicles"].push_back(vehicle);
    EXPECT_EQ(check(project, true), "");
    EXPECT_EQ(check(timelineProject(), true), "");
    EXPECT_EQ(check(timelineProject(), false), "");
}

// The record's own format comes first, then the project version, then the contents. A wrong
// version number, a text in place of a boolean and an array in place of the record share one
// sentence.
TEST(ConsumptionTimeline, RecordFormatAndProjectVersion) {
    Json project = timelineProject();
    timelineOf(project)["version"] = 2;
    EXPECT_EQ(check(project, false), "Zeitachsenformat ungültig.");
    project = timelineProject();
    timelineOf(project)["confirmed"] = "ja";
    EXPECT_EQ(check(project, false), "Zeitachsenformat ungültig.");
    project = timelineProject();
    timelineOf(project) = Json::array();
    EXPECT_EQ(check(project, false), "Zeitachsenformat ungültig.");

    project = timelineProject();
    project["schemaVersion"] = 23;
    timelineOf(project)["source"] = nullptr;  // not looked at before the version
    EXPECT_EQ(check(project, false), "Viertelstunden-, Fahrzeug- und Wärmemodell benötigt Projektformat 24.");
    // The null source is still in place. At 23 the version sentence hid it; at 24, the lowest
    // version accepted, the check goes on and reports it.
    project["schemaVersion"] = 24;
    EXPECT_EQ(check(project, false), "Quelle der Betriebsplanung: Text mit höchstens 2.000 Zeichen erforderlich.");
}

TEST(ConsumptionTimeline, VehicleRules) {
    struct Case {
        const char* key;
        Json value;
        const char* sentence;
    };
    // Each case spoils one key of the first vehicle. Arrival is a whole quarter-hour index of the
    // day, 0 to 95, so 32.5 is refused although it lies within the range. An id of blanks gets the
    // uniqueness sentence, not the one about text length.
    const Case cases[] = {
        {"name", nullptr, "Name: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"id", std::string(1001, 'a'), "Kennung: Text mit höchstens 1.000 Zeichen erforderlich."},
        {"id", "   ", "Fahrzeugkennungen müssen eindeutig sein."},
        {"mode", "nachts", "Ladestrategie ungültig."},
        {"arrival", 32.5, "Tägliche Ankunft: gültige Zahl von 0 bis 95 erforderlich."},
        {"arrival", 96, "Tägliche Ankunft: gültige Zahl von 0 bis 95 erforderlich."},
        {"capacityKwh", 0.05, "Nutzbare Fahrzeugbatterie: gültige Zahl von 0,1 bis 1.000 erforderlich."},
        {"powerKw", 0, "Lade-/Entladeleistung: gültige Zahl von 0,01 bis 1.000 erforderlich."},
        {"efficiency", 1.2, "Wirkungsgrad: gültige Zahl von 0,5 bis 1 erforderlich."},
    };
    for (const Case& c : cases) {
        Json project = timelineProject();
        timelineOf(project)["vehicles"][0][c.key] = c.value;
        EXPECT_EQ(check(project, false), c.sentence) << c.key;
    }
    Json project = timelineProject();
    // A missing name is refused just like the null in the table.
    timelineOf(project)["vehicles"][0].erase("name");
    EXPECT_EQ(check(project, false), "Name: Text mit höchstens 1.000 Zeichen erforderlich.");

    project = timelineProject();
    timelineOf(project)["vehicles"].push_back(completeTimelineVehicle("ev-1"));
    EXPECT_EQ(check(project, false), "Fahrzeugkennungen müssen eindeutig sein.");
    // Ids are compared as written: a trailing blank makes "ev-1 " differ from "ev-1", so both may
    // stand side by side.
    timelineOf(project)["vehicles"][1]["id"] = "ev-1 ";
    EXPECT_EQ(check(project, false), "");

    project = timelineProject();
    // With the vehicle already there this makes 21. The ids "0v" to "19v" all differ, so the
    // duplicate rule cannot answer in place of the limit.
    for (int i = 0; i < 20; ++i) timelineOf(project)["vehicles"].push_back(completeTimelineVehicle(std::to_string(i) + "v"));
    EXPECT_EQ(check(project, false), "Höchstens 20 Fahrzeugmodelle.");

    project = timelineProject();
    timelineOf(project)["vehicles"].push_back(42);
    EXPECT_EQ(check(project, false), "Fahrzeugeintrag ungültig.");
}

TEST(ConsumptionTimeline, VehicleCompletenessOnlyInStrictEnabledMode) {
    Json project = timelineProject();
    // Arrival after departure means a stay across midnight: quarter 80 is 20:00 and quarter 28 is
    // 07:00, a window of 44 quarters or 11 hours.
    timelineOf(project)["vehicles"][0]["arrival"] = 80;
    timelineOf(project)["vehicles"][0]["departure"] = 28;  // overnight
    EXPECT_EQ(check(project, true), "");

    struct Case {
        const char* key;
        Json value;
        const char* sentence;
    };
    // Each value is in range on its own, which the loose check below confirms. A null gets the
    // sentence on completeness; the others clash with the rest of the vehicle or leave the source
    // blank. The numbers depend on those in completeTimelineVehicle, so changing that sample can
    // make a case pass.
    const Case cases[] = {
        {"efficiency", nullptr, "Fahrzeugwerte vollständig eintragen."},
        {"arrival", 28, "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen."},
        {"dailyDriveKwh", 55.0, "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen."},
        {"initialKwh", 61.0, "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen."},
        {"minimumKw", 12.0, "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen."},
        {"source", " ", "Fahrzeugquelle, Kapazität, Ladeleistung oder Anwesenheitsfenster prüfen."},
    };
    for (const Case& c : cases) {
        Json strictProject = timelineProject();
        timelineOf(strictProject)["vehicles"][0][c.key] = c.value;
        EXPECT_EQ(check(strictProject, true), c.sentence) << c.key;
        EXPECT_EQ(check(strictProject, false), "") << c.key;
        // The same fault no longer counts once the timeline is off, even in strict mode.
        timelineOf(strictProject)["enabled"] = false;
        EXPECT_EQ(check(strictProject, true), "") << c.key;
    }
}

TEST(ConsumptionTimeline, ThermalBlockAndMap) {
    struct Case {
        const char* key;
        Json value;
        const char* sentence;
    };
    const Case cases[] = {
        {"enabled", nullptr, "Wärmemodell ungültig."},
        {"source", 5, "Wärme-/Herstellerquelle: Text erforderlich."},
        {"mode", "eco", "Wärmestrategie ungültig."},
        {"heatingLimitC", -25, "Heizgrenztemperatur: gültige Zahl von −20 bis 30 erforderlich."},
        {"maximumC", 96, "PV-Solltemperatur höchstens: gültige Zahl von 0 bis 95 erforderlich."},
        {"volumeL", 0.5, "Netto-Wasservolumen des Puffers: gültige Zahl von 1 bis 1.000.000 erforderlich."},
        {"annualSpaceKwh", "9000", "Jährlicher Raumwärmebedarf: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"cop", Json::object(), "COP-Kennfeld ungültig."},
    };
    for (const Case& c : cases) {
        Json project = timelineProject();
        timelineOf(project)["thermal"][c.key] = c.value;
        // Switching the block off shows that its fields are checked even when the heat pump is not
        // used. The case that spoils "enabled" itself must keep its null, or this line would
        // repair it. Comparing with a std::string compares the letters, not the pointers.
        timelineOf(project)["thermal"]["enabled"] = c.key == std::string("enabled") ? Json(nullptr) : Json(false);
        EXPECT_EQ(check(project, false), c.sentence) << c.key;
    }
    Json project = timelineProject();
    timelineOf(project)["thermal"]["enabled"] = false;
    // A map of 101 × 1 points is refused as a whole, with the same sentence as a map that is no
    // array.
    timelineOf(project)["thermal"]["cop"] = timelineCopMap(101, 1);
    EXPECT_EQ(check(project, false), "COP-Kennfeld ungültig.");

    // A repeated point fails in every mode, also with the heat pump off.
    project = timelineProject();
    timelineOf(project)["enabled"] = false;
    timelineOf(project)["thermal"]["enabled"] = false;
    // A copy of the second point with another COP. It still counts as a repeat, so a point is
    // identified by its temperatures and not by the values measured there.
    Json duplicate = timelineOf(project)["thermal"]["cop"][1];
    duplicate["cop"] = 4.0;
    timelineOf(project)["thermal"]["cop"].push_back(duplicate);
    EXPECT_EQ(check(project, false), "Kennfeldpunkt doppelt.");

    project = timelineProject();
    timelineOf(project)["thermal"]["cop"][2].erase("thermalKw");
    EXPECT_EQ(check(project, false), "Heizleistung kW: gültige Zahl von 0,01 bis 10.000 erforderlich.");
    // Puts a valid power back first, so that the air temperature, one degree above its limit, is
    // the only fault left.
    timelineOf(project)["thermal"]["cop"][2]["thermalKw"] = 8.0;
    timelineOf(project)["thermal"]["cop"][2]["airC"] = 61;
    EXPECT_EQ(check(project, false), "Außenluft °C: gültige Zahl von −50 bis 60 erforderlich.");
    timelineOf(project)["thermal"]["cop"][2] = "Punkt";
    EXPECT_EQ(check(project, false), "Kennfeldpunkt ungültig.");
}

// Each block starts from a fresh project and breaks one strict rule, because a fault left over
// could answer first. Several rules guard against counting the same energy twice: a measured
// total, the flat vehicle profile and the flat heat pump profile may not stand beside the models
// of the timeline.
TEST(ConsumptionTimeline, StrictRulesOfAnEnabledTimeline) {
    Json project = timelineProject();
    timelineOf(project)["confirmed"] = false;
    EXPECT_EQ(check(project, true), "Viertelstunden-Betriebsannahmen prüfen und bestätigen.");
    EXPECT_EQ(check(project, false), "");

    project = timelineProject();
    project["consumption"]["profile"] = "measured";
    EXPECT_EQ(check(project, true),
              "Ein Gesamtmesslastgang enthält Fahrzeuge und Wärme bereits. Zusätzliche Modelle nur mit getrenntem "
              "Grundverbrauch verwenden.");

    project = timelineProject();
    project["consumption"]["ev"]["enabled"] = true;
    EXPECT_EQ(check(project, true), "Altes pauschales Fahrzeugprofil abwählen, damit die Ladung nicht doppelt zählt.");

    project = timelineProject();
    project["location"].erase("weather");
    timelineOf(project)["thermal"]["volumeL"] = nullptr;  // completeness comes after the weather
    EXPECT_EQ(check(project, true), "Wärmemodell benötigt stündliche Außentemperaturen.");

    project = timelineProject();
    project["consumption"]["heatPump"]["enabled"] = true;
    EXPECT_EQ(check(project, true), "Pauschales Wärmepumpenprofil abwählen, damit die Wärme nicht doppelt zählt.");

    project = timelineProject();
    // Null means not entered and is refused, whereas the 0.0 of timelineProject is a valid answer
    // for having no backup.
    timelineOf(project)["thermal"]["backupKw"] = nullptr;
    EXPECT_EQ(check(project, true), "Wärmebedarf, Puffer, Verluste, Leistung und Quelle vollständig erfassen.");

    struct Temperatures {
        const char* key;
        double value;
    };
    // Each value breaks the order of the defaults, which are room 20, minimum 30, comfort 45 and
    // maximum 60. A room of 35 lies above the minimum, a maximum of 30 below the comfort value,
    // and a comfort value of 20 below the minimum.
    for (const Temperatures& t : {Temperatures{"roomC", 35}, Temperatures{"maximumC", 30},
                                  Temperatures{"initialC", 61}, Temperatures{"comfortC", 20}}) {
        project = timelineProject();
        timelineOf(project)["thermal"][t.key] = t.value;
        // The start temperature actually checked is 60.5, half a degree above the maximum, and not
        // the 61 of the list.
        if (std::string(t.key) == "initialC") timelineOf(project)["thermal"]["initialC"] = 60.5;
        EXPECT_EQ(check(project, true), "Puffertemperaturen widersprechen sich.") << t.key;
    }

    project = timelineProject();
    // Removes the last of the six points, so one pair of air and water temperatures has no value.
    // The maps of 3 × 1 and 4 × 1 after it both lack a second temperature on one axis, yet get
    // different sentences: three points are too few for a 2 × 2 map, four are enough in number but
    // form no such rectangle.
    timelineOf(project)["thermal"]["cop"].erase(5);
    EXPECT_EQ(check(project, true), "Vollständiges rechteckiges COP-/Leistungskennfeld erforderlich.");
    timelineOf(project)["thermal"]["cop"] = timelineCopMap(3, 1);
    EXPECT_EQ(check(project, true), "COP und Heizleistung für mindestens zwei Luft- und zwei Wassertemperaturen angeben.");
    timelineOf(project)["thermal"]["cop"] = timelineCopMap(4, 1);
    EXPECT_EQ(check(project, true), "Vollständiges rechteckiges COP-/Leistungskennfeld erforderlich.");

    project = timelineProject();
    project["ggv"] = Json::object({{"enabled", true}});
    // With the heat pump off, the vehicle alone is enough to clash with the GGV. Disabling the
    // timeline lifts the rule.
    timelineOf(project)["thermal"]["enabled"] = false;
    EXPECT_EQ(check(project, true),
              "GGV: zusätzliche Verbraucher einem konkreten Teilnehmerzähler zuordnen; globale Zusatzmodelle nicht "
              "gleichzeitig verwenden.");
    timelineOf(project)["enabled"] = false;
    EXPECT_EQ(check(project, true), "");
}

TEST(ConsumptionTimeline, NewVehicleIdsComeFromTheClock) {
    // The clock is declared before the scope that uses it and is therefore destroyed after it. The
    // id is "ev-" followed by the clock's number, so it can be foretold here.
    const FixedClock clock(1735689600123456LL);
    const ScopedClock scoped(clock);
    const Json vehicle = newTimelineVehicle();
    EXPECT_TRUE(textIs(jsonAt(vehicle, "id"), "ev-1735689600123456"));
    // Comparing the written text fixes the order of the keys as well as the values. Null marks a
    // number not yet entered; arrival 72 and departure 28 stand for 18:00 and 07:00.
    EXPECT_EQ(writeJson(defaultTimelineVehicle()),
              R"({"id":"","name":"","source":"","capacityKwh":null,"initialKwh":null,"targetKwh":null,)"
              R"("dailyDriveKwh":null,"arrival":72,"departure":28,"powerKw":null,"minimumKw":null,)"
              R"("efficiency":null,"mode":"pv"})");
    const Json record = defaultTimelineRecord();
    EXPECT_EQ(writeJson(jsonAt(record, "thermal")), writeJson(defaultThermalBlock()));
}

}  // namespace
}  // namespace vantero
