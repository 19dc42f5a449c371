/*
 * Reduces a dispatch result to the totals of one operating year and condenses quarter-hour results
 * to hours. The totals begin as sums over named series; rates, storage contents and battery loss
 * are then derived from those sums, so the order of the assignments matters. Series names also
 * steer the condensing, so a renamed state or price series would be summed like an energy.
 */
#include "engine/energy/dispatch_summary.hpp"

#include <stdexcept>
#include <string>

#include "engine/energy/hour_series.hpp"

namespace vantero {

namespace {

// The reference points into the map, so it is valid only while the dispatch result lives
// unchanged.
const std::vector<double>& requiredSeries(const SeriesMap& dispatch, const char* name) {
    const std::vector<double>* values = dispatch.find(name);
    if (values == nullptr) throw std::invalid_argument(std::string("dispatch result lacks the series ") + name);
    return *values;
}

double optionalSum(const SeriesMap& dispatch, const char* name) {
    const std::vector<double>* values = dispatch.find(name);
    return values != nullptr ? sumSeries(*values) : 0.0;
}

}  // namespace

DispatchYearTotals summarizeDispatchYear(const SeriesMap& dispatch) {
    DispatchYearTotals t;
    t.pv = sumSeries(requiredSeries(dispatch, "pv"));
    t.load = sumSeries(requiredSeries(dispatch, "load"));
    t.direct = sumSeries(requiredSeries(dispatch, "direct"));
    t.charge = sumSeries(requiredSeries(dispatch, "charge"));
    t.discharge = sumSeries(requiredSeries(dispatch, "discharge"));
    t.feed = sumSeries(requiredSeries(dispatch, "feed"));
    t.imp = sumSeries(requiredSeries(dispatch, "imp"));
    t.curtail = sumSeries(requiredSeries(dispatch, "curtail"));
    t.acClipping = sumSeries(requiredSeries(dispatch, "acClipping"));
    const std::vector<double>& soc = requiredSeries(dispatch, "soc");
    t.gridCharge = optionalSum(dispatch, "gridCharge");
    t.gridDischarge = optionalSum(dispatch, "gridDischarge");
    // Energy discharged to the grid does not serve the site: 3,000 direct, 1,500 discharged and
    // 200 of it to the grid leave 4,300, an autarky of 0.86 at a load of 5,000.
    t.selfUse = t.direct + t.discharge - t.gridDischarge;
    t.selfUseGross = t.direct + t.charge - t.gridCharge;
    t.selfConsumptionRate = t.pv > 0.0 ? t.selfUseGross / t.pv : 0.0;
    t.autarky = t.load > 0.0 ? t.selfUse / t.load : 0.0;
    t.storageEndKwh = soc.empty() ? 0.0 : soc.back();
    const std::vector<double>* change = dispatch.find("storageChange");
    // Without a storageChange series the year counts as started empty: an end content of 4 gives a
    // delta of 4 and a start of 0.
    t.storageDeltaKwh = change != nullptr ? sumSeries(*change) : t.storageEndKwh;
    t.storageStartKwh = t.storageEndKwh - t.storageDeltaKwh;
    // Content still stored is no loss: 1,000 charged, 900 discharged and a delta of 4 give 96.
    t.batteryLoss = t.charge - t.discharge - t.storageDeltaKwh;
    return t;
}

Json dispatchYearTotalsJson(const DispatchYearTotals& t) {
    Json record = Json::object();
    record["pv"] = t.pv;
    record["load"] = t.load;
    record["direct"] = t.direct;
    record["charge"] = t.charge;
    record["discharge"] = t.discharge;
    record["feed"] = t.feed;
    record["imp"] = t.imp;
    record["curtail"] = t.curtail;
    record["acClipping"] = t.acClipping;
    record["gridCharge"] = t.gridCharge;
    record["gridDischarge"] = t.gridDischarge;
    record["selfUse"] = t.selfUse;
    record["selfUseGross"] = t.selfUseGross;
    record["selfConsumptionRate"] = t.selfConsumptionRate;
    record["autarky"] = t.autarky;
    record["storageEndKwh"] = t.storageEndKwh;
    record["storageDeltaKwh"] = t.storageDeltaKwh;
    record["storageStartKwh"] = t.storageStartKwh;
    record["batteryLoss"] = t.batteryLoss;
    return record;
}

SeriesMap condenseToHourlySeries(const SeriesMap& quarterHours) {
    constexpr std::size_t kQuarters = 4 * kHoursPerYear;
    // All lengths are checked before anything is built, because the loops below read up to index 4
    // * i + 3 unchecked.
    for (const NamedSeries& entry : quarterHours) {
        requireCondition(entry.values.size() == kQuarters, "Intervallraster ungültig.");
    }
    SeriesMap hourly;
    hourly.reserve(quarterHours.size());
    for (const NamedSeries& entry : quarterHours) {
        const double* q = entry.values.data();
        double* h = hourly.set(entry.name, std::vector<double>(kHoursPerYear)).data();
        if (entry.name == "soc" || entry.name == "gridSoc") {
            // A content is a state, not a flow: quarters of 1, 2, 3 and 4 kWh end the hour at 4,
            // not 10.
            for (std::size_t i = 0; i < kHoursPerYear; ++i) h[i] = q[4 * i + 3];
        } else if (entry.name == "parkPriceCt") {
            // Summing a price would quadruple it.
            for (std::size_t i = 0; i < kHoursPerYear; ++i) h[i] = q[4 * i];
        } else {
            for (std::size_t i = 0; i < kHoursPerYear; ++i) h[i] = q[4 * i] + q[4 * i + 1] + q[4 * i + 2] + q[4 * i + 3];
        }
    }
    return hourly;
}

}  // namespace vantero
