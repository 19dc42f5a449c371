/*
 * Simulates the operating years of each scenario and turns them into energy records, cash flows
 * and a detailed first year. runScenarioLoop reads the settings once, gives each scenario its own
 * ScenarioRun and calls runYear in ascending order, because storage, vehicle and buffer states
 * pass between years through carry_. Within a year, generation is scaled and limited, the load is
 * built up in two versions, with and without PV, and the dispatch result is amended by park chain
 * and marketing before it is summed, costed and balance-checked. The first-year series of scenario
 * "mittel" go on to buildYear1.
 */
#include "engine/energy/year_loop.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/electrical/electrical_yield.hpp"
#include "engine/electrical/park_chain.hpp"
#include "engine/energy/cash_flow.hpp"
#include "engine/energy/coupled_loads.hpp"
#include "engine/energy/device_dispatch.hpp"
#include "engine/energy/dispatch_summary.hpp"
#include "engine/energy/energy_balance_check.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/hour_series.hpp"
#include "engine/energy/park_marketing.hpp"
#include "engine/energy/price_series.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/series_map.hpp"
#include "engine/energy/storage_dispatch.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

namespace {

constexpr const char* kTimelineModel =
    "15-Minuten-Energiebilanz. Stundenwetter und synthetische Stundenlasten werden energieerhaltend auf vier "
    "Intervalle verteilt. Fahrzeuge: tägliche Anwesenheit, Ladeleistung, Abfahrtsziel und fortlaufender "
    "Ladezustand; PV bevorzugt, danach Bezug nach Tarif. Wärme: temperaturgewichteter Jahresheizbedarf, "
    "gleichmäßiger Warmwasserbedarf, durchmischter Wasserpuffer, Wärmeverluste, bilinearer "
    "Hersteller-COP/Leistungskennfeld und elektrischer Zusatzheizer. Keine thermische Gebäudedynamik, Schichtung, "
    "Abtauautomatik oder Hygieneauslegung; außerhalb des Kennfelds konstante Randwerte.";
constexpr const char* kQuarterHourModel =
    "Viertelstundenbilanz mit erhaltenen Messintervallen, soweit vorhanden; sonst synthetischer Lastverlauf. "
    "Stündliche PV-Energie gleichmäßig auf vier Intervalle verteilt. Keine Viertelstunden-Wetterauflösung.";
constexpr const char* kHourlyModel =
    "Stündliche Energiebilanz; alte Viertelstundenimporte ohne Originalwerte bleiben stündlich.";

// runYear uses these names twice: to copy the chain's series into the dispatch result, and to
// write their yearly sums into the record.
constexpr const char* kChainKeys[] = {"parkInput",           "parkDcLoss",         "parkCableLoss",
                                      "parkTransformerLoss", "parkStationClipping", "parkAuxImport"};
constexpr const char* kMarketKeys[] = {"marketRevenue",       "parkMarketCurtail", "parkStorageCharge",
                                       "parkStorageDischarge", "parkStorageLoss",   "parkStorageAuxLoad",
                                       "parkStorageDelta"};
// A name missing from the simulated series still appears in the output, as twelve zeros; the day
// profiles below do the same with 24.
constexpr const char* kMonthlyKeys[] = {"pv",        "load", "direct", "charge",    "discharge",
                                        "feed",      "imp",  "curtail", "acClipping"};
constexpr const char* kDayProfileKeys[] = {"pv", "load", "imp", "feed", "soc"};

// Accepts the JSON value true alone; a number 1 or a text "true" counts as not set.
bool isTrue(const Json& value) { return value == Json(true); }

// An object with room for its keys. Our object type keeps its entries in a
// vector whose pairs have a const key, so growing it copies every value
// instead of moving it; reserving first keeps the hourly series from being
// copied whenever a key is added after them.
Json reservedObject(std::size_t keys) {
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(keys);
    return object;
}

Json seriesJson(const std::vector<double>& values) {
    Json list = Json::array();
    auto& array = list.get_ref<Json::array_t&>();
    array.reserve(values.size());
    for (double v : values) array.emplace_back(v);
    return list;
}

Json seriesMapJson(const SeriesMap& series) {
    Json map = reservedObject(series.size());
    for (const NamedSeries& entry : series) map[entry.name] = seriesJson(entry.values);
    return map;
}

// The state at the end of the year, which becomes the start of the next one; a missing or empty
// series yields 0, so that storage then starts empty.
double lastValue(const SeriesMap& series, const char* name) {
    const std::vector<double>* values = series.find(name);
    return values != nullptr && !values->empty() ? values->back() : 0.0;
}

double sumOf(const SeriesMap& series, const char* name) {
    const std::vector<double>* values = series.find(name);
    return values != nullptr ? sumSeries(*values) : 0.0;
}

// Adds over the common length, so target keeps its size and a longer add is cut off; both must
// already be on the same time axis for the entries to match.
void addInto(std::vector<double>& target, const std::vector<double>& add) {
    const std::size_t n = std::min(target.size(), add.size());
    for (std::size_t i = 0; i < n; ++i) target[i] += add[i];
}

// The hourly series on the balance axis.
std::vector<double> onAxis(const std::vector<double>& hourly, bool quarterHour) {
    return quarterHour ? splitHourlyToQuarterHours(hourly) : hourly;
}

// What one scenario carries from one operating year to the next.
struct ScenarioCarry {
    double socKwh = 0.0;
    // Taken from the dispatch series "gridSoc" and handed back to simulateStorageDispatch together
    // with socKwh; the device dispatch receives socKwh alone.
    double gridSocKwh = 0.0;
    double parkSocKwh = 0.0;
    Json vehicleStatesWithPv = Json::object();
    Json vehicleStatesWithoutPv = Json::object();
    // Empty until the first simulated year has ended, after which it holds that run's final
    // temperature. The cases with and without PV keep separate states because their heat pumps see
    // different loads and generation.
    std::optional<double> bufferWithPvC;
    std::optional<double> bufferWithoutPvC;
    Json ggvVehicleStates = Json::object();
};

// The loop's settings read once from the working values.
struct LoopSettings {
    double degradation = 0.005;  // fraction per year
    double inverterKw = 0.0;     // kW
    bool fullFeedIn = false;
    bool dcCoupled = false;
    bool ggv = false;
    double batteryReplaceYear = 0.0;
    double annualDegradation = 0.0;  // storage, fraction per year
    std::optional<DispatchStorage> storage;
    std::optional<DispatchRules> rules;
    double peakEuroKw = 0.0;  // € per kW
};

LoopSettings readLoopSettings(const CalculationInputs& in) {
    LoopSettings s;
    const Json& system = jsonAt(in.project, "system");
    s.degradation = readNumber(jsonAt(system, "degradation"), 0.005);
    s.inverterKw = readNumber(jsonAt(system, "inverterKw"));
    s.fullFeedIn = isTrue(jsonAt(in.economics, "fullFeedIn"));
    // Full feed-in switches DC coupling off, so the inverter limit is applied in runYear and the
    // plain dispatch is used, without the storage.
    s.dcCoupled = in.storage && textIs(jsonAt(*in.storage, "coupling"), "dc") && !s.fullFeedIn;
    s.ggv = isTrue(jsonAt(jsonAt(in.project, "ggv"), "enabled"));
    // A value of 0 means no replacement: storageAgeYears then counts from year 1, and no operating
    // year equals it.
    s.batteryReplaceYear = readNumber(jsonAt(in.economics, "batteryReplaceYear"));
    if (in.storage) {
        s.storage = readDispatchStorage(*in.storage);
        s.annualDegradation = readNumber(jsonAt(*in.storage, "annualDegradation"));
    }
    if (in.operatingRules) {
        s.rules = readDispatchRules(*in.operatingRules);
        // Stays 0 without operating rules, so a project that has a timeline alone gets its tariff
        // costs computed with a peak price of 0.
        s.peakEuroKw = readNumber(jsonAt(*in.operatingRules, "peakEuroKw"));
    }
    return s;
}

class ScenarioRun {
public:
    // Keeps references to the engine, inputs, settings and scenario, which must all outlive the
    // run; runScenarioLoop holds them for the whole scenario.
    ScenarioRun(const CalculationEngine& engine, const CalculationInputs& in, const LoopSettings& settings,
                const Json& scenario)
        : engine_(engine), in_(in), s_(settings), scenario_(scenario),
          yieldFactor_(readNumber(jsonAt(scenario, "yieldFactor"))), pv_(kHoursPerYear), clipping_(kHoursPerYear) {}

    // Energy record of operating year j (from 1); keeps the dispatch result
    // of the year when keepSeries is set.
    Json runYear(int j, std::optional<SeriesMap>* keepSeries);

private:
    const CalculationEngine& engine_;
    const CalculationInputs& in_;
    const LoopSettings& s_;
    const Json& scenario_;
    double yieldFactor_;
    ScenarioCarry carry_;
    std::vector<double> pv_;        // kWh per hour after the AC limit
    std::vector<double> clipping_;  // kWh per hour cut at the AC limit
};

// Call with j = 1, 2, 3 and so on, once each: every call starts from the states the previous one
// left in carry_ and overwrites them. pv_ and clipping_ are refilled per year and carry nothing
// over.
Json ScenarioRun::runYear(int j, std::optional<SeriesMap>* keepSeries) {
    const bool qh = in_.quarterHour;
    const Json& system = jsonAt(in_.project, "system");
    const Json& inverterCurve = jsonAt(jsonAt(system, "electricalYield"), "inverter");
    // Year 1 is undegraded since the exponent is 0. With a degradation of 0.005, year 3 is scaled
    // by 0.995² = 0.990025, times the scenario and override factors.
    const double f = yieldFactor_ * in_.overrideFactor * std::pow(1.0 - s_.degradation, j - 1);

    // The AC limit as energy per hour against the inverter's power; a
    // DC-coupled storage sits before it, so the dispatch applies it.
    const bool cut = !s_.dcCoupled && s_.inverterKw > 0.0;
    // With a 10 kW inverter, a raw 12 kWh in one hour becomes 10 kWh of PV and 2 kWh of clipping.
    // An inverter power of 0 means no limit, and clipping is then 0.
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        const double raw = in_.pvSeries[h] * f;
        pv_[h] = cut ? std::min(raw, s_.inverterKw) : raw;
        clipping_[h] = raw - pv_[h];
    }

    std::optional<SeriesMap> chain;
    if (in_.groundPark) {
        std::vector<BlockAcResult> blocks;
        if (in_.electrical) blocks = convertBlocksToAc(*in_.electrical, inverterCurve, f);
        chain = simulateParkChain(in_.project, in_.parkSurfaceSeries, in_.cableResistances,
                                  in_.electrical ? &blocks : nullptr, f);
        // pv_ and clipping_ must be filled while the chain is still hourly: they have one entry
        // per hour, and the expanded series would write past their end. They are split later by
        // onAxis, just as the chain is split here.
        if (chain) {
            std::copy(chain->at("pv").begin(), chain->at("pv").end(), pv_.begin());
            std::copy(chain->at("acClipping").begin(), chain->at("acClipping").end(), clipping_.begin());
            if (qh) {
                SeriesMap expanded;
                for (const NamedSeries& entry : *chain) expanded.set(entry.name, splitHourlyToQuarterHours(entry.values));
                chain = std::move(expanded);
            }
        }
    }
    // In a ground park the chain has already set PV and clipping, so the device conversion
    // contributes just its losses and auxiliary demand there; elsewhere it replaces the simple
    // inverter cut above.
    std::optional<SeriesMap> conversion;
    if (in_.electrical) {
        conversion = convertDevicesToAc(*in_.electrical, inverterCurve, f);
        if (!in_.groundPark) {
            pv_ = conversion->at("pv");
            clipping_ = conversion->at("acClipping");
        }
    }

    // Works on a copy, so ageing is computed from the new capacity each year and does not
    // compound. At 0.02 per year and age 2, the usable capacity is 0.98² = 0.9604 of the original.
    std::optional<DispatchStorage> storage = s_.storage;
    if (storage) {
        storage->usableKwh *= std::pow(1.0 - s_.annualDegradation, storageAgeYears(j, s_.batteryReplaceYear));
    }
    const bool replacementYear = j == s_.batteryReplaceYear;

    const std::vector<double> pv = onAxis(pv_, qh);
    const std::size_t n = pv.size();
    const std::vector<double> zeros(n, 0.0);
    // Under full feed-in no generation may be offered to vehicles or the heat pump, so their "with
    // PV" runs see zeros as well.
    const std::vector<double>& pvForLoads = s_.fullFeedIn ? zeros : pv;

    Json ggvVehicles = Json::array();
    std::vector<std::vector<double>> unitSeries;
    std::vector<double> load;
    if (s_.ggv) {
        unitSeries = addGgvVehicleLoads(in_.project, in_.ggvUnitBase, pv, in_.prices, ggvVehicles,
                                        carry_.ggvVehicleStates);
        // The building load is the sum of the unit loads here, with in_.buildingLoad left out; the
        // separate unit series are kept for the allocation further down.
        load.assign(n, 0.0);
        for (const std::vector<double>& unit : unitSeries) addInto(load, unit);
    } else {
        load = in_.buildingLoad;
    }
    // Two loads run in parallel from here: dispatchLoad, shifted by the operating rules and met
    // with PV, and referenceLoad, unshifted and without PV, which is the baseline of the tariff
    // costs. load may be moved from only after dispatchLoad has been made from it.
    std::vector<double> dispatchLoad = in_.operatingRules ? shiftFlexibleLoads(load, pv, in_.prices, *in_.operatingRules)
                                                          : load;
    std::vector<double> referenceLoad = std::move(load);

    Json coupled = Json::object();
    // Vehicles of the timeline, if there are some, replace this entry below.
    if (!ggvVehicles.empty()) coupled["vehicles"] = ggvVehicles;
    if (in_.timeline) {
        const Json& vehicles = jsonAt(*in_.timeline, "vehicles");
        if (vehicles.is_array() && !vehicles.empty()) {
            // Both runs are finished before charging is added to the loads, so each sees its load
            // without the vehicles. The heat pump runs afterwards and therefore finds the charging
            // already included in the load.
            VehicleChargingRun withPv =
                simulateVehicleCharging(vehicles, dispatchLoad, pvForLoads, in_.prices, carry_.vehicleStatesWithPv);
            VehicleChargingRun withoutPv =
                simulateVehicleCharging(vehicles, referenceLoad, zeros, in_.prices, carry_.vehicleStatesWithoutPv);
            addInto(dispatchLoad, withPv.load);
            addInto(referenceLoad, withoutPv.load);
            carry_.vehicleStatesWithPv = std::move(withPv.states);
            carry_.vehicleStatesWithoutPv = std::move(withoutPv.states);
            coupled["vehicles"] = std::move(withPv.vehicles);
        }
        const Json& thermal = jsonAt(*in_.timeline, "thermal");
        if (isTrue(jsonAt(thermal, "enabled"))) {
            const std::vector<double>& air = in_.weather.temperature;
            HeatPumpBufferRun withPv = simulateHeatPumpBuffer(thermal, air, dispatchLoad, pvForLoads, carry_.bufferWithPvC);
            HeatPumpBufferRun withoutPv = simulateHeatPumpBuffer(thermal, air, referenceLoad, zeros, carry_.bufferWithoutPvC);
            addInto(dispatchLoad, withPv.load);
            addInto(referenceLoad, withoutPv.load);
            carry_.bufferWithPvC = withPv.endC;
            carry_.bufferWithoutPvC = withoutPv.endC;
            coupled["thermal"] = std::move(withPv.summary);
        }
    }
    // Inverter demand goes into the dispatch load alone, as the reference has no PV plant. It is
    // added last, so the vehicle and heat pump runs above do not see it.
    if (conversion && !s_.dcCoupled && !in_.groundPark) addInto(dispatchLoad, onAxis(conversion->at("inverterAux"), qh));

    SeriesMap d;
    // Full feed-in gets no load and no storage, so the dispatch has nothing to supply on site. The
    // inverter limit is passed for a DC-coupled storage alone; in the other cases pv is already
    // limited.
    if (!in_.electrical || !s_.dcCoupled) {
        d = simulateStorageDispatch(pv, s_.fullFeedIn ? zeros : dispatchLoad,
                                    s_.fullFeedIn ? std::nullopt : storage, s_.rules, replacementYear,
                                    in_.exportLimitKw, carry_.gridSocKwh, carry_.socKwh, in_.stepHours,
                                    s_.dcCoupled ? s_.inverterKw : 0.0, in_.prices);
    } else {
        // Reached with DC coupling only, which excludes full feed-in, so load and storage need no
        // switch here.
        d = simulateDeviceStorageDispatch(*in_.electrical, jsonAt(system, "electricalYield"), dispatchLoad, storage,
                                          s_.rules, replacementYear, f, in_.exportLimitKw, carry_.socKwh, in_.prices);
    }
    // Must be read before the marketing step, whose own "soc" series is written into d and would
    // otherwise become the building storage's starting state.
    carry_.socKwh = lastValue(d, "soc");
    carry_.gridSocKwh = lastValue(d, "gridSoc");
    if (conversion && !s_.dcCoupled) {
        d.set("conversionLoss", onAxis(conversion->at("conversionLoss"), qh));
        d.set("inverterAux", onAxis(conversion->at("inverterAux"), qh));
    }
    if (!s_.dcCoupled) d.set("acClipping", onAxis(clipping_, qh));
    // With full feed-in the whole consumption comes from the grid.
    if (s_.fullFeedIn) {
        // The dispatch ran on a zero load, so both series are set here, ahead of the park's
        // auxiliary import, which is added on top of them.
        d.set("load", dispatchLoad);
        d.set("imp", dispatchLoad);
    }

    if (chain) {
        if (in_.marketPark) {
            SeriesMap market = simulateParkMarketing(jsonAt(in_.project, "groundPark"), *chain, j, in_.exportLimitKw,
                                                     carry_.parkSocKwh, in_.stepHours);
            for (const NamedSeries& entry : market) d.set(entry.name, entry.values);
            // The balance check reads d, so the park storage's change and loss are also entered
            // under the general names.
            if (const auto* delta = market.find("parkStorageDelta")) d.set("storageChange", *delta);
            if (const auto* loss = market.find("parkStorageLoss")) d.set("storageLoss", *loss);
            carry_.parkSocKwh = lastValue(market, "soc");
        }
        for (const char* key : kChainKeys) {
            if (const auto* values = chain->find(key)) d.set(key, *values);
        }
        if (const auto* aux = chain->find("parkAuxImport")) {
            // Import and load rise by the same amount: 2 kWh of auxiliary import adds 2 kWh to
            // both, and the difference between them stays unchanged.
            addInto(d.at("imp"), *aux);
            addInto(d.at("load"), *aux);
        }
    }

    Json record = reservedObject(48);
    // The totals go in first; later steps add keys and, for a marketed park, overwrite some of
    // these.
    Json totals = dispatchYearTotalsJson(summarizeDispatchYear(d));
    for (auto& [key, value] : totals.items()) record[key] = std::move(value);
    if (!coupled.empty()) record["coupledLoads"] = std::move(coupled);
    if (s_.ggv) record["ggvAllocation"] = allocateGgvEnergy(in_.project, d, unitSeries, in_.exportLimitKw, in_.stepHours);
    if (in_.electrical) {
        record["electricalConversionLoss"] = sumOf(d, "conversionLoss");
        record["electricalAuxiliary"] = sumOf(d, "inverterAux");
        Json network = Json::object();
        const Json& statistics = jsonAt(*in_.electrical, "statistics");
        if (statistics.is_object()) {
            // The statistics describe the unscaled plant, so each is multiplied by the same factor
            // as the year's generation; a non-numeric entry goes through readNumber too.
            for (const auto& [key, value] : statistics.items()) network[key] = readNumber(value) * f;
        }
        record["electricalNetwork"] = std::move(network);
    }
    if (in_.operatingRules || in_.timeline) {
        const Json costs =
            tariffCostsJson(computeTariffCosts(referenceLoad, d.at("imp"), in_.prices, in_.stepHours, s_.peakEuroKw));
        for (const auto& [key, value] : costs.items()) record[key] = value;
    }
    // Runs after the last change to d, so that the check covers the series as they are reported,
    // park and marketing included.
    record["balance"] = energyBalanceRecordJson(checkIntervalEnergyBalance(d, in_.groundPark));
    if (chain && in_.marketPark) {
        for (const char* key : kMarketKeys) record[key] = sumOf(d, key);
        record["parkStorageEndSoc"] = carry_.parkSocKwh;
        // A marketed park reports no self-consumption, so the figures from the general totals are
        // overwritten, and the battery loss becomes that of the park storage.
        record["selfUse"] = 0.0;
        record["selfUseGross"] = 0.0;
        record["selfConsumptionRate"] = 0.0;
        record["batteryLoss"] = sumOf(d, "parkStorageLoss");
    }
    if (chain) {
        for (const char* key : kChainKeys) record[key] = sumOf(*chain, key);
    }
    // Moving d empties it, so whatever reads the dispatch result has to come before this line.
    if (keepSeries != nullptr) *keepSeries = std::move(d);
    return record;
}

// Takes the first-year series on the balance axis. Monthly sums and day profiles index by hour of
// the year, so quarter-hour data is condensed first, and the original resolution is stored beside
// it as intervalSim.
Json buildYear1(const CalculationInputs& in, SeriesMap interval, const Json& totals) {
    Json y1 = reservedObject(8);
    const SeriesMap hourly = in.quarterHour ? condenseToHourlySeries(interval) : SeriesMap();
    const SeriesMap& sim = in.quarterHour ? hourly : interval;
    y1["sim"] = seriesMapJson(sim);
    y1["intervalMinutes"] = in.quarterHour ? 15 : 60;
    if (in.quarterHour) y1["intervalSim"] = seriesMapJson(interval);
    // A timeline takes precedence over the quarter-hour text, and the hourly text remains for the
    // rest.
    y1["intervalModel"] = in.timeline ? kTimelineModel : in.quarterHour ? kQuarterHourModel : kHourlyModel;
    y1["totals"] = totals;

    Json monthly = Json::object();
    for (const char* key : kMonthlyKeys) {
        const std::vector<double>* values = sim.find(key);
        const std::array<double, 12> sums = values != nullptr ? sumMonthly(*values) : std::array<double, 12>{};
        monthly[key] = seriesJson(std::vector<double>(sums.begin(), sums.end()));
    }
    monthly["ghi"] = jsonAt(jsonAt(in.project, "location"), "ghiMonthly");
    y1["monthly"] = std::move(monthly);

    Json days = Json::object();
    // Months count from 0, so summer is June to August and winter is January, February and
    // December of the same calendar year.
    const std::pair<const char*, std::vector<int>> seasons[] = {{"summer", {5, 6, 7}}, {"winter", {0, 1, 11}}};
    for (const auto& [name, months] : seasons) {
        Json profile = Json::object();
        for (const char* key : kDayProfileKeys) {
            const std::vector<double>* values = sim.find(key);
            const std::array<double, 24> mean =
                values != nullptr ? averageDayProfile(*values, months) : std::array<double, 24>{};
            profile[key] = seriesJson(std::vector<double>(mean.begin(), mean.end()));
        }
        days[name] = std::move(profile);
    }
    y1["days"] = std::move(days);
    return y1;
}

Json cashFlowInputs(const CalculationInputs& in, const Json& scenario) {
    // Starts from a copy of the economics; the keys set below replace entries of the same name, so
    // the scenario's price figures win.
    Json inputs = in.economics;
    if (in.groundPark) inputs["park"] = jsonAt(in.project, "groundPark");
    inputs["feedInTariff"] = in.feedInTariffCt;
    inputs["priceIncrease"] = jsonAt(scenario, "priceIncrease");
    inputs["negPriceShare"] = jsonAt(scenario, "negPriceShare");
    inputs["eegYears"] = 20;
    return inputs;
}

}  // namespace

// Age in full years at operating year j. With a replacement in year 10, year 9 gives 8, year 10
// gives 0 and year 12 gives 2; without one, year 12 gives 11.
int storageAgeYears(int j, double replaceYear) {
    if (replaceYear > 0 && j >= replaceYear) return static_cast<int>(j - replaceYear);
    return j - 1;
}

// Maps day of the year to month, both from 0: days 0 to 30 give 0, day 31 gives 1, day 364 gives
// 11. Built once on first use; the month lengths must add up to 365 to fill the table exactly.
const std::array<int, 365>& dayMonthTable() {
    static const std::array<int, 365> table = [] {
        std::array<int, 365> t{};
        int day = 0;
        for (int month = 0; month < 12; ++month) {
            for (int k = 0; k < kCommonMonthLengths[month]; ++k) t[day++] = month;
        }
        return t;
    }();
    return table;
}

std::array<double, 24> averageDayProfile(const std::vector<double>& hourly, const std::vector<int>& months) {
    std::array<double, 24> sums{};
    int counted = 0;
    const std::array<int, 365>& table = dayMonthTable();
    for (int day = 0; day < 365; ++day) {
        if (std::find(months.begin(), months.end(), table[day]) == months.end()) continue;
        ++counted;
        for (int hour = 0; hour < 24; ++hour) {
            const std::size_t index = static_cast<std::size_t>(day) * 24 + hour;
            // Hours beyond the end of a short series count as 0 while their day still counts in
            // the divisor, which lowers the mean. Day 151, the first of June, starts at index
            // 3624.
            sums[hour] += index < hourly.size() ? hourly[index] : 0.0;
        }
    }
    if (counted > 0) {
        for (double& value : sums) value /= counted;
    }
    return sums;
}

ScenarioLoopResult runScenarioLoop(const CalculationEngine& engine, const CalculationInputs& in) {
    ScenarioLoopResult out;
    const LoopSettings settings = readLoopSettings(in);
    const bool pricesConfirmed = arePricesConfirmed(in.project);
    // Without a scenario list the result is returned as default-constructed, with no year 1.
    if (!in.scenarios.is_array()) return out;
    out.results.get_ref<Json::object_t&>().reserve(in.scenarios.size());
    for (const Json& scenario : in.scenarios) {
        const bool main = textIs(jsonAt(scenario, "key"), "mittel");
        ScenarioRun run(engine, in, settings, scenario);
        Json energyByYear = Json::array();
        std::optional<SeriesMap> firstYear;
        for (int j = 1; j <= in.horizon; ++j) {
            // Just the first year of the main scenario keeps its series; for the other years they
            // are dropped when runYear returns.
            energyByYear.push_back(run.runYear(j, main && j == 1 ? &firstYear : nullptr));
        }
        Json entry = reservedObject(3);
        entry["scenario"] = scenario;
        Json econ = in.options.energyOnly ? Json(nullptr)
                                          : computeCashFlow(energyByYear, cashFlowInputs(in, scenario), pricesConfirmed);
        // Has to precede the move of energyByYear below, as it reads that array's first record. If
        // several scenarios carry the main key, the first one supplies year 1.
        if (main && firstYear && !out.year1) out.year1 = buildYear1(in, std::move(*firstYear), energyByYear[0]);
        entry["energyByYear"] = std::move(energyByYear);
        entry["econ"] = std::move(econ);
        const Json& key = jsonAt(scenario, "key");
        // A later scenario with the same key replaces the earlier entry.
        out.results[key.is_string() ? key.get<std::string>() : std::string()] = std::move(entry);
    }
    return out;
}

}  // namespace vantero
