#pragma once
// The DC side of the adopted design as flat tables: strings with their
// cable resistance, MPP trackers with their windows and limits, inverter
// devices; and the combination of one hour's module output curves through
// strings and trackers into each device's DC power and voltage.
#include <optional>
#include <span>
#include <vector>

#include "engine/electrical/iv_curve.hpp"

namespace vantero {

struct TrackerPlan {
    std::size_t device = 0;
    double minV = 0.0, maxV = 0.0;  // V, maxV already capped at the inverter's maxDcVoltage
    double maxI = 0.0;              // A
    double maxPowerW = 0.0;         // W; +inf without maxDcKw and maxPvKw
    double inputI = 0.0;            // A per string
    double startVoltage = 0.0;      // V: below this open circuit the tracker stays off
    std::vector<std::size_t> strings;  // indices into NetworkPlan::strings, in list order
};

struct StringPlan {
    std::size_t tracker = 0;           // index into NetworkPlan::trackers
    double resistanceOhm = 0.0;        // loop resistance of the cable
    std::vector<std::size_t> modules;  // module ordinals, in series order
};

struct DevicePlan {
    std::optional<double> maxDcKw;  // cap of the device's DC input
    double idleVoltageV = 0.0;      // voltage of hours without power: its profile's first curve
};

struct NetworkPlan {
    std::vector<DevicePlan> devices;
    std::vector<StringPlan> strings;
    std::vector<TrackerPlan> trackers;  // in the order of the first string that uses each
    std::optional<double> fixedBusV;    // optimizers in mode "fixedBus"
    double residualLoss = 0.0;          // fraction
};

struct YieldStatistics {
    double independentDcKwh = 0.0;
    double optimizerLossKwh = 0.0;
    double stringMismatchKwh = 0.0;
    double cableLossKwh = 0.0;
    double mpptLossKwh = 0.0;
    double residualLossKwh = 0.0;
};

// Per device: 8760 hourly DC powers (kW) and operating voltages (V).
struct DeviceHours {
    std::vector<double> dcKw;
    std::vector<double> voltageV;
};

// Combines hour after hour with its scratch lists kept between the hours.
class NetworkHourCombiner {
public:
    explicit NetworkHourCombiner(const NetworkPlan& plan);

    // outputCurves[m] is the curve module ordinal m offers its string (the
    // module's own or its optimizer's); independentW and optimizedW are the
    // summed maximum powers of the module and output curves. Writes hour h
    // of every device and adds the hour to the statistics. FormatError when
    // a stage gains energy beyond the tolerance.
    void combine(std::span<const IvCurvePtr> outputCurves, double independentW, double optimizedW, std::size_t hour,
                 std::vector<DeviceHours>& devices, YieldStatistics& statistics);

private:
    const NetworkPlan& plan_;
    std::vector<IvCurvePtr> cabled_;
    std::vector<double> floorV_;
    std::vector<IvCurvePtr> members_;
};

}  // namespace vantero
