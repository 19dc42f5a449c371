// The ground-park loss chain on hand-made parks: the cable loss rule with
// its 20 % guard, stations, the collector, block results and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "engine/electrical/park_chain.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Refusals are compared as whole sentences, so a single changed character in the engine's text
// breaks these tests. Both the line-loss table and the chain's refusal table expect this one,
// because the chain passes the line rule's sentence on unchanged.
constexpr const char* kTooHigh =
    "Elektrische Infrastruktur: Leitungsverlust ≥ 20 %. Spannung, Querschnitt und Trasse prüfen.";

// One entry in the form the loss rule reads. At cosPhi 1 the expected losses follow 1000 · R · P²
// / U², with P and the loss in kW, U in volts and R in ohms.
Json tableCable(const std::string& id, double voltage, double cosPhi, double resistance) {
    return Json{{"id", id}, {"voltage", voltage}, {"cosPhi", cosPhi}, {"resistance", resistance}};
}

// A table of lossless cables unless a test sets its own.
Json losslessTable() {
    // Voltage and cosPhi stay above 0 although nothing is lost here, because the loss rule refuses
    // a cable lacking either, even at 0 kW. Zero resistance lets power through unchanged, so a
    // test replaces just the entries whose loss it measures.
    Json table = Json::object();
    for (const char* id : {"ac1", "ac2", "mv1", "mv2", "col"}) table[id] = tableCable(id, 400.0, 1.0, 0.0);
    return table;
}

// One surface of 100 modules, one block of all its modules: the block's DC
// input equals the surface series.
Json onePark(const std::string& stationId) {
    // These numbers set the limits used below: 10 strings × 10 modules cover 100 of 100 modules, 2
    // units × 500 kW cap the block at 1000 kW AC, and the station carries 1000 kVA × 0.9 = 900 kW.
    // Changing one of them shifts the expected clipping.
    Json project = parseJson(R"({
      "system": {"surfaces": [{"modules": 100}]},
      "groundPark": {"enabled": true, "collectorCableId": "col",
        "blocks": [{"id": "b1", "units": 2, "unitAcKw": 500.0, "dcLoss": 0.0, "acCableId": "ac1",
                    "allocations": [{"surface": 0, "strings": 10, "modulesPerString": 10}]}],
        "stations": [{"id": "s1", "ratedKva": 1000.0, "powerFactor": 0.9, "noLoadKw": 1.0, "loadLossKw": 9.0,
                      "mvCableId": "mv1"}]}})");
    // An empty id makes the block bypass the station and feed the collector directly. Station s1
    // itself stays in the park until a test empties the list.
    project["groundPark"]["blocks"][0]["stationId"] = stationId;
    return project;
}

SeriesMap chainOf(const Json& project, const std::vector<double>& series, const Json& table = losslessTable(),
                  double factor = 1.0) {
    // The braces make the single series the list of surface series, so this helper suits parks
    // with one surface. The nullptr means there are no block results, and the chain works out each
    // block from its dcLoss and AC limit.
    return *simulateParkChain(project, {series}, table, nullptr, factor);
}

TEST(ParkLineLoss, WorkedExamplesAndTheTwentyPercentGuard) {
    struct Case {
        const char* name;
        double resistance;
        double powerKw;
        double lossKw;  // < 0: refused
    };
    // I = P·1000 / (√3·400 V) = 144.3 A at 100 kW; loss = 3·I²·R / 1000.
    const Case cases[] = {
        {"100 kW on 0.01 Ω", 0.01, 100.0, 0.625},
        {"negative power counts by its size", 0.01, -100.0, 0.625},
        {"1000 kW on 0.01 Ω loses 6.25 %", 0.01, 1000.0, 62.5},
        {"1000 kW on 0.2 Ω would lose 1250 kW", 0.2, 1000.0, -1.0},
        {"exactly 20 % is refused", 0.032, 1000.0, -1.0},
        {"0 kW never fails", 1000.0, 0.0, 0.0},
        {"below 1e-9 kW is always accepted", 1e12, 1e-10, 1e12 * 1e-20 * 1000.0 / 160000.0},
    };
    // 0.032 Ω at 1000 kW gives 1000 · 0.032 · 1000² / 400² = 200 kW, so the 20 % limit itself is
    // already refused. At 1e-10 kW the loss of 6.25e-11 kW would be 62.5 % of the power, yet so
    // small a power bypasses the guard.
    for (const Case& c : cases) {
        const Json cable = tableCable("k", 400.0, 1.0, c.resistance);
        if (c.lossKw < 0.0) {
            EXPECT_EQ(sentenceOf([&] { acLineLossKw(cable, c.powerKw); }), kTooHigh) << c.name;
        } else {
            // The tolerance grows with the loss above 1 kW and stays at 1e-9 kW below that.
            EXPECT_NEAR(acLineLossKw(cable, c.powerKw), c.lossKw, 1e-9 * std::max(1.0, c.lossKw)) << c.name;
        }
    }
}

TEST(ParkLineLoss, CableWithoutVoltageOrCosPhiIsRefusedByName) {
    // Zero voltage, zero cosPhi and a record with neither field end in the same sentence, so an
    // absent value counts as 0.
    for (const Json& cable : {tableCable("W7", 0.0, 1.0, 0.01), tableCable("W7", 400.0, 0.0, 0.01),
                              parseJson(R"({"id": "W7", "resistance": 0.01})")}) {
        // At 0 kW nothing could be lost, and the refusal still comes: voltage and cosPhi are
        // checked before the exemption for tiny powers. Otherwise a faulty cable would go
        // unnoticed until power flows.
        EXPECT_EQ(sentenceOf([&] { acLineLossKw(cable, 0.0); }),
                  "Leitung „W7“: Betriebsspannung und cos φ müssen über 0 liegen.");
    }
}

TEST(ParkCableTable, ResistanceOfEachCableUnderItsId) {
    Json first = newCableRecord("W1");
    first["length"] = 120.0;  // copper, 6 mm², 70 °C
    Json empty = newCableRecord("W2");
    // This repeats the id of the first record. The later one wins, and its 240 m give about 0.838
    // Ω, twice what the first record's 120 m would.
    Json replaced = newCableRecord("W1");
    replaced["length"] = 240.0;
    Json project = Json::object();
    // The last record has a number as its id; it gets no entry and causes no refusal. With the
    // repeated W1 that leaves two entries from four records.
    project["electricalDesign"] = Json{{"cables", Json::array({first, empty, replaced, Json{{"id", 5}}})}};

    const Json table = buildCableResistances(project);
    ASSERT_EQ(table.size(), 2u);
    // 17.5 / 6 Ω/km × (1 + 0.00393 × 50) × 0.24 km.
    EXPECT_NEAR(table["W1"]["resistance"].get<double>(), 17.5 / 6.0 * (1.0 + 0.00393 * 50.0) * 0.24, 1e-12);
    EXPECT_EQ(table["W1"]["length"], 240.0);
    EXPECT_EQ(table["W1"]["current"], 0.0);  // the record itself, not the probe
    // No length was entered for W2, and it comes out at 0 Ω. It stays in the table, so the chain
    // finds it by id.
    EXPECT_EQ(table["W2"]["resistance"], 0.0);
    // A project without an electrical design gives an empty table, not a refusal. The chain is
    // what later names a missing cable.
    EXPECT_TRUE(buildCableResistances(Json::object()).empty());
}

TEST(ParkChain, StationClipsAtItsRatingAndLosesAtFullLoad) {
    const Json project = onePark("s1");
    // 1000 kW into a 1000 kVA station at power factor 0.9; then exactly 900 kW.
    const SeriesMap chain = chainOf(project, {1000.0, 900.0});
    // The rating cuts the input before the transformer loss is taken: 1000 − 900 = 100 kW are
    // clipped, then 1 + 9 · (900 / 900)² = 10 kW are lost, which leaves 890 kW.
    EXPECT_DOUBLE_EQ(chain.at("parkStationClipping")[0], 100.0);
    EXPECT_DOUBLE_EQ(chain.at("parkTransformerLoss")[0], 10.0);
    EXPECT_DOUBLE_EQ(chain.at("pv")[0], 890.0);
    EXPECT_DOUBLE_EQ(chain.at("parkStationClipping")[1], 0.0);
    EXPECT_DOUBLE_EQ(chain.at("parkTransformerLoss")[1], 1.0 + 9.0);
    // The block's own cap is 2 × 500 = 1000 kW, so its 1000 kW just pass. What the station cuts is
    // booked separately from acClipping.
    EXPECT_DOUBLE_EQ(chain.at("acClipping")[0], 0.0);
    std::string keys;
    // The order of the series is part of the result: pv first, then the seven loss series in the
    // same order as parkLossLabels.
    for (const NamedSeries& entry : chain) keys += entry.name + ",";
    EXPECT_EQ(keys, "pv,parkInput,parkDcLoss,acClipping,parkCableLoss,parkTransformerLoss,parkStationClipping,"
                    "parkAuxImport,");
}

TEST(ParkChain, BlockWithoutStationMeetsOnlyItsCableAndTheCollector) {
    Json table = losslessTable();
    table["ac1"] = tableCable("ac1", 400.0, 1.0, 0.01);
    table["col"] = tableCable("col", 400.0, 1.0, 0.001);
    // No station is left to use mv1, so its resistance must have no effect. If the chain counted a
    // station cable for this block, both sums below would be off.
    table["mv1"] = tableCable("mv1", 400.0, 1.0, 0.02);
    Json project = onePark("");
    project["groundPark"]["stations"] = Json::array();
    const SeriesMap chain = chainOf(project, {100.0}, table);
    const double block = 0.625;                                   // 100 kW on 0.01 Ω
    // The collector carries what the block cable leaves, 99.375 kW, and loses about 0.0617 kW
    // instead of the 0.0625 kW it would lose at 100 kW.
    const double collector = 1000.0 * 0.001 * std::pow(100.0 - block, 2) / 160000.0;
    EXPECT_NEAR(chain.at("parkCableLoss")[0], block + collector, 1e-12);
    EXPECT_NEAR(chain.at("pv")[0], 100.0 - block - collector, 1e-12);
    EXPECT_EQ(chain.at("parkTransformerLoss")[0], 0.0);
}

TEST(ParkChain, IdleStationDrawsItsNoLoadLossFromTheGrid) {
    Json table = losslessTable();
    table["mv1"] = tableCable("mv1", 400.0, 1.0, 0.01);
    Json project = onePark("");  // the block bypasses s1
    const SeriesMap chain = chainOf(project, {0.0, 0.0}, table);
    const double mv = 0.625e-4;  // 1 kW imported on 0.01 Ω: 1000 · 0.01 · 1² / 400²
    // The station's 1 kW arrives through mv1, whose loss is added to the import, giving 1.0000625
    // kW. The lossless collector adds nothing.
    EXPECT_NEAR(chain.at("parkAuxImport")[0], 1.0 + mv, 1e-15);
    // Import has its own series and does not appear as negative pv.
    EXPECT_EQ(chain.at("pv")[0], 0.0);
    EXPECT_DOUBLE_EQ(chain.at("parkTransformerLoss")[1], 1.0);
}

TEST(ParkChain, FactorDcLossAndAcLimitOfTheBlockModel) {
    Json project = onePark("");
    project["groundPark"]["stations"] = Json::array();
    project["groundPark"]["blocks"][0]["dcLoss"] = 0.1;
    project["groundPark"]["blocks"][0]["allocations"][0]["strings"] = 5;  // half the surface
    // 2400 kW on the surface × 0.9 × half = 1080 kW DC, 108 kW DC loss, 972 kW capped at 2 × 500.
    const SeriesMap chain = chainOf(project, {2400.0, 2500.0}, losslessTable(), 0.9);
    EXPECT_DOUBLE_EQ(chain.at("parkInput")[0], 1080.0);
    EXPECT_DOUBLE_EQ(chain.at("parkDcLoss")[0], 108.0);
    EXPECT_DOUBLE_EQ(chain.at("acClipping")[0], 0.0);
    // 2500 × 0.9 × 0.5 = 1125 kW, less 10 % DC loss = 1012.5 kW, capped at 1000 kW, so 12.5 kW are
    // clipped. The loss comes off before the cap; the other way round, 125 kW would be clipped and
    // 900 kW would remain.
    EXPECT_DOUBLE_EQ(chain.at("parkInput")[1], 1125.0);
    EXPECT_DOUBLE_EQ(chain.at("acClipping")[1], 1125.0 - 112.5 - 1000.0);
    EXPECT_DOUBLE_EQ(chain.at("pv")[1], 1000.0);
}

TEST(ParkChain, BlockResultsReplaceTheBlockModel) {
    Json project = onePark("s1");
    BlockAcResult result;
    result.blockId = "b1";
    result.dc = {800.0, 0.0};
    // The first interval closes: 760 + 10 + 30 = 800 kW DC. The second has no DC input, only a
    // standby draw of 0.5 kW.
    result.ac.set("pv", {760.0, 0.0});
    result.ac.set("acClipping", {10.0, 0.0});
    result.ac.set("conversionLoss", {30.0, 0.0});
    result.ac.set("inverterAux", {0.0, 0.5});
    const std::vector<BlockAcResult> results{result};
    project["groundPark"]["blocks"][0]["dcLoss"] = 0.19;  // not used
    // With block results present, the input comes from result.dc, and the surface series of 999 kW
    // go unused.
    const SeriesMap chain = *simulateParkChain(project, {{999.0, 999.0}}, losslessTable(), &results, 1.0);
    EXPECT_DOUBLE_EQ(chain.at("parkInput")[0], 800.0);
    EXPECT_DOUBLE_EQ(chain.at("parkDcLoss")[0], 30.0);
    EXPECT_DOUBLE_EQ(chain.at("acClipping")[0], 10.0);
    // parkDcLoss gathers conversion loss and standby draw: 30 + 0, then 0 + 0.5. The standby power
    // flows back through the station, so it also causes load loss, by the square of its share of
    // 900 kW: about 2.8e-6 kW.
    EXPECT_DOUBLE_EQ(chain.at("parkDcLoss")[1], 0.5);
    // At night the standby draw and the idle transformer come from the grid.
    EXPECT_DOUBLE_EQ(chain.at("parkAuxImport")[1], 0.5 + 1.0 + 9.0 * std::pow(0.5 / 900.0, 2));
}

TEST(ParkChain, SeriesCloseInEveryInterval) {
    Json table = losslessTable();
    table["ac1"] = tableCable("ac1", 690.0, 0.95, 0.004);
    table["ac2"] = tableCable("ac2", 690.0, 0.95, 0.006);
    table["mv1"] = tableCable("mv1", 20000.0, 0.95, 0.8);
    table["col"] = tableCable("col", 20000.0, 0.95, 0.5);
    Json project = onePark("s1");
    project["system"]["surfaces"].push_back(Json{{"modules", 50}});
    // A copy, so it can be changed and then pushed into the array it came from. It keeps the 2 ×
    // 500 kW cap.
    Json second = project["groundPark"]["blocks"][0];
    second["id"] = "b2";
    second["stationId"] = "";
    second["acCableId"] = "ac2";
    second["dcLoss"] = 0.02;
    second["allocations"] = Json::array({Json{{"surface", 1}, {"strings", 5}, {"modulesPerString", 10}}});
    project["groundPark"]["blocks"].push_back(second);
    std::vector<double> a, b;
    for (int t = 0; t < 48; ++t) {
        // The sine is positive between hours 6 and 18 and cut to 0 at night. Its peak of 1300 kW ×
        // 0.97 = 1261 kW exceeds the 1000 kW cap of b1, which in turn exceeds the station's 900
        // kW, so both clipping stages act by day and the import acts at night.
        a.push_back(std::max(0.0, 1300.0 * std::sin((t % 24 - 6) * M_PI / 12.0)));
        b.push_back(0.4 * a.back());
    }
    const SeriesMap chain = *simulateParkChain(project, {a, b}, table, nullptr, 0.97);
    for (std::size_t t = 0; t < a.size(); ++t) {
        const double pv = chain.at("pv")[t];
        const double aux = chain.at("parkAuxImport")[t];
        // Feed-in and import exclude each other within an interval: the net power goes to one of
        // the two series.
        EXPECT_TRUE(pv == 0.0 || aux == 0.0) << t;
        const double blocksAc = chain.at("parkInput")[t] - chain.at("parkDcLoss")[t] - chain.at("acClipping")[t];
        const double atGrid = blocksAc - chain.at("parkCableLoss")[t] - chain.at("parkTransformerLoss")[t] -
                              chain.at("parkStationClipping")[t];
        // pv − aux is the signed power at the grid, so one equation covers day and night.
        EXPECT_NEAR(pv - aux, atGrid, 1e-9) << t;
        // The blocks' AC power is worked out again from the inputs: b1 has no DC loss, b2 loses 2
        // %, and each is capped at 1000 kW.
        const double ac1 = std::min(a[t] * 0.97, 1000.0);
        const double ac2 = std::min(b[t] * 0.97 * 0.98, 1000.0);
        EXPECT_NEAR(blocksAc, ac1 + ac2, 1e-9) << t;
    }
}

TEST(ParkChain, RefusalsNameWhatIsMissing) {
    struct Case {
        const char* name;
        std::function<void(Json&, Json&)> edit;
        const char* sentence;
    };
    // Each edit is laid on a valid park, so it is the sole cause of the refusal. With an empty
    // table no cable can be found, and mv1 is named, so the station's cable is looked up before
    // ac1 and col. Surface 0 appears as "Teilfläche 1" because the texts count from one. 1 Ω at
    // 500 kW would lose 1562.5 kW.
    const Case cases[] = {
        {"block cable not in the plan", [](Json& p, Json&) { p["groundPark"]["blocks"][0]["acCableId"] = "W9"; },
         "Leitung „W9“ fehlt im Elektroplan."},
        {"no cable list", [](Json&, Json& t) { t = Json::object(); }, "Leitung „mv1“ fehlt im Elektroplan."},
        {"collector without id", [](Json& p, Json&) { p["groundPark"]["collectorCableId"] = ""; },
         "Sammelleitung: Leitung fehlt im Elektroplan."},
        {"station id no text", [](Json& p, Json&) { p["groundPark"]["blocks"][0]["stationId"] = 3; },
         "Gruppe „b1“: Stationskennung ist kein Text."},
        {"station not in the park", [](Json& p, Json&) { p["groundPark"]["blocks"][0]["stationId"] = "s9"; },
         "Gruppe „b1“: Station „s9“ fehlt."},
        {"station without rating", [](Json& p, Json&) { p["groundPark"]["stations"][0]["ratedKva"] = nullptr; },
         "Station „s1“: Trafoleistung und Leistungsfaktor müssen über 0 liegen."},
        {"surface without modules", [](Json& p, Json&) { p["system"]["surfaces"][0]["modules"] = 0; },
         "Gruppe „b1“: zugeordnete Teilfläche 1 hat keine Module."},
        {"surface beyond the list",
         [](Json& p, Json&) { p["groundPark"]["blocks"][0]["allocations"][0]["surface"] = 1; },
         "Gruppe „b1“: zugeordnete Teilfläche fehlt."},
        {"cable without voltage", [](Json&, Json& t) { t["mv1"]["voltage"] = 0.0; },
         "Leitung „mv1“: Betriebsspannung und cos φ müssen über 0 liegen."},
        {"loss too high", [](Json&, Json& t) { t["ac1"]["resistance"] = 1.0; }, kTooHigh},
    };
    for (const Case& c : cases) {
        // Project and table are built anew because the edit changes them in place.
        Json project = onePark("s1");
        Json table = losslessTable();
        c.edit(project, table);
        EXPECT_EQ(sentenceOf([&] { chainOf(project, {500.0}, table); }), c.sentence) << c.name;
    }
    // The project still lists a surface; the empty list of series is what gets refused.
    EXPECT_EQ(sentenceOf([&] { simulateParkChain(onePark("s1"), {}, losslessTable(), nullptr, 1.0); }),
              "Elektrische Infrastruktur: Park ohne Teilflächen.");
}

TEST(ParkChain, NotANumberStopsTheChainInsteadOfYieldingZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so std::max(0.0, nan) returns 0.0 and a clamp could turn a
    // bad input into a plausible zero. One bad interval refuses the whole chain, even though the
    // first one is valid.
    EXPECT_EQ(sentenceOf([&] { chainOf(onePark("s1"), {100.0, nan}); }),
              "Elektrische Infrastruktur: Parkverluste ergeben keinen gültigen Zahlenwert. Gruppen, Stationen und "
              "Leitungen prüfen.");
}

TEST(ParkChain, LabelsInDisplayOrder) {
    std::string keys;
    for (const auto& [key, label] : parkLossLabels()) keys += key + ",";
    // curtail and feed follow the chain's own loss series, although simulateParkChain does not
    // yield them; pv has no label here.
    EXPECT_EQ(keys, "parkInput,parkDcLoss,acClipping,parkCableLoss,parkTransformerLoss,parkStationClipping,"
                    "parkAuxImport,curtail,feed,");
    // The positions rely on the order checked above: 1 is parkDcLoss, and 8 is feed, the last
    // entry.
    EXPECT_EQ(parkLossLabels()[1].second, "DC-Leitungsverluste");
    EXPECT_EQ(parkLossLabels()[8].second, "Vergütbare Netzeinspeisung");
}

}  // namespace
}  // namespace vantero
