/*
 * Feeds hand-made yearly energy totals to the yield audit and checks the waterfall it builds, from
 * a starting energy through signed loss and gain rows down to the useful energy. The two fixtures
 * describe one rooftop year that balances; the tests change single figures or swap the totals to
 * reach the other row chains. A waterfall has to close: start plus all deltas must equal self-use
 * plus feed-in, or feed-in alone for a ground park, within a small tolerance. Anyone changing a
 * figure must therefore adjust its counterparts, or the audit refuses with an error instead of
 * returning a result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/energy/yield_audit.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A monofacial rooftop year that closes: 7,600 kWh after system losses,
// 100 kWh clipped, 50 curtailed, a storage with 150 kWh loss that ends
// 20 kWh fuller; 2,950 fed in and 4,330 used on site (3,000 direct, 1,330
// from the storage). Figures chosen by hand so that pv = direct + charge +
// feed + curtail and charge − discharge = loss + change.
Json pvAudit() {
    // The stages are running balances and not losses, so a row's delta is the difference between
    // neighbours: 9,400 − 9,500 = −100 for the curve, 7,600 − 8,800 = −1,200 for the system.
    return parseJson(R"({"frontStcKwh":10000.0,"shadedStcKwh":9500.0,"rearStcKwh":0.0,"curveStcKwh":9400.0,
        "thermalKwh":9000.0,"moduleFactorKwh":8800.0,"outputKwh":7600.0})");
}

Json rooftopTotals() {
    // The grid import fits as well: load 5,000 minus self-use 4,330 leaves 670.
    return parseJson(R"({"pv":7500.0,"load":5000.0,"direct":3000.0,"charge":1500.0,"discharge":1330.0,
        "feed":2950.0,"imp":670.0,"curtail":50.0,"acClipping":100.0,"gridCharge":0.0,"gridDischarge":0.0,
        "selfUse":4330.0,"storageDeltaKwh":20.0,"batteryLoss":150.0})");
}

// Returns the keys in the order of the rows, so comparisons cover the sequence of the waterfall as
// well as its content.
std::vector<std::string> rowKeys(const Json& audit) {
    std::vector<std::string> keys;
    for (const Json& row : audit["rows"]) keys.push_back(row["key"].get<std::string>());
    return keys;
}

// Returns a reference into the audit, which must therefore outlive its use. An unknown key throws,
// so a missing row fails the test with its name.
const Json& row(const Json& audit, const std::string& key) {
    for (const Json& r : audit["rows"]) {
        if (r["key"] == key) return r;
    }
    throw std::runtime_error("no row " + key);
}

TEST(YieldAudit, RooftopWaterfallClosesAtSelfUsePlusFeed) {
    // The third argument chooses between rooftop (false) and ground park (true); the last is the
    // scenario factor, where 1.0 changes nothing.
    const Json audit = buildYieldAudit(pvAudit(), rooftopTotals(), false, 1.0);
    EXPECT_EQ(rowKeys(audit), (std::vector<std::string>{"shading", "rear", "curve", "temperature", "moduleFactor",
                                                        "system", "scenario", "clipping", "gridCurtail",
                                                        "storageLoss", "storageDelta"}));
    // The monofacial rear row and the neutral scenario row stay, with delta 0.
    EXPECT_EQ(writeJson(row(audit, "rear")["deltaKwh"]), "0.0");
    // Comparing the written text is stricter than comparing numbers: it tells 0.0 from −0.0 and
    // from the integer 0.
    EXPECT_EQ(writeJson(row(audit, "scenario")["deltaKwh"]), "0.0");
    EXPECT_EQ(row(audit, "shading")["deltaKwh"], -500.0);
    EXPECT_EQ(row(audit, "system")["beforeKwh"], 8800.0);
    EXPECT_EQ(row(audit, "system")["afterKwh"], 7600.0);
    // Ending fuller is energy kept back: a negative row.
    EXPECT_EQ(row(audit, "storageDelta")["deltaKwh"], -20.0);
    // Downwards: 7,600 − 100 clipping − 50 curtailed − 150 storage loss − 20 kept back = 7,280.
    // From the other end: 4,330 + 2,950 = 7,280, so the residual is 0.
    EXPECT_EQ(audit["usefulKwh"], 7280.0);
    EXPECT_EQ(audit["selfUseKwh"], 4330.0);
    EXPECT_EQ(audit["feedKwh"], 2950.0);
    EXPECT_EQ(audit["residualKwh"], 0.0);
    EXPECT_EQ(audit["passed"], true);
    EXPECT_EQ(audit["startKwh"], 10000.0);
    EXPECT_EQ(audit["startLabel"], "STC-Bezugsenergie · Vorderseite");
    EXPECT_EQ(audit["endLabel"], "Eigenverbrauch + Netzeinspeisung");
    // Both key lists are written as JSON text and compared, which fixes the order of the record's
    // entries.
    EXPECT_EQ(writeJson(Json(std::vector<std::string>{"version", "basis", "startLabel", "startKwh", "rows",
                                                      "usefulKwh", "feedKwh", "selfUseKwh", "residualKwh",
                                                      "passed", "endLabel"})),
              [&] {
                  Json keys = Json::array();
                  for (const auto& [key, value] : audit.items()) keys.push_back(key);
                  return writeJson(keys);
              }());
}

// The chain runs 7,980 − 100 − 50 − 100 + 30 = 7,760, which equals 4,430 self-use + 3,330 feed-in.
// The storage agrees: 1,500 − 1,430 = 70 = 100 loss − 30 change.
TEST(YieldAudit, ScenarioFactorAndEmptierStorage) {
    // x = 1.05 lifts 7,600 to 7,980; the storage ends 30 kWh emptier, which
    // adds to the useful energy.
    Json totals = parseJson(R"({"pv":7880.0,"direct":3000.0,"charge":1500.0,"discharge":1430.0,"feed":3330.0,
        "curtail":50.0,"acClipping":100.0,"selfUse":4430.0,"storageDeltaKwh":-30.0,"batteryLoss":100.0})");
    const Json audit = buildYieldAudit(pvAudit(), totals, false, 1.05);
    EXPECT_DOUBLE_EQ(row(audit, "scenario")["deltaKwh"].get<double>(), 7600.0 * 1.05 - 7600.0);
    EXPECT_EQ(row(audit, "storageDelta")["deltaKwh"], 30.0);
    // The factor 1.05 is not exact in binary, so the residual may differ from 0 by rounding.
    EXPECT_NEAR(audit["residualKwh"].get<double>(), 0.0, 1e-9);
}

TEST(YieldAudit, RefusesAWaterfallThatDoesNotClose) {
    struct Case {
        const char* name;
        double feedOffsetKwh;
        bool closes;
    };
    // Tolerance (|start| + 1) × 1e-7 = 0.0010001 kWh for a start of 10,000 kWh.
    const Case cases[] = {{"within", 0.0009, true}, {"beyond", 0.0011, false}, {"far off", -5.0, false}};
    for (const Case& c : cases) {
        Json totals = rooftopTotals();
        // Feed-in is the only figure shifted, so the offset appears in full as the residual;
        // 0.0009 lies just inside the tolerance and 0.0011 just outside.
        totals["feed"] = 2950.0 + c.feedOffsetKwh;
        // An empty sentence means that nothing was thrown.
        const std::string sentence = sentenceOf([&] { buildYieldAudit(pvAudit(), totals, false, 1.0); });
        EXPECT_EQ(sentence, c.closes ? "" : kYieldAuditNotClosed) << c.name;
    }
    Json broken = rooftopTotals();
    // NaN makes the residual NaN, and any ordering comparison with it is false. The check must
    // therefore demand that the residual is within the tolerance; asking whether it exceeds it
    // would let NaN pass.
    broken["feed"] = std::nan("");
    EXPECT_EQ(sentenceOf([&] { buildYieldAudit(pvAudit(), broken, false, 1.0); }), kYieldAuditNotClosed);
}

TEST(YieldAudit, GroundParkEndsAtFeedInWithItsChainRows) {
    // 7,600 → clipping 100 → DC 40, cables 60, transformer 30, station 20,
    // aux import +5, storage aux 5 → 7,350 fed in after 0 curtailment.
    Json totals = parseJson(R"({"pv":7350.0,"feed":7350.0,"selfUse":12.0,"acClipping":100.0,"parkDcLoss":40.0,
        "parkCableLoss":60.0,"parkTransformerLoss":30.0,"parkStationClipping":20.0,"parkAuxImport":5.0,
        "parkStorageAuxLoad":5.0,"curtail":0.0,"parkMarketCurtail":0.0})");
    const Json audit = buildYieldAudit(pvAudit(), totals, true, 1.0);
    EXPECT_EQ(rowKeys(audit),
              (std::vector<std::string>{"shading", "rear", "curve", "temperature", "moduleFactor", "system",
                                        "scenario", "dc", "clipping", "cables", "transformer", "station",
                                        "auxImport", "storageAux", "gridCurtail", "marketCurtail", "storageLoss",
                                        "storageDelta"}));
    // The totals carry 12 kWh of self-use, but a ground park is measured by its feed-in, so the
    // audit reports 0 and leaves the 12 out of the end value.
    EXPECT_EQ(writeJson(audit["selfUseKwh"]), "0.0");
    EXPECT_EQ(audit["usefulKwh"], 7350.0);
    EXPECT_EQ(audit["endLabel"], "Netzeinspeisung");
}

TEST(YieldAudit, GridChargingRowsOnlyWhenUsed) {
    // 200 kWh charged from the grid and 180 of it used: the grid rows appear
    // and the waterfall still closes at self-use + feed.
    Json totals = rooftopTotals();
    // The charge is 1,500 from PV plus 200 from the grid, the discharge 1,330 plus 180. The loss
    // follows from the storage balance: 1,700 − 1,510 − 20 kept back = 170.
    totals["charge"] = 1700.0;
    totals["discharge"] = 1510.0;
    totals["gridCharge"] = 200.0;
    totals["gridDischarge"] = 180.0;
    totals["batteryLoss"] = 170.0;
    // Self-use leaves out the 180 kWh that came from the grid, and feed-in subtracts just the
    // 1,500 charged from PV; both end at the values of the plain rooftop year, 4,330 and 2,950.
    totals["selfUse"] = 3000.0 + 1510.0 - 180.0;
    totals["feed"] = 7500.0 - 3000.0 - 1500.0 - 50.0;
    const Json audit = buildYieldAudit(pvAudit(), totals, false, 1.0);
    const std::vector<std::string> keys = rowKeys(audit);
    // The eleven rooftop rows plus two grid rows at the end. The size is asserted first because
    // the next lines index into the list.
    ASSERT_EQ(keys.size(), 13u);
    EXPECT_EQ(keys[11], "gridCharging");
    EXPECT_EQ(keys[12], "gridDischarging");
    EXPECT_EQ(row(audit, "gridCharging")["deltaKwh"], 200.0);
    EXPECT_EQ(row(audit, "gridDischarging")["deltaKwh"], -180.0);
    // 7,500 − 50 − 170 − 20 + 200 − 180 = 7,280, the same end value as without grid charging.
    EXPECT_NEAR(audit["residualKwh"].get<double>(), 0.0, 1e-9);
}

TEST(YieldAudit, CellModelStartsAtTheIndependentModuleMpps) {
    // The electricalNetwork block switches the audit to another chain that starts at its
    // independentDcKwh, so the optical and thermal stages of pvAudit do not appear. Traced: 9,500
    // − 250 − 150 − 200 = 8,900, minus 300 inverter and 100 clipping = 8,500, which is 4,500 +
    // 4,000.
    Json totals = parseJson(R"({"pv":8500.0,"feed":4500.0,"selfUse":4000.0,"direct":4000.0,"acClipping":100.0,
        "electricalConversionLoss":300.0,"electricalNetwork":{"independentDcKwh":9500.0,"optimizerLossKwh":0.0,
        "stringMismatchKwh":250.0,"cableLossKwh":150.0,"mpptLossKwh":"n/a","residualLossKwh":200.0}})");
    const Json audit = buildYieldAudit(pvAudit(), totals, false, 1.0);
    EXPECT_EQ(rowKeys(audit),
              (std::vector<std::string>{"optimizerLossKwh", "stringMismatchKwh", "cableLossKwh", "mpptLossKwh",
                                        "residualLossKwh", "inverter", "clipping", "gridCurtail", "storageLoss",
                                        "storageDelta"}));
    EXPECT_EQ(audit["startKwh"], 9500.0);
    EXPECT_EQ(audit["startLabel"], "Unabhängige Modul-MPPs · tatsächliche Einstrahlung");
    EXPECT_EQ(row(audit, "mpptLossKwh")["deltaKwh"], 0.0);  // not a number counts as 0
    EXPECT_EQ(row(audit, "inverter")["deltaKwh"], -300.0);
    EXPECT_EQ(audit["residualKwh"], 0.0);
}

}  // namespace
}  // namespace vantero
