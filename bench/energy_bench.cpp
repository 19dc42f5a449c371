// Costs of the energy kernels that every calculation runs: storage dispatch
// under operating rules on both axes, the interval balance check of a
// quarter-hour year, the load profile of a year and the cash flow of a
// scenario with both rates of return, and the ground-park loss chain and
// market dispatch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/energy/cash_flow.hpp"
#include "engine/energy/cash_flow_model.hpp"
#include "engine/energy/consumption_series.hpp"
#include "engine/energy/coupled_loads.hpp"
#include "engine/electrical/park_chain.hpp"
#include "engine/energy/energy_balance_check.hpp"
#include "engine/energy/park_marketing.hpp"
#include "engine/energy/storage_dispatch.hpp"
#include "workspace/reference_data.hpp"

namespace {

using namespace vantero;

// A reproducible year: a midday PV bell of 10 kWp, a household load with
// morning and evening peaks, and a two-level tariff with cheap nights.
struct DispatchYear {
    // Three series of equal length with one entry per interval. pv and load hold energy per
    // interval, while prices are independent of the interval length.
    std::vector<double> pv, load, prices;
    // Interval length in hours; it must be the value the series were built with, since
    // dispatchYear passes it on beside them.
    double stepHours;

    explicit DispatchYear(double step) : stepHours(step) {
        // A step of 0.25 gives 35040 intervals and a step of 1 gives 8760. The cast cuts off
        // fractions, so the step must be positive and should divide the year evenly.
        const std::size_t n = static_cast<std::size_t>(8760 / step);
        pv.resize(n);
        load.resize(n);
        prices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double hour = std::fmod(static_cast<double>(i) * step, 24.0);
            const double day = std::floor(static_cast<double>(i) * step / 24.0);
            // The factor peaks at 1.0 on day 172 and falls to about 0.10 half a year away.
            const double season = 0.55 + 0.45 * std::cos((day - 172.0) / 365.0 * 2.0 * M_PI);
            // The cosine bell is centred on 12.5 and reaches zero 7 hours to either side, at 5.5
            // and 19.5. Outside that span the cosine is negative and is cut to zero.
            const double sun = std::max(0.0, std::cos((hour - 12.5) / 7.0 * M_PI / 2.0));
            // Sines of day and hour stand in for clouds, between 0.2 and 1.0. No random numbers
            // are involved, so each run works on the same year.
            const double cloud = 0.6 + 0.4 * std::sin(day * 1.7 + hour * 0.3);
            // Multiplying by the step turns power into energy: 10 kW becomes at most 2.5 kWh in a
            // quarter hour and 10 kWh in an hour, so both axes describe the same plant.
            pv[i] = 10.0 * season * sun * cloud * step;
            // The peaks add 0.8 at 7.5 and 1.5 at 19.0 to a base of 1. The evening load is thus
            // about 0.35 × 2.5 = 0.875 kW.
            const double peaks =
                1.0 + 0.8 * std::exp(-std::pow(hour - 7.5, 2)) + 1.5 * std::exp(-std::pow(hour - 19.0, 2) / 2.0);
            load[i] = 0.35 * peaks * step;
            prices[i] = (hour < 6.0 || hour >= 22.0) ? 18.0 : 34.0;
        }
    }
};

DispatchStorage benchStorage() { return DispatchStorage{10.0, 5.0, 0.9}; }

// The price limits sit between the two tariff levels: 18 lies below the charging limit of 20 and
// 34 above the discharge limit of 30. Each interval therefore meets exactly one of the two
// conditions. Moving a limit past a tariff level would switch that branch off for the whole year.
DispatchRules benchRules() {
    DispatchRules rules;
    rules.peakTargetKw = 2.5;
    rules.reserveKwh = 2.0;
    rules.dischargeAboveCt = 30.0;
    rules.gridCharging = true;
    rules.gridChargeBelowCt = 20.0;
    rules.gridTargetFraction = 0.6;
    return rules;
}

// Both axes and the balance check go through this one call, so they share storage, rules and
// tariff and differ only in the step.
SeriesMap dispatchYear(const DispatchYear& y) {
    return simulateStorageDispatch(y.pv, y.load, benchStorage(), benchRules(), false, 7.0, 1.0, 3.0, y.stepHours,
                                   0.0, y.prices);
}

void StorageDispatchQuarterHours(benchmark::State& state) {
    const DispatchYear year(0.25);
    for (auto _ : state) {
        SeriesMap result = dispatchYear(year);
        benchmark::DoNotOptimize(result.entries().data());
    }
}
BENCHMARK(StorageDispatchQuarterHours)->Unit(benchmark::kMicrosecond);

void StorageDispatchHours(benchmark::State& state) {
    const DispatchYear year(1.0);
    for (auto _ : state) {
        SeriesMap result = dispatchYear(year);
        benchmark::DoNotOptimize(result.entries().data());
    }
}
BENCHMARK(StorageDispatchHours)->Unit(benchmark::kMicrosecond);

void BalanceCheckQuarterHours(benchmark::State& state) {
    // The dispatch runs once before the loop, so only the check itself is timed, on a result
    // produced under the full set of rules.
    const SeriesMap result = dispatchYear(DispatchYear(0.25));
    for (auto _ : state) {
        EnergyBalanceRecord record = checkIntervalEnergyBalance(result, false);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BalanceCheckQuarterHours)->Unit(benchmark::kMicrosecond);




Json thirtyYears() {
    Json years = Json::array();
    for (int j = 0; j < 30; ++j) {
        // Yield falls by half a percent a year: the first year has factor 1 and the thirtieth
        // 0.995^29, about 0.865, so pv ends near 8215. pv, selfUse and feed share the factor, so
        // the last two keep adding up to the first.
        const double f = std::pow(0.995, j);
        years.push_back({{"pv", 9500.0 * f}, {"selfUse", 3100.0 * f}, {"feed", 6400.0 * f}, {"imp", 1900.0},
                         {"load", 5000.0}});
    }
    return years;
}

Json loanEconomics() {
    // The loan term, the eegYears span and both replacement years (15, 20, 15 and 16) end or fall
    // within the 30 rows, so the cash flow covers years before and after each of these changes.
    return vantero::parseJson(R"({"invest":14500,"investBattery":6500,"investOther":900,"loanShare":0.6,
        "loanRate":0.045,"loanYears":15,"electricityPrice":34,"priceIncrease":0.02,"feedInTariff":7.94,
        "postEegValue":5,"eegYears":20,"negPriceShare":0.05,"opexRate":0.01,"opexFixed":120,"opexInflation":0.02,
        "inverterYear":15,"inverterCost":1800,"batteryReplaceYear":16,"batteryReplaceCost":4200,"discountRate":0.03,
        "co2Factor":0.38})");
}

// JSON records in, the econ record with 30 rows out.
void BM_CashFlow30Years(benchmark::State& state) {
    const Json years = thirtyYears();
    const Json economics = loanEconomics();
    for (auto _ : state) benchmark::DoNotOptimize(vantero::computeCashFlow(years, economics, true));
}
BENCHMARK(BM_CashFlow30Years)->Unit(benchmark::kMicrosecond);

// The typed year loop with both rates of return, without the JSON around it.
void BM_CashFlow30YearsTyped(benchmark::State& state) {
    // Inputs and years are converted to their typed form before the loop. The difference to
    // BM_CashFlow30Years is thus the cost of reading and writing JSON.
    const vantero::CashFlowInputs inputs = vantero::readCashFlowInputs(loanEconomics());
    std::vector<vantero::YearEnergy> years;
    for (const Json& record : thirtyYears()) years.push_back(vantero::readYearEnergy(record));
    for (auto _ : state) benchmark::DoNotOptimize(vantero::runCashFlow(inputs, years));
}
BENCHMARK(BM_CashFlow30YearsTyped)->Unit(benchmark::kMicrosecond);

void BM_StandardLoadProfileSeries(benchmark::State& state) {
    const vantero::CalculationEngine engine(vantero::loadReferenceData(vantero::assetsDirectory()));
    // Reference data and calendar are loaded beforehand, so file access stays out of the measured
    // time.
    const std::vector<vantero::DayRecord> days = vantero::buildDayCalendar(2025, false);
    for (auto _ : state) benchmark::DoNotOptimize(vantero::standardLoadProfileSeries(engine, "h0", days, 4000.0));
}
BENCHMARK(BM_StandardLoadProfileSeries)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A household day shape with PV around noon and prices that follow it.
struct CoupledYear {
    // Air temperature is hourly while the other three series are in quarter hours, so four of
    // their entries belong to one air value.
    std::vector<double> air = std::vector<double>(8760);
    std::vector<double> load = std::vector<double>(35040);
    std::vector<double> pv = std::vector<double>(35040);
    std::vector<double> prices = std::vector<double>(35040);
    CoupledYear() {
        // The coldest point is day 15 at about 8 - 10 = -2, and the warmest is half a year later
        // at about 18, with a ripple of at most 0.5.
        for (std::size_t h = 0; h < 8760; ++h) air[h] = 8.0 - 10.0 * std::cos(6.283185 * (h / 24.0 - 15.0) / 365.0) + 0.5 * std::sin(h * 0.26);
        for (std::size_t j = 0; j < 35040; ++j) {
            const double hour = static_cast<double>(j % 96) / 4.0;
            load[j] = 0.08 + 0.05 * std::exp(-std::pow(hour - 19.0, 2) / 6.0) + 0.01 * std::sin(j * 0.37);
            // PV is positive between 6 and 20 o'clock with its peak of 1.6 at 13; the negative
            // part of the sine is cut to zero. The shape is the same on each day.
            pv[j] = std::max(0.0, std::sin((hour - 6.0) / 14.0 * 3.14159)) * 1.6;
            // Prices fall as PV rises, from about 30 at night to about 14 at 13 o'clock. The small
            // term in j % 7 keeps intervals without PV from all having the same price, so a choice
            // by price has an order to find.
            prices[j] = 30.0 - 10.0 * pv[j] + 0.1 * static_cast<double>(j % 7);
        }
    }
};

Json benchThermal() {
    Json t = parseJson(R"({"enabled":true,"annualSpaceKwh":9000,"annualDhwKwh":2000,"heatingLimitC":15,
        "volumeL":500,"minimumC":30,"comfortC":45,"maximumC":60,"initialC":45,"roomC":20,"lossWK":2,
        "electricMaxKw":4,"backupKw":2,"mode":"pv","cop":[]})");
    // The table has 8 × 5 = 40 points, with air from -20 to 22 and water from 30 to 62. That spans
    // the air series of CoupledYear and the buffer range of 30 to 60. The cop rises with air and
    // falls with water, from 1.2 at the coldest air and hottest water to 4.1 at the opposite
    // corner, while thermalKw depends on air alone.
    for (int a = 0; a < 8; ++a) {
        for (int w = 0; w < 5; ++w) {
            t["cop"].push_back(Json::object({{"airC", -20.0 + 6.0 * a}, {"waterC", 30.0 + 8.0 * w},
                                             {"cop", 2.0 + 0.3 * a - 0.2 * w}, {"thermalKw", 6.0 + 0.4 * a}}));
        }
    }
    return t;
}

void HeatPumpBufferYear(benchmark::State& state) {
    const CoupledYear year;
    const Json thermal = benchThermal();
    for (auto _ : state) {
        // The inputs are built once outside the loop and stay const, so each iteration simulates
        // the same year.
        HeatPumpBufferRun run = simulateHeatPumpBuffer(thermal, year.air, year.load, year.pv, std::nullopt);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(HeatPumpBufferYear)->Unit(benchmark::kMillisecond);

void VehicleChargingTariff20(benchmark::State& state) {
    const CoupledYear year;
    Json vehicles = Json::array();
    for (int i = 0; i < 20; ++i) {
        Json v = parseJson(R"({"name":"Auto","mode":"tariff","initialKwh":30,"targetKwh":50,"dailyDriveKwh":12,
            "powerKw":11,"minimumKw":1.4,"efficiency":0.9,"capacityKwh":60})");
        v["id"] = "ev-" + std::to_string(i);
        // Arrivals run from 68 to 75 and departures from 26 to 31, so departure is the smaller
        // number for all vehicles. The two cycles coincide again only after 24 vehicles, so the 20
        // here have different pairs.
        v["arrival"] = 68 + i % 8;
        v["departure"] = 26 + i % 6;
        vehicles.push_back(std::move(v));
    }
    for (auto _ : state) {
        VehicleChargingRun run = simulateVehicleCharging(vehicles, year.load, year.pv, year.prices, Json::object());
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(VehicleChargingTariff20)->Unit(benchmark::kMillisecond);

void FlexibleLoads12(benchmark::State& state) {
    const CoupledYear year;
    Json rules = Json::object();
    rules["flexLoads"] = Json::array();
    for (int i = 0; i < 12; ++i) {
        // Starts run from 6 to 9 and ends from 18 to 23, so each window opens before it closes.
        // The two cycles meet again after 12 loads, which gives the 12 loads distinct windows.
        rules["flexLoads"].push_back(Json::object({{"name", "Last " + std::to_string(i)}, {"energyKwh", 0.05},
                                                   {"powerKw", 1.0}, {"start", 6 + i % 4}, {"end", 18 + i % 6}}));
    }
    for (auto _ : state) {
        std::vector<double> shifted = shiftFlexibleLoads(year.load, year.pv, year.prices, rules);
        benchmark::DoNotOptimize(shifted);
    }
}
BENCHMARK(FlexibleLoads12)->Unit(benchmark::kMillisecond);

// Prefix and number as one id; built in place, as "x" + std::to_string(i)
// trips a false -Wrestrict of g++ 12 at -O3.
std::string joined(const char* prefix, const std::string& rest) {
    std::string text(prefix);
    text += rest;
    return text;
}

// 20 blocks on 20 surfaces, four blocks behind each of 5 stations, every
// run a real cable.
struct ParkYear {
    // The three members refer to each other: blocks and stations name cables by their key in
    // cables, and an allocation's surface number is a position in both the surface list of the
    // project and surfaces.
    Json project = Json::object();
    Json cables = Json::object();
    std::vector<std::vector<double>> surfaces;

    ParkYear() {
        const DispatchYear year(1.0);
        Json park = Json{{"enabled", true}, {"collectorCableId", "col"}, {"blocks", Json::array()},
                         {"stations", Json::array()}};
        project["system"]["surfaces"] = Json::array();
        cables["col"] = Json{{"id", "col"}, {"voltage", 20000.0}, {"cosPhi", 0.95}, {"resistance", 0.4}};
        for (int s = 0; s < 5; ++s) {
            // Station s0 uses the cable mvs0. That text is the key in cables, the id inside the
            // cable record and the station's mvCableId, so all three must change together.
            const std::string id = joined("s", std::to_string(s));
            park["stations"].push_back(Json{{"id", id}, {"ratedKva", 1000.0}, {"powerFactor", 0.95},
                                            {"noLoadKw", 1.2}, {"loadLossKw", 9.0}, {"mvCableId", joined("mv", id)}});
            cables[joined("mv", id)] = Json{{"id", joined("mv", id)}, {"voltage", 20000.0}, {"cosPhi", 0.95}, {"resistance", 0.6}};
        }
        for (int b = 0; b < 20; ++b) {
            const std::string id = joined("b", std::to_string(b));
            project["system"]["surfaces"].push_back(Json{{"modules", 600}});
            // Block 7 shows the links: cable acb7, station s1 from 7 / 4, and surface 7. Its 30
            // strings of 20 modules use exactly the 600 modules of the surface, so a change to one
            // of these numbers calls for a change to the others.
            park["blocks"].push_back(Json{{"id", id}, {"units", 2}, {"unitAcKw", 110.0}, {"dcLoss", 0.015},
                                          {"acCableId", joined("ac", id)}, {"stationId", joined("s", std::to_string(b / 4))},
                                          {"allocations", Json::array({Json{{"surface", b}, {"strings", 30},
                                                                           {"modulesPerString", 20}}})}});
            cables[joined("ac", id)] = Json{{"id", joined("ac", id)}, {"voltage", 800.0}, {"cosPhi", 0.95}, {"resistance", 0.002}};
            std::vector<double> series(year.pv.size());
            // The scale rises from 24.0 to 25.9 over the blocks, so no two surfaces deliver the
            // same series.
            for (std::size_t h = 0; h < series.size(); ++h) series[h] = year.pv[h] * (24.0 + b * 0.1);
            // Pushed in block order, so position b holds the series for the surface that block b
            // names.
            surfaces.push_back(std::move(series));
        }
        // The park is moved in as the last step, once its blocks and stations are complete; the
        // local must not be used after this.
        project["groundPark"] = std::move(park);
    }
};

void ParkChain20Blocks5Stations(benchmark::State& state) {
    const ParkYear park;
    for (auto _ : state) {
        std::optional<SeriesMap> chain = simulateParkChain(park.project, park.surfaces, park.cables, nullptr, 0.99);
        benchmark::DoNotOptimize(chain);
    }
}
BENCHMARK(ParkChain20Blocks5Stations)->Unit(benchmark::kMicrosecond);

void ParkMarketingStorageQuarterHours(benchmark::State& state) {
    const DispatchYear year(0.25);
    // The limits are chosen against the prices built below: curtailing at 0, charging below 3 and
    // discharging above 9.
    Json park = parseJson(R"({"contract": {"years": 15, "escalation": 0.01, "afterCt": 5.0},
        "market": {"curtailBelowCt": 0.0, "storage": {"enabled": true, "usableKwh": 20.0, "powerKw": 5.0,
            "roundTripEff": 0.88, "annualDegradation": 0.02, "replacementYear": 12, "standbyKw": 0.05,
            "chargeBelowCt": 3.0, "dischargeAboveCt": 9.0}}})");
    Json prices = Json::array();
    Json limits = Json::array();
    for (int h = 0; h < 8760; ++h) {
        // The midday hours 11 to 14 range from -0.5 to 5.5, other hours cost 6, and from 18 on the
        // price is 12. So -0.5 lies under the curtailment limit, 0.5 to 2.5 under the charging
        // limit, 12 above the discharge limit, and 6 triggers neither storage limit. As 24 is no
        // multiple of 7, the midday values shift from day to day.
        prices.push_back(h % 24 >= 11 && h % 24 <= 14 ? -0.5 + (h % 7) : 6.0 + (h % 24 >= 18 ? 6.0 : 0.0));
        // The export limit of 6 is below the summer PV peaks of nearly 10 kW, so it matters on
        // bright days.
        limits.push_back(6.0);
    }
    park["market"]["pricesCt"] = std::move(prices);
    park["market"]["exportLimitsKw"] = std::move(limits);
    SeriesMap chain;
    // The chain is put together by hand from the PV year and a zero auxiliary import of the same
    // length, so the park chain simulation is not part of this timing.
    chain.set("pv", year.pv);
    chain.set("parkAuxImport", std::vector<double>(year.pv.size(), 0.0));
    for (auto _ : state) {
        // The last argument is the step of the quarter-hour year built above, while prices and
        // limits are hourly; it has to change along with the DispatchYear step.
        SeriesMap market = simulateParkMarketing(park, chain, 3, 8.0, 4.0, 0.25);
        benchmark::DoNotOptimize(market.entries().data());
    }
}
BENCHMARK(ParkMarketingStorageQuarterHours)->Unit(benchmark::kMicrosecond);

}  // namespace
