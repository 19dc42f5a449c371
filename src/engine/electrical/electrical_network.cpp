/*
 * Combines the module curves of one hour into string, tracker and device results and books the
 * power lost at each step. Curves are joined in series per string, given their cable resistance,
 * then joined in parallel per tracker, whose operating point feeds its device. The power left
 * after each stage must not exceed that of the stage before, and the differences become the loss
 * statistics. Working buffers are members reused between calls, so one combiner cannot serve two
 * calls at once.
 */
#include "engine/electrical/electrical_network.hpp"

#include <algorithm>
#include <cmath>

#include "engine/electrical/settings_checks.hpp"

namespace vantero {

NetworkHourCombiner::NetworkHourCombiner(const NetworkPlan& plan)
    : plan_(plan), cabled_(plan.strings.size()), floorV_(plan.trackers.size(), 0.0) {}

void NetworkHourCombiner::combine(std::span<const IvCurvePtr> outputCurves, double independentW, double optimizedW,
                                  std::size_t hour, std::vector<DeviceHours>& devices, YieldStatistics& statistics) {
    const NetworkPlan& plan = plan_;
    std::vector<IvCurvePtr>& cabled = cabled_;
    std::vector<double>& floorV = floorV_;
    std::vector<IvCurvePtr>& members = members_;
    // The floors are raised by maximum below, so those of the previous hour must go first.
    std::fill(floorV.begin(), floorV.end(), 0.0);
    double stringsW = 0.0;
    double cabledW = 0.0;
    double trackersW = 0.0;

    for (std::size_t s = 0; s < plan.strings.size(); ++s) {
        const StringPlan& string = plan.strings[s];
        members.clear();
        for (const std::size_t m : string.modules) members.push_back(outputCurves[m]);
        const IvCurvePtr curve = combineSeries(members);
        stringsW += findMaximumPowerPoint(*curve).power;
        cabled[s] = combineSeries(std::span<const IvCurvePtr>(&curve, 1), string.resistanceOhm);
        cabledW += findMaximumPowerPoint(*cabled[s]).power;
        // At or above this voltage the string stays within its input current.
        const TrackerPlan& tracker = plan.trackers[string.tracker];
        // Parallel strings share one voltage, so the string needing the highest floor sets it for
        // the whole tracker.
        floorV[string.tracker] = std::max(floorV[string.tracker], voltageAt(*cabled[s], tracker.inputI));
    }

    for (std::size_t t = 0; t < plan.trackers.size(); ++t) {
        const TrackerPlan& tracker = plan.trackers[t];
        members.clear();
        for (const std::size_t s : tracker.strings) members.push_back(cabled[s]);
        const IvCurvePtr array = combineParallel(members);
        const double minV = std::max(tracker.minV, floorV[t]);
        const double maxV = tracker.maxV;
        const std::optional<double>& bus = plan.fixedBusV;
        // A skipped tracker adds nothing to its device or to trackersW, so the power of its
        // strings ends up in the MPPT loss.
        if (minV > maxV || (bus && (*bus < minV || *bus > maxV)) || voltageAt(*array, 0.0) < tracker.startVoltage)
            continue;
        // A fixed bus shrinks the voltage window to a single point.
        const MaximumPowerPoint mpp = findMaximumPowerPoint(*array, bus ? *bus : minV, bus ? *bus : maxV,
                                                            tracker.maxI, tracker.maxPowerW);
        DeviceHours& device = devices[tracker.device];
        device.dcKw[hour] += mpp.power / 1000.0;
        // Holds power times voltage for now; the device loop divides it. Both slots are added to,
        // so they must be 0 for this hour on entry.
        device.voltageV[hour] += mpp.power / 1000.0 * mpp.voltage;
        trackersW += mpp.power;
    }

    for (std::size_t d = 0; d < plan.devices.size(); ++d) {
        DeviceHours& device = devices[d];
        // Trackers at 2 kW and 400 V and at 1 kW and 700 V give 1500 / 3 = 500 V. The division
        // must come before the cap and the residual loss, which change dc.
        double& dc = device.dcKw[hour];
        // The power-weighted mean operating voltage.
        device.voltageV[hour] = dc > 0.0 ? device.voltageV[hour] / dc : plan.devices[d].idleVoltageV;
        if (plan.devices[d].maxDcKw && dc > *plan.devices[d].maxDcKw) {
            // Power above the device limit also leaves trackersW and so counts as MPPT loss.
            trackersW -= (dc - *plan.devices[d].maxDcKw) * 1000.0;
            dc = *plan.devices[d].maxDcKw;
        }
        dc *= 1.0 - plan.residualLoss;
    }

    // Allows for small numerical differences between the curves: 5.001 W at 10 kW.
    const double tolerance = independentW * 5e-4 + 0.001;
    settings::require(optimizedW <= independentW + tolerance && stringsW <= optimizedW + tolerance &&
                          cabledW <= stringsW + tolerance && trackersW <= cabledW + tolerance,
                      "Elektrische Netzbilanz verletzt: Modul-, String- und MPPT-Kennlinien prüfen.");

    // Reached only when the balance holds, so a refused hour leaves the statistics unchanged. Each
    // call stands for one hour, which makes W / 1000 equal to kWh.
    statistics.independentDcKwh += independentW / 1000.0;
    statistics.optimizerLossKwh += (independentW - optimizedW) / 1000.0;
    statistics.stringMismatchKwh += (optimizedW - stringsW) / 1000.0;
    statistics.cableLossKwh += (stringsW - cabledW) / 1000.0;
    statistics.mpptLossKwh += (cabledW - trackersW) / 1000.0;
    statistics.residualLossKwh += trackersW * plan.residualLoss / 1000.0;
}

}  // namespace vantero
