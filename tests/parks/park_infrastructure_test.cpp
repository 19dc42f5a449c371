/*
 * Checks the German findings returned for the electrical planning and the market data of a park
 * project. Tests start from the completePark fixture, change a few fields and mostly compare the
 * whole returned list, so an extra finding or a different order fails as well. Passing false as
 * second argument leaves out the finding that asks for the current inputs to be reviewed; without
 * it, changed inputs would add that finding to the expected lists. Badly typed input is the
 * exception: it throws instead of returning findings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "parks/park_infrastructure.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using Texts = std::vector<std::string>;
using namespace park_fixtures;

// Matches a whole finding, not a part of it; for tests that leave open what else the list holds.
bool has(const Texts& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Prefix shared by the infrastructure findings. Findings about the hourly market profile and the
// park storage come without it, so those tests use the bare text.
std::string infra(const std::string& text) { return "Elektrische Infrastruktur: " + text; }

TEST(ParkInfrastructure, CompleteParkAndRooftop) {
    EXPECT_EQ(checkParkElectricalInfrastructure(completePark()), Texts{});
    // A project with no ground park at all has nothing to check and yields an empty list, even
    // with the review check left on.
    EXPECT_EQ(checkParkElectricalInfrastructure(parseJson(R"({"system": {"phases": 1}})")), Texts{});
}

TEST(ParkInfrastructure, LowVoltageWithStation) {
    Json project = completePark();
    // Only the network level changes, while the station and its cables stay, so one edit
    // contradicts the group, the station list and the collector at once.
    project["electricalDesign"]["voltageLevel"] = "lv";
    const Texts texts = checkParkElectricalInfrastructure(project, false);
    EXPECT_TRUE(has(texts, infra("Gruppe 1: Stationszuordnung passt nicht zur Netzebene")));
    EXPECT_TRUE(has(texts, infra("NS-Anschluss ohne Trafostationen planen")));
    // The 20 kV collector is no low-voltage cable.
    EXPECT_TRUE(has(texts, infra("Sammelleitung zum Netzanschlusspunkt: Leitung „Neue Leitung“: Spannung bis 1.000 V "
                                 "ergänzen")));
}

TEST(ParkInfrastructure, CableChecks) {
    Json project = completePark();
    // The copy keeps the cable id of group 1, which is what makes the line used twice.
    Json second = project["groundPark"]["blocks"][0];
    second["name"] = "Gruppe 2";
    project["groundPark"]["blocks"].push_back(second);
    // Two equal groups carry 2 * 200 kW and 2 * 400 modules. Without matching totals the copy
    // would also bring findings about power and modules and hide the one under test.
    project["system"]["inverterKw"] = 400.0;
    project["system"]["surfaces"][0]["modules"] = 800;
    Texts texts = checkParkElectricalInfrastructure(project, false);
    // The repeated use is reported once, against the second group; the size check below shows that
    // group 1 gets no finding of its own.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), infra("Gruppe 2: Leitung mehrfach verwendet")), 1);
    EXPECT_EQ(texts.size(), 1u);

    Json noCollector = completePark();
    // An empty id means that no line has been chosen, which is a different finding from an id that
    // matches no line.
    noCollector["groundPark"]["collectorCableId"] = "";
    EXPECT_EQ(checkParkElectricalInfrastructure(noCollector, false),
              Texts{infra("Sammelleitung zum Netzanschlusspunkt: keine Leitung zugeordnet – in „Elektrische Infrastruktur & Vermarktung“ bei „Sammelleitung zum Netzanschlusspunkt“ wählen; dort stehen alle "
                          "geplanten Leitungen (auch die aus „Leitung planen“) zur Wahl")});

    // Exactly 1,000 V is the boundary: it still passes as low voltage but does not count as medium
    // voltage, which must lie above it. The station cable then also differs from the 20 kV
    // collector at the shared collection point, hence the second finding.
    Json thousand = completePark();
    thousand["electricalDesign"]["cables"][0]["voltage"] = 1000.0;  // group cable: still low voltage
    thousand["electricalDesign"]["cables"][1]["voltage"] = 1000.0;  // station cable: no medium voltage
    EXPECT_EQ(checkParkElectricalInfrastructure(thousand, false),
              (Texts{infra("Station 1: Leitung „Neue Leitung“: Mittelspannung über 1.000 V ergänzen"),
                     infra("Leitungen am selben Sammelpunkt benötigen dieselbe Betriebsspannung")}));

    // Each finding says what the entered line lacks, or where it is assigned.
    struct Case {
        const char* name;
        // Field of the group cable that the case overwrites with value; the other fields stay
        // complete, so exactly one finding is expected.
        const char* key;
        Json value;
        std::string text;
    };
    const Case cases[] = {
        {"no length", "length", 0.0, infra("Gruppe 1: Leitung „AC1“: Länge oder Trasse ergänzen")},
        {"no source", "source", "", infra("Gruppe 1: Leitung „AC1“: Quelle („Hersteller / Tabelle / Prüfquelle“) ergänzen")},
        {"one phase", "circuit", "ac1", infra("Gruppe 1: Leitung „AC1“: Stromkreis „Drehstrom · symmetrisch“ ergänzen")},
        {"medium voltage", "voltage", 20000.0, infra("Gruppe 1: Leitung „AC1“: Spannung bis 1.000 V ergänzen")},
    };
    for (const Case& c : cases) {
        Json cable = completePark();
        // Findings quote the cable's name, so a name of its own replaces the fixture's „Neue
        // Leitung“ in the expected texts.
        cable["electricalDesign"]["cables"][0]["name"] = "AC1";
        cable["electricalDesign"]["cables"][0][c.key] = c.value;
        EXPECT_EQ(checkParkElectricalInfrastructure(cable, false), Texts{c.text}) << c.name;
    }
    // The line planned with "Leitung planen" but not chosen for the group.
    Json unassigned = completePark();
    unassigned["groundPark"]["blocks"][0]["acCableId"] = "";
    EXPECT_EQ(checkParkElectricalInfrastructure(unassigned, false),
              Texts{infra("Gruppe 1: keine Leitung zugeordnet – in „Elektrische Infrastruktur & Vermarktung“ bei „Gemeinsame AC-Gruppenleitung“ wählen; dort stehen alle "
                          "geplanten Leitungen (auch die aus „Leitung planen“) zur Wahl")});
    // Cables are looked up by id, not by display name. This id matches no planned cable, so the
    // finding quotes it and says that it is not planned.
    unassigned["groundPark"]["blocks"][0]["acCableId"] = "AC1";
    EXPECT_EQ(checkParkElectricalInfrastructure(unassigned, false),
              Texts{infra("Gruppe 1: Leitung „AC1“ ist nicht geplant – in „Elektrische Infrastruktur & Vermarktung“ bei „Gemeinsame "
                          "AC-Gruppenleitung“ wählen; dort stehen alle geplanten Leitungen (auch die aus „Leitung "
                          "planen“) zur Wahl")});
}

TEST(ParkInfrastructure, CollectionPointVoltages) {
    // Without stations the low-voltage groups meet directly at the collection point. Every cable
    // is within 1,000 V and passes alone; only comparing 400, 690 and 400 V reveals the conflict.
    Json project = completePark();
    project["electricalDesign"]["voltageLevel"] = "lv";
    project["groundPark"]["stations"] = Json::array();
    project["electricalDesign"]["cables"] = Json::array({parkCable("ac1", 400.0), parkCable("ac2", 690.0),
                                                         parkCable("col", 400.0)});
    Json second = project["groundPark"]["blocks"][0];
    second["name"] = "Gruppe 2";
    second["acCableId"] = "ac2";
    // Both groups must drop their station id, since the station list is now empty and low voltage
    // allows no assignment.
    second["stationId"] = "";
    project["groundPark"]["blocks"][0]["stationId"] = "";
    project["groundPark"]["blocks"].push_back(second);
    // Totals for two groups again, so that only the voltages can cause a finding.
    project["system"]["inverterKw"] = 400.0;
    project["system"]["surfaces"][0]["modules"] = 800;
    EXPECT_EQ(checkParkElectricalInfrastructure(project, false),
              Texts{infra("Leitungen am selben Sammelpunkt benötigen dieselbe Betriebsspannung")});

    // With the zero left out, 400 and 400 V agree and the collection point finding disappears; the
    // cable's own voltage check reports it instead.
    project["electricalDesign"]["cables"][1]["voltage"] = 0.0;  // not compared, but no longer acceptable
    EXPECT_EQ(checkParkElectricalInfrastructure(project, false),
              Texts{infra("Gruppe 2: Leitung „Neue Leitung“: Spannung bis 1.000 V ergänzen")});
}

TEST(ParkInfrastructure, AllocationsSurfacesAndPower) {
    Json project = completePark();
    // Surface indexes start at 0, so index 3 points past the two surfaces of this project. Seven
    // strings cannot be shared evenly among the group's devices, yet their 7 * 20 = 140 modules
    // still count towards the first surface.
    project["groundPark"]["blocks"][0]["allocations"] =
        parseJson(R"([{"surface": 0, "strings": 7, "modulesPerString": 20}, {"surface": 3, "strings": 2,
                       "modulesPerString": 20}])");
    project["system"]["installationType"] = "ground";
    // Has no module count, so it is told where the count comes from rather than how many modules
    // are assigned.
    project["system"]["surfaces"].push_back(parseJson(R"({"name": "Feld 2"})"));
    // A deviation of 1e-7 kW counts as rounding and must give no finding; 1e-5 kW further down
    // must. Any change to the tolerance has to stay between the two.
    project["system"]["inverterKw"] = 200.0 + 1e-7;
    EXPECT_EQ(checkParkElectricalInfrastructure(project, false),
              (Texts{infra("Gruppe 1: Strings je Teilfläche gleichmäßig auf die Geräte verteilen"),
                     infra("Gruppe 1: Teilfläche fehlt"), infra("Feld 1: 140 von 400 Modulen zugeordnet – in „Elektrische Infrastruktur & Vermarktung“ bei einer "
                           "Wechselrichtergruppe mit „Teilfläche zuordnen“ Strings zuordnen"),
                     infra("Feld 2: Modulanzahl der Fläche fehlt – Module im Flächenplaner platzieren und mit „Belegung "
                           "übernehmen“ übernehmen, danach in „Elektrische Infrastruktur & Vermarktung“ bei einer "
                           "Wechselrichtergruppe mit „Teilfläche zuordnen“ Strings zuordnen")}));

    Json power = completePark();
    power["system"]["inverterKw"] = 200.0 + 1e-5;
    EXPECT_EQ(checkParkElectricalInfrastructure(power, false),
              Texts{infra("Gesamt-AC-Leistung erneut aus den Parkgruppen übernehmen – in „Elektrische Infrastruktur & Vermarktung“ mit "
                          "„Parkplanung übernehmen“")});
}

TEST(ParkInfrastructure, AnUnnamedSurfaceIsNamedByItsPlace) {
    // A new project's surface has an empty name and no stored modules; the
    // group's strings still count on it.
    const std::string open = ": Modulanzahl der Fläche fehlt – Module im Flächenplaner platzieren und mit „Belegung "
                             "übernehmen“ übernehmen, danach in „Elektrische Infrastruktur & Vermarktung“ bei einer "
                             "Wechselrichtergruppe mit „Teilfläche zuordnen“ Strings zuordnen";
    // A name of blanks alone counts as missing, just like an empty one.
    for (const char* name : {"", "  "}) {
        Json project = completePark();
        project["system"]["installationType"] = "ground";
        project["system"]["surfaces"][0] = parseJson(R"({"kwp": 0, "tilt": 35, "azimuth": 0})");
        project["system"]["surfaces"][0]["name"] = name;
        // The fallback name uses the position counted from 1, so the surface at index 1 becomes
        // „Fläche 2“.
        project["system"]["surfaces"].push_back(parseJson(R"({"name": ""})"));
        EXPECT_EQ(checkParkElectricalInfrastructure(project, false),
                  (Texts{infra("Fläche 1" + open), infra("Fläche 2" + open)}))
            << "name „" << name << "“";
    }
}

// A surface whose count is stored is told how many of its modules the groups
// carry; one whose count is open is told where the count comes from.
TEST(ParkInfrastructure, ASurfaceIsToldItsAssignedModulesOrWhereItsCountComesFrom) {
    const std::string assign = "in „Elektrische Infrastruktur & Vermarktung“ bei einer Wechselrichtergruppe mit "
                               "„Teilfläche zuordnen“ Strings zuordnen";
    const std::string count = "Modulanzahl der Fläche fehlt – Module im Flächenplaner platzieren und mit „Belegung "
                              "übernehmen“ übernehmen, danach " + assign;
    // A stored zero is a real count and is compared with the 400 assigned modules, while a missing
    // count or the text "400" is treated as open. Counts in the findings use German grouping, so
    // 1200 appears as 1.200.
    const struct Case {
        const char* name;
        Json modules;  // the surface's stored count; the group carries 400
        Texts texts;
    } cases[] = {
        {"count matches", 400, {}},
        {"count stored, more than assigned", 1200, {infra("Feld 1: 400 von 1.200 Modulen zugeordnet – " + assign)}},
        {"count stored as zero", 0, {infra("Feld 1: 400 von 0 Modulen zugeordnet – " + assign)}},
        {"count open", nullptr, {infra("Feld 1: " + count)}},
        {"count not a number", "400", {infra("Feld 1: " + count)}},
    };
    for (const Case& c : cases) {
        Json project = completePark();
        project["system"]["installationType"] = "ground";
        // Null in the table stands for a missing key, so the key is erased instead of storing a
        // null.
        if (c.modules.is_null()) {
            project["system"]["surfaces"][0].erase("modules");
        } else {
            project["system"]["surfaces"][0]["modules"] = c.modules;
        }
        EXPECT_EQ(checkParkElectricalInfrastructure(project, false), c.texts) << c.name;
    }
}

TEST(ParkInfrastructure, ContractMarketAndReview) {
    Json unpaid = completePark();
    // Replaces the whole contract, showing that an unpaid one is complete with reference,
    // counterparty and a fee of 0, without any prices.
    unpaid["groundPark"]["contract"] =
        parseJson(R"({"kind": "unpaid", "reference": "V-2", "counterparty": "Nachbar", "feeCt": 0})");
    EXPECT_EQ(checkParkElectricalInfrastructure(unpaid, false), Texts{});

    Json market = completePark();
    // Selling on the market makes an hourly profile necessary. Both check functions report its
    // absence with the same text.
    market["groundPark"]["contract"]["kind"] = "market";
    EXPECT_EQ(checkParkElectricalInfrastructure(market, false), Texts{"Stundenprofil für die Vermarktung fehlt"});
    EXPECT_EQ(checkParkMarketInputs(market), Texts{"Stundenprofil für die Vermarktung fehlt"});

    // Source and date are present, but two prices are no full year, so the profile is still
    // incomplete. The storage is enabled with a source alone and therefore gets a finding of its
    // own.
    market["groundPark"]["market"] = parseJson(R"({"pricesCt": [1, 2], "source": "Börse", "sourceDate": "2026",
        "storage": {"enabled": true, "source": "Datenblatt"}})");
    EXPECT_EQ(checkParkMarketInputs(market), (Texts{"Vollständiges Stundenprofil mit Quelle und Stand importieren",
                                                    "Parkspeicher: technische Daten, Preisgrenzen und Quelle ergänzen"}));
    // The market check stays silent for the fixture's contract, although no profile is stored.
    EXPECT_EQ(checkParkMarketInputs(completePark()), Texts{});

    Json stale = completePark();
    // The new rating is acceptable in itself, so only the review check notices that the inputs
    // have changed since they were confirmed.
    stale["groundPark"]["stations"][0]["ratedKva"] = 300;
    EXPECT_EQ(checkParkElectricalInfrastructure(stale, false), Texts{});
    EXPECT_EQ(checkParkElectricalInfrastructure(stale), Texts{infra("aktuellen Eingabestand anhand der Quellen prüfen")});

    Json missing = completePark();
    missing["groundPark"]["contract"]["kind"] = "fixed";
    // One missing price is enough for the contract finding, which lists all the contract's
    // requirements instead of naming the gap.
    missing["groundPark"]["contract"].erase("afterCt");
    // An absent purchase price is a gap, whereas an entered 0 would be a valid price, as the
    // finding itself says.
    missing["groundPark"]["costs"] = Json::object();
    EXPECT_EQ(checkParkElectricalInfrastructure(missing, false),
              (Texts{infra("Stromabnahmevertrag: Abnehmer, Nachweis, Laufzeit, Preise und Entgelt ergänzen"),
                     infra("Bezugsstrompreis für Parkverluste ergänzen (auch 0 möglich)")}));
}

TEST(ParkInfrastructure, IllTypedListIsRefusedInGerman) {
    Json project = completePark();
    // Text in place of the group list cannot be walked through, so the check throws FormatError
    // rather than treating the park as having no groups.
    project["groundPark"]["blocks"] = "keine";
    EXPECT_THROW(checkParkElectricalInfrastructure(project), FormatError);
}

}  // namespace
}  // namespace vantero
