// New park records and the row checks of the park tile: the edited list in
// place, so rules across entries refuse the entry itself.
#include <gtest/gtest.h>

#include <functional>

#include "support/format_failure.hpp"
#include "parks/ground_park.hpp"
#include "parks/park_structure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Compares the written text, so key order and number form (1 against 1.0) count as well as the
// values. A changed default fails here on purpose.
TEST(ParkStructure, NewRecords) {
    EXPECT_EQ(writeJson(newParkInverterGroup("g1")),
              R"({"id":"g1","name":"Wechselrichtergruppe","model":"","source":"","units":1,"unitAcKw":null,)"
              R"("stationId":"","acCableId":"","dcLoss":null,"allocations":[]})");
    EXPECT_EQ(writeJson(newParkStation("s1")),
              R"({"id":"s1","name":"Trafostation","model":"","source":"","ratedKva":null,"powerFactor":1.0,)"
              R"("noLoadKw":null,"loadLossKw":null,"mvCableId":""})");
    EXPECT_EQ(writeJson(newParkStringAllocation()), R"({"surface":0,"strings":1,"modulesPerString":1})");
    const Json market = defaultParkMarketProfile();
    EXPECT_EQ(market["referenceYear"], Json(2025));
    EXPECT_EQ(market["timeBasis"], Json("CET-fixed"));
    // The field count catches a storage field that is added or dropped without being named in this
    // test.
    EXPECT_EQ(market["storage"].size(), 13u);
    EXPECT_EQ(market["storage"]["enabled"], Json(false));
    // Every new record passes the park rules as entered.
    Json project = parseJson(R"({"schemaVersion": 17, "system": {"installationType": "ground"}})");
    Json park = defaultGroundPark();
    park["blocks"].push_back(newParkInverterGroup("g1"));
    park["blocks"][0]["allocations"].push_back(newParkStringAllocation());
    park["stations"].push_back(newParkStation("s1"));
    park["contract"]["kind"] = "market";
    park["market"] = market;
    project["groundPark"] = park;
    // The records still hold null for ratings and losses, so a row that has just been added must
    // pass before the planner has filled it in.
    EXPECT_EQ(sentenceOf([&] { validateGroundPark(project); }), "");
}

// A ground project (format 16) whose park holds two groups of two
// inverters of 100 kW and one station.
Json parkProject() {
    Json project = parseJson(R"({"schemaVersion": 16, "system": {"installationType": "ground"}})");
    Json park = defaultGroundPark();
    park["enabled"] = true;
    // Two groups of two units use up the limit of four inverters exactly, while 4 · 100 kW = 400
    // kW stays well under 1000 kW. Both groups use surface 0, which is allowed because the surface
    // must be unique only within a group.
    for (const char* id : {"g1", "g2"}) {
        Json group = newParkInverterGroup(id);
        group["units"] = 2;
        group["unitAcKw"] = 100.0;
        group["allocations"].push_back(newParkStringAllocation());
        park["blocks"].push_back(group);
    }
    park["stations"].push_back(newParkStation("s1"));
    project["groundPark"] = park;
    return project;
}

// Each check gets the project, the park and the complete list as it would stand after the edit.
// That is how a duplicate id or an exceeded total can be blamed on the row being edited.
TEST(ParkStructure, RowChecksSeeTheWholeList) {
    const Json project = parkProject();
    const Json& park = project["groundPark"];
    struct Case {
        const char* name;
        std::function<void()> check;
        std::string message;
    };
    // The three helpers copy the stored list and append to the copy, so the park itself stays as
    // it was.
    const auto withStation = [&](const Json& station) {
        Json list = park["stations"];
        list.push_back(station);
        return list;
    };
    const auto withGroup = [&](const Json& group) {
        Json list = park["blocks"];
        list.push_back(group);
        return list;
    };
    // Takes the allocations of group 1, the same index the allocation checks below are given; the
    // two must stay in step.
    const auto withAllocation = [&](const Json& allocation) {
        Json list = park["blocks"][1]["allocations"];
        list.push_back(allocation);
        return list;
    };
    // A new station gets the same default name, so this one differs from the stored station by its
    // id alone and passes. The twin repeats the id and is refused.
    Json namesake = newParkStation("s2");
    Json twin = newParkStation("s1");
    Json station = newParkStation("s2");
    station["powerFactor"] = 0.7;
    // A new group starts with one unit, which makes 2 + 2 + 1 = 5 inverters.
    Json fifth = newParkInverterGroup("g3");
    // With 450 kW per unit the park reaches 2 · 450 + 2 · 100 = 1100 kW. The number of inverters
    // stays at four, so only the power limit can refuse it.
    Json big = parkProject()["groundPark"]["blocks"][0];
    big["unitAcKw"] = 450.0;
    Json edited = park["blocks"];
    edited[0]["units"] = 1;
    Json surface20 = newParkStringAllocation();
    // The first index past the permitted 0 to 19.
    surface20["surface"] = 20;
    Json strings0 = newParkStringAllocation();
    // Moved off surface 0, which the group already uses, so that the zero strings are the only
    // fault.
    strings0["surface"] = 1;
    strings0["strings"] = 0;
    Json surface1 = newParkStringAllocation();
    surface1["surface"] = 1;
    const std::vector<Case> cases = {
        {"second station of the same name", [&] { checkParkStationRow(project, park, withStation(namesake)); }, ""},
        {"second station with the same id", [&] { checkParkStationRow(project, park, withStation(twin)); },
         "Elektrische Infrastruktur: eindeutige Kennungen und Namen erforderlich."},
        {"station cos phi 0.7", [&] { checkParkStationRow(project, park, withStation(station)); },
         "Trafo cos φ: gültige Zahl von 0,8 bis 1 erforderlich."},
        {"fifth inverter in a new group", [&] { checkParkGroupRow(project, park, withGroup(fifth)); },
         "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt."},
        {"group edited down to one inverter", [&] { checkParkGroupRow(project, park, edited); }, ""},
        {"group edited to 2 × 450 kW", [&] {
             Json list = park["blocks"];
             // Replaces the first group instead of appending, as an edit would; appended, it would
             // break the inverter limit and repeat the id g1.
             list[0] = big;
             checkParkGroupRow(project, park, list);
         }, "Elektrische Infrastruktur: bestehende Grenze 1000 kW AC."},
        {"surface 20", [&] { checkParkAllocationRow(project, park, 1, withAllocation(surface20)); },
         "Teilflächenindex: gültige Zahl von 0 bis 19 erforderlich."},
        {"strings 0", [&] { checkParkAllocationRow(project, park, 1, withAllocation(strings0)); },
         "Strings: gültige Zahl von 1 bis 5.000 erforderlich."},
        {"surface 0 a second time", [&] {
             checkParkAllocationRow(project, park, 1, withAllocation(newParkStringAllocation()));
         }, "Teilfläche innerhalb der Gruppe doppelt zugeordnet."},
        {"surface 1 beside surface 0", [&] { checkParkAllocationRow(project, park, 1, withAllocation(surface1)); }, ""},
    };
    // The checks run only here and hold references to the records above, so those records must
    // stay unchanged until this loop ends.
    for (const Case& c : cases) EXPECT_EQ(sentenceOf(c.check), c.message) << c.name;
    // The checks write nothing.
    EXPECT_EQ(project, parkProject());
}

// An old format number must not block the editing of a row, but a roof plant must.
TEST(ParkStructure, RowChecksIgnoreTheProjectFormatButNotItsPlantKind) {
    Json project = parkProject();
    project["schemaVersion"] = 13;
    project["groundPark"]["contract"]["kind"] = "market";
    EXPECT_EQ(sentenceOf([&] { checkParkStationRow(project, project["groundPark"], Json::array()); }), "");
    project["system"]["installationType"] = "roof";
    // The sentence names format 16, yet the plant kind triggers it: format 13 passed just above
    // with the same arguments.
    EXPECT_EQ(sentenceOf([&] { checkParkStationRow(project, project["groundPark"], Json::array()); }),
              "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16.");
    // A group index that does not exist is an error of the caller, not of the input, and therefore
    // shows as std::out_of_range instead of a sentence for the planner. The park has groups 0 and
    // 1.
    EXPECT_THROW(checkParkAllocationRow(project, project["groundPark"], 5, Json::array()), std::out_of_range);
}

}  // namespace
}  // namespace vantero
