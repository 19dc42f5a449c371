/*
 * Checks how a park's strings are assigned to inverters, trackers and ports. Most tests build a
 * Park with parkOf, bend a value in its JSON and send it through assign or failureOf to
 * assignParkStrings, which returns a selection with a fingerprint or throws a FormatError whose
 * German sentence is compared word for word. Such a sentence can then go to parkStringLimit, which
 * names the limit behind the refusal. The last two tests start from a whole stored project and
 * cover the trial check, the status lines and the staleness of a stored assignment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "design/design_options.hpp"
#include "design/module_temperatures.hpp"
#include "design/park_equipment.hpp"
#include "design/park_string_check.hpp"
#include "design/park_strings.hpp"
#include "document/format_error.hpp"
#include "parks/park_structure.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using design_fixtures::designProject;
using namespace park_fixtures;

// Inputs of one assignment: the project with its groundPark section and one equipment record per
// group. The two sides are joined by id, so renaming a group or a record on one side alone breaks
// the match.
struct Park {
    Json project;
    Json equipment = Json::array();
};

// Each number in faces is the module count of one surface, and allocations address surfaces by
// their index in that list. Every block gets a record with the same inverter under its own id, so
// the rule of one record per group holds as long as the block ids differ.
Park parkOf(const std::vector<int>& faces, const Json& blocks, const Json& inverter) {
    Park park{designProject(faces)};
    park.project["groundPark"] = Json{{"enabled", true}, {"blocks", blocks}};
    for (const Json& b : blocks) park.equipment.push_back(equipment(b["id"], inverter));
    return park;
}

// Module and options are the same for each call, which leaves the park as the only input that
// varies between tests.
Json assign(const Park& park) {
    return assignParkStrings(park.project, parkModule(), park.equipment, defaultDesignOptions());
}

// Turns a refusal into its sentence and success into an empty string, so one table can hold
// accepted and refused parks. Only FormatError is caught: another exception type escapes and fails
// the test instead of passing as a refusal.
std::string failureOf(const Park& park) {
    try {
        assign(park);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

// Three groups of one unit sharing a surface of 600 modules.
Park threeGroupPark(int lastStrings) {
    // Groups a and b take 10 strings of 20 modules, 200 each, which leaves 200 for c. With
    // lastStrings = 10 the surface is used exactly, 11 asks for 620 modules and 9 leaves 20
    // unused.
    Json blocks = Json::array({block("a", 1, Json::array({allocation(0, 10, 20)})),
                               block("b", 1, Json::array({allocation(0, 10, 20)})),
                               block("c", 1, Json::array({allocation(0, lastStrings, 20)}))});
    // Ten trackers with two inputs give 20 ports per group, more than the strings asked for, so
    // the module count alone decides.
    return parkOf({600}, blocks, parkInverter("wr", 10, 2));
}

TEST(ParkStrings, FirstStringOnSecondTrackerOfFirstUnit) {
    const Json inverter = parkInverter("wr", 2, 1, 1400);  // tracker 1 out of reach for ten modules
    // Each unit needs at least one string, so two strings on two units end up as one per unit.
    Park park = parkOf({20}, Json::array({block("g", 2, Json::array({allocation(0, 2, 10)}))}), inverter);
    const Json result = assign(park);
    const Json& selected = result["selected"];
    ASSERT_EQ(selected["strings"].size(), 2u);
    const Json& first = selected["strings"][0];
    // The id counts inverter, tracker and string from 1, while device, tracker and port count from
    // 0. M2 therefore goes with tracker 1 and S1 with port 0.
    EXPECT_EQ(first["id"], "g-WR1-M2-S1");
    EXPECT_EQ(first["device"], 0);
    EXPECT_EQ(first["tracker"], 1);
    EXPECT_EQ(first["port"], 0);
    EXPECT_EQ(selected["strings"][1]["id"], "g-WR2-M2-S1");
    EXPECT_EQ(selected["strings"][1]["device"], 1);
    EXPECT_EQ(selected["units"], 2);
    // The AC power is summed over the units, 2 × 10 kW.
    EXPECT_DOUBLE_EQ(readNumber(selected["acKw"]), 20.0);
    EXPECT_EQ(selected["devices"][1]["indexInBlock"], 1);
    EXPECT_EQ(selected["devices"][0]["blockId"], "g");
    EXPECT_EQ(first["moduleIndices"].size(), 10u);
    // imp carries the corrected short-circuit current, not the module's MPP current.
    EXPECT_EQ(first["imp"], first["isc"]);
    // 45 K above the 25 °C reference at 0.05 %/K raise 10.8 A to 11.043 A, and the factor 1.25
    // gives about 13.80 A.
    EXPECT_NEAR(readNumber(first["isc"]), 10.8 * (1.0 + 0.0005 * 45.0) * 1.25, 1e-12);
    EXPECT_EQ(result["parkFingerprint"].get<std::string>().size(), 64u);
}

TEST(ParkStrings, RunsAreDeterministic) {
    Park park = threeGroupPark(10);
    const Json one = assign(park);
    const Json two = assign(park);
    EXPECT_EQ(canonicalJson(one["selected"]), canonicalJson(two["selected"]));
    EXPECT_EQ(one["parkFingerprint"], two["parkFingerprint"]);
    // The fingerprint can be recomputed from the inputs alone, without running the search.
    EXPECT_EQ(one["parkFingerprint"],
              fingerprintParkStringInputs(park.project, parkModule(), park.equipment, defaultDesignOptions()));
    EXPECT_EQ(one["selected"]["strings"].size(), 30u);

    // A group's name counts as an input: renaming it changes the fingerprint although no
    // electrical value moves.
    Park changed = park;
    changed.project["groundPark"]["blocks"][0]["name"] = "Anders";
    EXPECT_NE(fingerprintParkStringInputs(changed.project, parkModule(), changed.equipment, defaultDesignOptions()),
              one["parkFingerprint"]);
}

TEST(ParkStrings, TrackersHoldOneSurfaceAndOneLength) {
    // Two surfaces with one string each of equal length: one tracker of two inputs cannot take both.
    Park shared = parkOf({10, 10}, Json::array({block("g", 1, Json::array({allocation(0, 1, 10), allocation(1, 1, 10)}))}),
                         parkInverter("wr", 1, 2));
    // The free second input does not help, because the strings lie on different surfaces.
    EXPECT_EQ(failureOf(shared),
              "Parkgruppe Gruppe g: Strings lassen sich mit diesen Geräte-/MPPT-Grenzen nicht vollständig zuordnen.");
    Park split = parkOf({10, 10}, Json::array({block("g", 1, Json::array({allocation(0, 1, 10), allocation(1, 1, 10)}))}),
                        parkInverter("wr", 2, 2));
    // With a second tracker the same two strings fit, one on each.
    const Json strings = assign(split)["selected"]["strings"];
    EXPECT_NE(strings[0]["tracker"], strings[1]["tracker"]);

    // One surface with 20 + 21 = 41 modules, so only the length tells the strings apart. That is
    // enough to keep them on separate trackers, although each tracker has a second input free.
    Park lengths = parkOf({41}, Json::array({block("g", 1, Json::array({allocation(0, 1, 20), allocation(0, 1, 21)}))}),
                          parkInverter("wr", 2, 2));
    const Json mixed = assign(lengths)["selected"]["strings"];
    EXPECT_EQ(mixed[0]["length"], 21);  // longest first
    EXPECT_NE(mixed[0]["tracker"], mixed[1]["tracker"]);
}

TEST(ParkStrings, Refusals) {
    // An empty message means that the park must be accepted.
    struct Case {
        const char* name;
        Park park;
        const char* message;
    };
    std::vector<Case> cases;
    const Json wr = parkInverter("wr", 10, 2);
    // One string of 20 modules uses the 20-module surface completely, so the base park passes and
    // each case built on it fails through its own change.
    const Json oneBlock = Json::array({block("a", 1, Json::array({allocation(0, 1, 20)}))});

    Park disabled = parkOf({20}, oneBlock, wr);
    disabled.project["groundPark"]["enabled"] = false;
    cases.push_back({"park not enabled", disabled, "Parkbetrieb zuerst einrichten."});

    Park extra = parkOf({20}, oneBlock, wr);
    extra.equipment.push_back(equipment("b", wr));
    cases.push_back({"more equipment than groups", extra, "Jede Parkgruppe benötigt genau einen Gerätedatensatz."});

    // The number of records is right here, but both carry the id a, so counting them would not be
    // enough.
    Park twice = parkOf({20}, Json::array({block("a", 1, Json::array({allocation(0, 1, 10)})),
                                           block("b", 1, Json::array({allocation(0, 1, 10)}))}),
                        wr);
    twice.equipment[1]["id"] = "a";
    cases.push_back({"repeated equipment id", twice, "Jede Parkgruppe benötigt genau einen Gerätedatensatz."});

    // Continues from the previous case and makes the records distinct again, a and b, against
    // groups a and c. Count and uniqueness now hold, so the refusal comes from the lookup by id.
    // It quotes the group's name, not its id.
    Park other = twice;
    other.project["groundPark"]["blocks"][1]["id"] = "c";
    other.project["groundPark"]["blocks"][1]["name"] = "Gruppe c";
    other.equipment[1]["id"] = "b";
    cases.push_back({"groups a/c against a/b", other, "Gerätedaten für Gruppe c fehlen."});

    Park noCurve = parkOf({20}, oneBlock, wr);
    // A record whose curve is not an object is treated like a record that is missing.
    noCurve.equipment[0]["curve"] = "keine";
    cases.push_back({"curve not an object", noCurve, "Gerätedaten für Gruppe a fehlen."});

    Park badBlocks = parkOf({20}, oneBlock, wr);
    badBlocks.project["groundPark"]["blocks"] = "viele";
    // The records are emptied as well, so that none is left over that could draw the refusal about
    // equipment instead.
    badBlocks.equipment = Json::array();
    cases.push_back({"blocks not a list", badBlocks, "Parkdaten ungültig."});

    Park badAllocations = parkOf({20}, oneBlock, wr);
    badAllocations.project["groundPark"]["blocks"][0]["allocations"] = 3;
    cases.push_back({"allocations not a list", badAllocations, "Parkdaten ungültig."});

    Park ac = parkOf({20}, oneBlock, wr);
    // A difference of 1e-7 kW is refused, while the end of this test accepts 1e-9 kW, so the
    // tolerance lies between the two.
    ac.project["groundPark"]["blocks"][0]["unitAcKw"] = 10.0 + 1e-7;
    cases.push_back({"AC power 1e-7 off", ac, "Gerätedaten und AC-Leistung der Parkgruppe widersprechen sich."});

    Park single = parkOf({20}, oneBlock, design_fixtures::inverterVariant("x", [](Json& a) {
                             a["electrical"]["phases"] = 1;
                         }));
    cases.push_back({"single-phase inverter", single, "Gerätedaten und AC-Leistung der Parkgruppe widersprechen sich."});

    Park loss = parkOf({20}, oneBlock, wr);
    // Line losses are calculated from the actual strings, so a flat loss on top would count them
    // twice.
    loss.project["groundPark"]["blocks"][0]["dcLoss"] = 0.02;
    cases.push_back({"flat DC loss", loss,
                     "Pauschalen DC-Verlust der Parkgruppe auf 0 setzen: Leitungsverluste werden mit den "
                     "tatsächlichen Strings gerechnet."});

    // The park has surface 0 only, so index 1 points past the end.
    Park surface = parkOf({20}, Json::array({block("a", 1, Json::array({allocation(1, 1, 20)}))}), wr);
    cases.push_back({"surface outside", surface, "Parkfläche nicht vorhanden."});

    // The unit has no string to take. That refusal comes before the check for unconnected modules,
    // which the 20 free modules would otherwise trigger.
    Park empty = parkOf({20}, Json::array({block("a", 1, Json::array())}), wr);
    cases.push_back({"units without allocations", empty,
                     "Parkgruppe Gruppe a: Strings lassen sich mit diesen Geräte-/MPPT-Grenzen nicht vollständig "
                     "zuordnen."});

    // A surface of 0 modules leaves nothing unconnected, so the missing devices are what gets
    // reported.
    Park idle = parkOf({0}, Json::array({block("a", 0, Json::array())}), wr);
    cases.push_back({"units 0 without allocations", idle, "Keine Parkgeräte."});

    cases.push_back({"one string too many", threeGroupPark(11), "Parkgruppe belegt Module mehrfach."});
    cases.push_back({"modules left over", threeGroupPark(9), "Parkzuordnung lässt belegte Module unverschaltet."});
    cases.push_back({"exact use", threeGroupPark(10), ""});

    for (const Case& c : cases) EXPECT_EQ(failureOf(c.park), c.message) << c.name;

    Park close = parkOf({20}, oneBlock, wr);
    close.project["groundPark"]["blocks"][0]["unitAcKw"] = 10.0 + 1e-9;
    EXPECT_EQ(failureOf(close), "");
}

TEST(ParkStrings, GroupWithoutUnitsAddsNoDevices) {
    // Group b has a record but zero units, which is accepted as long as another group brings
    // devices. An empty allocation list with one unit is refused above.
    Park park = parkOf({20}, Json::array({block("a", 1, Json::array({allocation(0, 1, 20)})), block("b", 0, Json::array())}),
                       parkInverter("wr", 2, 1));
    const Json selected = assign(park)["selected"];
    EXPECT_EQ(selected["devices"].size(), 1u);
    EXPECT_EQ(selected["strings"].size(), 1u);
}

// A search of exactly 60,000 counted steps, worked out by hand from the
// search order. Lengths F 10 > X 8 > M 6 > Z 4 > Y 2; each tracker's voltage
// window takes one band of lengths:
//   trackers 0-8 take M (inputs 1,3,3,3,3,3,4,4,4), 9 takes Z to X (1 input),
//   10 takes X, 11 and 12 take F, 13 takes Y (8 inputs each).
// 16 F strings take 16 steps. X goes first to tracker 9, where Z alone fits,
// so all placements of the five M strings on trackers 0-8 are tried, Z failing
// below each: 1 + 59,957 steps (the sum over d = 0..5 of the sequences of d
// strings within those inputs). Then X on tracker 10, five M, Z and the Y
// strings: 1 + 5 + 1 + y. With y = 4 that is 60,000.
Json bandTracker(const ModuleTemperatures& t, double lowLength, double highLength, int inputs) {
    Json tracker = Json::object();
    // Currents and power lie far above the module's values, so the voltage window and the number
    // of inputs alone decide what fits.
    for (const char* key : {"maxI", "maxIsc", "inputI", "inputIsc"}) tracker[key] = 1000.0;
    tracker["maxPvKw"] = 1000.0;
    tracker["inputs"] = inputs;
    // Halfway to the next length used, so that only the band fits.
    tracker["minV"] = lowLength <= 2 ? 1.0 : t.vmpHot * (lowLength - 1.0);
    // For length 6 the window runs from about 168 V (33.59 × 5) to 323 V (46.14 × 7). Six modules
    // span 202 V to 277 V and fit; four start at 134 V and eight reach 369 V, so both fall
    // outside. The shortest and longest lengths get an open end, 1 V and 1500 V.
    tracker["maxV"] = highLength >= 10 ? 1500.0 : t.vmpCold * (highLength + 1.0);
    return tracker;
}

// The banded inverter of the step budget and its groups: 4 Y strings take
// exactly 60,000 steps, 5 one step more.
Json bandInverter() {
    const ModuleTemperatures t = moduleTemperatures(parkModule()["electrical"], defaultDesignOptions());
    Json trackers = Json::array();
    // The position in this list is the tracker index, and the search tries lower indexes first.
    // Moving an entry changes the number of steps.
    for (const int inputs : {1, 3, 3, 3, 3, 3, 4, 4, 4}) trackers.push_back(bandTracker(t, 6, 6, inputs));
    trackers.push_back(bandTracker(t, 4, 8, 1));
    trackers.push_back(bandTracker(t, 8, 8, 1));
    trackers.push_back(bandTracker(t, 10, 10, 8));
    trackers.push_back(bandTracker(t, 10, 10, 8));
    trackers.push_back(bandTracker(t, 2, 2, 8));
    return design_fixtures::inverterVariant("bands", [&](Json& a) {
        Json& e = a["electrical"];
        // The device limits are opened too: 1500 V matches the widest tracker window, and a start
        // at 1 V admits strings of two modules.
        e["maxDcVoltage"] = 1500;
        e["startVoltage"] = 1;
        e["maxPvKw"] = 1000.0;
        e["trackers"] = trackers;
    });
}

TEST(ParkStrings, StepBudgetBoundary) {
    const Json module = parkModule();
    const ModuleTemperatures t = moduleTemperatures(module["electrical"], defaultDesignOptions());
    Json trackers = Json::array();
    // The same table as in bandInverter. Both have to stay equal, because the search budget case
    // of RefusalsNameTheirLimit relies on the boundary checked here.
    for (const int inputs : {1, 3, 3, 3, 3, 3, 4, 4, 4}) trackers.push_back(bandTracker(t, 6, 6, inputs));
    trackers.push_back(bandTracker(t, 4, 8, 1));
    trackers.push_back(bandTracker(t, 8, 8, 1));
    trackers.push_back(bandTracker(t, 10, 10, 8));
    trackers.push_back(bandTracker(t, 10, 10, 8));
    trackers.push_back(bandTracker(t, 2, 2, 8));
    const Json inverter = design_fixtures::inverterVariant("bands", [&](Json& a) {
        Json& e = a["electrical"];
        e["maxDcVoltage"] = 1500;
        e["startVoltage"] = 1;
        e["maxPvKw"] = 1000.0;
        e["trackers"] = trackers;
    });
    struct Case {
        int tinyStrings;
        std::string message;
    };
    // Four Y strings land on the budget and must still pass, while the fifth goes over it. The
    // pair pins the limit from both sides, so a change in how steps are counted shows here.
    for (const Case& c : {Case{4, ""}, Case{5, "Parkzuordnung überschreitet das Suchbudget. Gruppen oder "
                                               "MPPT-Aufteilung vereinfachen."}}) {
        const Json allocations = Json::array({allocation(0, 16, 10), allocation(0, 1, 8), allocation(0, 5, 6),
                                              allocation(0, 1, 4), allocation(0, c.tinyStrings, 2)});
        // The surface holds exactly what the allocations use, 210 modules with four Y strings and
        // 212 with five, so neither missing nor left-over modules can cause the refusal.
        const int modules = 160 + 8 + 30 + 4 + 2 * c.tinyStrings;
        Park park = parkOf({modules}, Json::array({block("g", 1, allocations)}), inverter);
        EXPECT_EQ(failureOf(park), c.message) << c.tinyStrings;
        // A refused park has no selection to inspect.
        if (!c.message.empty()) continue;
        const Json strings = assign(park)["selected"]["strings"];
        ASSERT_EQ(strings.size(), 27u);
        // Slot order: the M strings on trackers 0, 1, 1, 1 and 2, then Z, X, F, Y.
        EXPECT_EQ(strings[0]["length"], 6);
        // Tracker 0 has one input and tracker 1 has three, so four M strings fill both and the
        // fifth moves on to tracker 2.
        EXPECT_EQ(strings[4]["tracker"], 2);
        EXPECT_EQ(strings[5]["length"], 4);
        EXPECT_EQ(strings[5]["tracker"], 9);  // where X went first
        // Tracker 9 has a single input and is the only one whose window admits Z, so X has to give
        // it up and move here.
        EXPECT_EQ(strings[6]["tracker"], 10);
    }
}

// The limit a refused search names, with its figures. Module figures by
// hand from the sample module (voc 48 V, vmp 40 V, isc 10,8 A, βVoc −0,26,
// βVmp −0,3, αIsc 0,05 %/K) at −15 / 70 °C and the factors 1,03 / 1,25:
// Voc kalt 54,58 V, Voc heiß 41,15 V, Vmp heiß 33,59 V, Vmp kalt 46,14 V,
// Isc heiß 13,80 A per module.
TEST(ParkStrings, RefusalsNameTheirLimit) {
    struct Case {
        const char* name;
        Park park;
        // No value means that the refusal already says what is wrong and no limit is added.
        std::optional<std::string> limit;
    };
    // The change is made before samples::released is applied, so the released article already
    // carries the altered values.
    auto inverterWith = [](const std::function<void(Json&)>& change, int trackers = 2, int inputs = 2) {
        Json inverter = parkInverter("wr", trackers, inputs);
        change(inverter["electrical"]);
        return samples::released(inverter);
    };
    const Json ten = Json::array({allocation(0, 1, 10)});
    std::vector<Case> cases;
    cases.push_back({"strings too long for the DC voltage",
                     parkOf({20}, Json::array({block("g", 1, Json::array({allocation(0, 1, 20)}))}),
                            inverterWith([](Json& e) {
                                // At the cold MPP 20 modules reach 922.9 V and stay within the
                                // lowered tracker window too. Only the cold open-circuit voltage,
                                // 20 × 54.58 V, breaks a limit.
                                e["maxDcVoltage"] = 1000;
                                for (Json& t : e["trackers"]) t["maxV"] = 1000;
                            })),
                     "Erreichte Grenze: höchste DC-Spannung – 20 Module in Reihe ergeben kalt 1.091,6 V, zulässig "
                     "sind 1.000,0 V."});
    // The start is judged by the hot open-circuit voltage, the lower end of what the string
    // offers: 10 × 41.15 V.
    cases.push_back({"strings too short to start",
                     parkOf({10}, Json::array({block("g", 1, ten)}), inverterWith([](Json& e) { e["startVoltage"] = 1000; })),
                     "Erreichte Grenze: Startspannung – 10 Module in Reihe ergeben heiß 411,5 V, der Wechselrichter "
                     "startet ab 1.000,0 V."});
    cases.push_back({"outside the MPP window",
                     parkOf({10}, Json::array({block("g", 1, ten)}), inverterWith([](Json& e) {
                                // Both ends of the string's range, 335.9 V hot and 461.4 V cold,
                                // lie above the 300 V set here.
                                for (Json& t : e["trackers"]) t["maxV"] = 300;
                            })),
                     "Erreichte Grenze: MPP-Spannungsbereich – 10 Module in Reihe liegen bei 335,9 V bis 461,4 V, der "
                     "MPP-Tracker arbeitet von 1,0 V bis 300,0 V."});
    cases.push_back({"string current above one input",
                     parkOf({10}, Json::array({block("g", 1, ten)}), inverterWith([](Json& e) {
                                // Modules in series share one current, so the string carries 13.80
                                // A whatever its length.
                                for (Json& t : e["trackers"]) t["inputI"] = 12.5;
                            })),
                     "Erreichte Grenze: Eingangsstrom – ein String führt 13,8 A, ein Trackereingang erlaubt 12,5 A."});
    cases.push_back({"more strings than inputs",
                     parkOf({30}, Json::array({block("g", 1, Json::array({allocation(0, 3, 10)}))}),
                            parkInverter("wr", 1, 2)),
                     "Erreichte Grenze: Stringeingänge – „Gruppe g“ hat 3 Strings, an 1 Wechselrichter passen "
                     "höchstens 2 Strings (Eingänge, Trackerstrom und Modulrückstrom)."});
    cases.push_back({"more units than strings",
                     parkOf({10}, Json::array({block("g", 2, ten)}), parkInverter("wr", 1, 2)),
                     "Erreichte Grenze: jedes Gerät braucht mindestens einen String – „Gruppe g“ hat 2 "
                     "Wechselrichter, aber 1 String."});
    // Either string alone has 4 kWp and would fit; together they bring 8 kWp to a unit limited to
    // 5 kW.
    cases.push_back({"DC power above the device",
                     parkOf({20}, Json::array({block("g", 1, Json::array({allocation(0, 2, 10)}))}),
                            inverterWith([](Json& e) { e["maxPvKw"] = 5.0; })),
                     "Erreichte Grenze: PV-Leistung je Wechselrichter – „Gruppe g“ hat 8,00 kWp, zulässig sind 1 × "
                     "5,00 kW."});
    cases.push_back({"one tracker for two surfaces",
                     parkOf({10, 10}, Json::array({block("g", 1, Json::array({allocation(0, 1, 10), allocation(1, 1, 10)}))}),
                            parkInverter("wr", 1, 2)),
                     "Erreichte Grenze: ein MPP-Tracker nimmt Strings einer Teilfläche und einer Länge – „Gruppe g“ "
                     "hat 2 Stringarten, aber 1 MPP-Tracker."});
    // The lengths of StepBudgetBoundary with five Y strings: 28 strings, 212 modules and a search
    // just over the budget.
    const Json bands = Json::array({allocation(0, 16, 10), allocation(0, 1, 8), allocation(0, 5, 6), allocation(0, 1, 4),
                                    allocation(0, 5, 2)});
    // The budget group behind a group that fits: the limit names the one that met it.
    Park budget = parkOf({212, 10}, Json::array({block("g", 1, bands)}), bandInverter());
    // Block and record both go to the front. The limit then has to find g by itself and may not
    // simply name the first group.
    budget.project["groundPark"]["blocks"].insert(budget.project["groundPark"]["blocks"].begin(),
                                                  block("a", 1, Json::array({allocation(1, 1, 10)})));
    budget.equipment.insert(budget.equipment.begin(), equipment("a", parkInverter("wr", 1, 1)));
    cases.push_back({"search budget", budget,
                     "Erreichte Grenze: 60.000 Suchschritte je Wechselrichtergruppe – „Gruppe g“ verteilt 28 Strings "
                     "auf 14 MPP-Tracker."});
    Park missing = parkOf({10}, Json::array({block("g", 1, ten)}), parkInverter("wr", 1, 1));
    // The id x matches no group, so the refusal names the group without data and there is no limit
    // to report.
    missing.equipment = Json::array({equipment("x", parkInverter("wr", 1, 1))});
    cases.push_back({"a refusal that names what is missing", missing, std::nullopt});

    for (const Case& c : cases) {
        const std::string refusal = failureOf(c.park);
        // An accepted park would leave no refusal to explain, so the test stops here.
        ASSERT_FALSE(refusal.empty()) << c.name;
        EXPECT_EQ(parkStringLimit(c.park.project, parkModule(), c.park.equipment, defaultDesignOptions(), refusal),
                  c.limit)
            << c.name << ": " << refusal;
    }
}

TEST(ParkStrings, TrialOfTheStoredPark) {
    const Json fits = storedPark(2, 10.0, 12);
    // A successful trial stores nothing: the assignment line below still says that nothing is
    // assigned.
    ParkStringCheck check = checkParkStrings(fits);
    EXPECT_TRUE(check.fits);
    EXPECT_EQ(check.sentence, "Zuordnung möglich: 2 Wechselrichter · 12 Strings · 20,00 kW AC.");
    EXPECT_FALSE(check.limit);
    EXPECT_EQ(parkGroupLines(fits), std::vector<std::string>{"WRG1 · 2 × 10,00 kW · 12 Strings · 120 Module"});
    EXPECT_EQ(parkAssignmentLine(fits), kParkStringsNotAssigned);

    // Two units of 2 × 4 inputs hold 16 strings; the search spends its
    // budget on the 17th, and the limit says why.
    check = checkParkStrings(storedPark(2, 10.0, 17));
    EXPECT_FALSE(check.fits);
    EXPECT_EQ(check.sentence, "Parkzuordnung überschreitet das Suchbudget. Gruppen oder MPPT-Aufteilung vereinfachen.");
    EXPECT_EQ(check.limit, "Erreichte Grenze: Stringeingänge – „WRG1“ hat 17 Strings, an 2 Wechselrichtern passen "
                           "höchstens 16 Strings (Eingänge, Trackerstrom und Modulrückstrom).");

    // The park's own rules come first.
    check = checkParkStrings(storedPark(2, 600.0, 12));
    // 2 × 600 kW make 1,200 kW, above the 1,000 kW allowed. The strings are not the cause, so no
    // limit is given.
    EXPECT_EQ(check.sentence, "Elektrische Infrastruktur: bestehende Grenze 1000 kW AC.");
    EXPECT_FALSE(check.limit);

    Json noModule = fits;
    // Even a missing module comes back as a sentence in the check, not as an exception.
    noModule["system"]["electricalYield"].erase("parkModule");
    EXPECT_EQ(checkParkStrings(noModule).sentence, "Parkmodul auswählen.");
}

TEST(ParkStrings, StoredAssignmentGoesStaleWithItsInputs) {
    Json project = storedPark(2, 10.0, 12);
    // The assignment is stored in the returned project, which has to replace the old one before
    // its currency can be judged.
    project = assignParkStringsInto(project);
    EXPECT_TRUE(isParkAssignmentCurrent(project));
    EXPECT_EQ(parkAssignmentLine(project), "2 Wechselrichter · 12 Strings · 20,00 kW AC zugeordnet.");

    // The name belongs to the fingerprinted inputs, so renaming the group is enough. The stored
    // assignment is not removed, only reported as stale.
    project["groundPark"]["blocks"][0]["name"] = "WRG2";
    EXPECT_FALSE(isParkAssignmentCurrent(project));
    EXPECT_EQ(parkAssignmentLine(project), kParkStringsStale);
}

}  // namespace
}  // namespace vantero
