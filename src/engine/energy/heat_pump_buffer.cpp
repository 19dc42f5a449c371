/*
 * Simulates one year of a heat pump charging a water buffer that supplies space heating and hot
 * water, in quarter-hour steps. The annual space heat is first spread over the hours by how cold
 * they are. Each step then picks a target temperature, reads efficiency and power from the map,
 * limits the heat, and books losses before demand. The stored energy is passed from step to step,
 * and the energy balance is checked per step and for the year.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/energy/coupled_loads.hpp"
#include "engine/energy/heat_pump_map.hpp"

namespace vantero {

namespace {

constexpr std::size_t kHours = 8760;
constexpr std::size_t kQuarterHours = 35040;
// Heat capacity of one litre of water (4.186 kJ/(kg·K)) in kWh/K.
constexpr double kWaterKwhPerLitreKelvin = 0.0011627777777777778;

double numberAt(const Json& record, const char* key) { return readNumber(jsonAt(record, key)); }

}  // namespace

// Weather is hourly, load and PV are quarter-hourly. Passing the endC of one run as startC
// continues with the same buffer state; otherwise initialC applies.
HeatPumpBufferRun simulateHeatPumpBuffer(const Json& thermal, const std::vector<double>& airTemperatureC,
                                         const std::vector<double>& load, const std::vector<double>& pv,
                                         std::optional<double> startC) {
    if (airTemperatureC.size() != kHours || load.size() != kQuarterHours || pv.size() != kQuarterHours) {
        throw FormatError("Wärmemodell: Zeitraster ungültig.");
    }
    const double spaceKwh = numberAt(thermal, "annualSpaceKwh");
    const double dhwKwh = numberAt(thermal, "annualDhwKwh");
    const double limitC = numberAt(thermal, "heatingLimitC");
    const double minimumC = numberAt(thermal, "minimumC");
    const double comfortC = numberAt(thermal, "comfortC");
    const double maximumC = numberAt(thermal, "maximumC");
    const double roomC = numberAt(thermal, "roomC");
    const double lossWK = numberAt(thermal, "lossWK");
    const double electricMaxKw = numberAt(thermal, "electricMaxKw");
    const double backupKw = numberAt(thermal, "backupKw");
    const bool pvMode = textIs(jsonAt(thermal, "mode"), "pv");

    std::vector<double> degreeHours(kHours);
    double degreeSum = 0.0;
    for (std::size_t h = 0; h < kHours; ++h) {
        degreeHours[h] = std::max(0.0, limitC - airTemperatureC[h]);
        degreeSum += degreeHours[h];
    }
    // Heat demand without a single degree hour could not be distributed. Without demand the year
    // is valid and the space heat stays zero.
    if (!(degreeSum > 0.0) && spaceKwh != 0.0) {
        throw FormatError("Wetterreihe enthält keine Heizgradstunden. Heizgrenze und Raumwärmebedarf prüfen.");
    }
    // Space heat per hour, a quarter of it per quarter hour.
    std::vector<double> spacePerQuarter(kHours, 0.0);
    if (degreeSum > 0.0) {
        // An hour with 10 of 50,000 degree hours gets 2 of 10,000 kWh, which is 0.5 kWh per
        // quarter hour.
        for (std::size_t h = 0; h < kHours; ++h) spacePerQuarter[h] = spaceKwh * degreeHours[h] / degreeSum / 4.0;
    }

    const HeatPumpMapGrid cop(thermal, "cop");
    const HeatPumpMapGrid power(thermal, "thermalKw");
    const double k = numberAt(thermal, "volumeL") * kWaterKwhPerLitreKelvin;
    const double usable = (maximumC - minimumC) * k;
    const double comfortKwh = (comfortC - minimumC) * k;
    const double dhwPerQuarter = dhwKwh / static_cast<double>(kQuarterHours);
    // Energy is counted from minimumC upwards: 0 is a buffer at its minimum, usable one at its
    // maximum. With 500 litres, k is about 0.58 kWh/K, so 20 K hold about 11.6 kWh.
    double u = ((startC ? *startC : numberAt(thermal, "initialC")) - minimumC) * k;
    const double initialKwh = u;

    HeatPumpBufferRun run;
    run.load.assign(kQuarterHours, 0.0);
    run.bufferC.assign(kQuarterHours, 0.0);
    double heatPumpHeat = 0.0, backupHeat = 0.0, delivered = 0.0, bufferLoss = 0.0, unserved = 0.0;
    long long outside = 0;
    for (std::size_t j = 0; j < kQuarterHours; ++j) {
        const std::size_t t = j / 4;
        const double air = airTemperatureC[t];
        const double theta = minimumC + u / k;
        const double surplus = pv[j] - load[j];
        const double setC = pvMode && surplus > 0.0 ? maximumC : comfortC;
        // The pump must deliver at least the present buffer temperature, even when the target is
        // lower.
        const double waterC = std::max(theta, setC);
        const double c = cop.lookup(air, waterC);
        const double phi = power.lookup(air, waterC);
        // Points beyond the map are counted, not rejected; the lookups use its edge values.
        if (cop.outside(air, waterC)) ++outside;
        const double q = dhwPerQuarter + spacePerQuarter[t];
        // W/K times kelvin for a quarter hour, in kWh: 2 W/K at 30 K above the room is 60 W, or
        // 0.015 kWh.
        const double lambda = lossWK * std::max(0.0, theta - roomC) / 4000.0;
        // Heat wanted to end the step at comfort temperature; PV surplus can raise it below.
        double w = std::max(0.0, comfortKwh + q + lambda - u);
        if (pvMode) w = std::max(w, std::max(0.0, surplus) * c);
        // Smallest of buffer headroom, wanted heat, thermal power and electrical power times
        // efficiency. Demand and loss add headroom because they leave in the same step.
        const double heat = std::min({std::max(0.0, usable - u + q + lambda), w, phi / 4.0, electricMaxKw / 4.0 * c});
        // Backup covers only what is still short and does not charge the buffer: demand and loss
        // of 1.5, 0.4 stored and 0.8 pumped leave 0.3 kWh.
        const double backup = std::min(backupKw / 4.0, std::max(0.0, q + lambda - u - heat));
        double available = u + heat + backup;
        const double loss = std::min(lambda, available);
        available -= loss;
        // Any shortage falls on the delivered heat and is reported as unserved.
        const double served = std::min(q, available);
        const double next = available - served;
        const double residual = heat + backup - served - loss - (next - u);
        if (!std::isfinite(residual) || std::abs(residual) >= 1e-8 || next < -1e-8 || next > usable + 1e-8) {
            throw FormatError("Wärmebilanz oder Puffergrenze verletzt.");
        }
        run.load[j] = heat / c + backup;
        run.bufferC[j] = minimumC + next / k;
        heatPumpHeat += heat;
        backupHeat += backup;
        delivered += served;
        bufferLoss += loss;
        unserved += q - served;
        u = next;
    }
    const double residualKwh = initialKwh + heatPumpHeat + backupHeat - delivered - bufferLoss - u;
    // The tolerance grows with the heat produced, and the negated comparison also rejects NaN.
    if (!(std::abs(residualKwh) < (1.0 + heatPumpHeat + backupHeat) * 1e-7)) {
        throw FormatError("Jahreswärmebilanz schließt nicht.");
    }
    double electricity = 0.0;
    for (double value : run.load) electricity += value;
    run.endC = run.bufferC.back();

    Json& s = run.summary;
    s = Json::object();
    s["endC"] = run.endC;
    s["heatPumpHeatKwh"] = heatPumpHeat;
    s["backupHeatKwh"] = backupHeat;
    s["deliveredHeatKwh"] = delivered;
    s["bufferLossKwh"] = bufferLoss;
    s["unservedHeatKwh"] = unserved;
    s["electricityKwh"] = electricity;
    s["initialBufferKwh"] = initialKwh;
    s["finalBufferKwh"] = u;
    s["residualKwh"] = residualKwh;
    s["outsideCurveIntervals"] = outside;
    return run;
}

}  // namespace vantero
