// The hourly DC series of the devices turned into AC through each device's
// efficiency curve: per plant and per ground-park inverter block.
#include <algorithm>

#include "document/year_axis.hpp"
#include "engine/electrical/device_series.hpp"
#include "engine/electrical/electrical_yield.hpp"
#include "engine/electrical/inverter_curve.hpp"

namespace vantero {

namespace {

// Hourly totals in kW, one slot for each hour of the year. addDevice only adds to them, so several
// devices can share one instance.
struct AcSeries {
    std::vector<double> pv, acClipping, conversionLoss, inverterAux;
    AcSeries()
        : pv(kHoursPerYear, 0.0),
          acClipping(kHoursPerYear, 0.0),
          conversionLoss(kHoursPerYear, 0.0),
          inverterAux(kHoursPerYear, 0.0) {}

    // Callable only on an expiring object, because it moves the vectors out and leaves the
    // instance without its series.
    SeriesMap toMap() && {
        SeriesMap map;
        map.reserve(4);
        map.set("pv", std::move(pv));
        map.set("acClipping", std::move(acClipping));
        map.set("conversionLoss", std::move(conversionLoss));
        map.set("inverterAux", std::move(inverterAux));
        return map;
    }
};

// Splits each hour so that dcKw · factor = pv + acClipping + conversionLoss. With 10 kW DC, 9.6 kW
// from the curve and an 8 kW limit, pv gets 8, acClipping 1.6 and conversionLoss 0.4.
void addDevice(AcSeries& out, const DeviceSeries& device, const InverterCurveTable& curve, double factor) {
    const double standbyKw = curve.standbyW / 1000.0;
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        const double dcW = device.dcKw[h] * factor * 1000.0;
        const double acKw = inverterAcOutput(curve, dcW, device.voltageV[h]) / 1000.0;
        const double delivered = std::min(device.acKw, acKw);
        out.pv[h] += delivered;
        out.acClipping[h] += acKw - delivered;
        out.conversionLoss[h] += dcW / 1000.0 - acKw;
        // Standby draw is booked apart and not taken off pv. It counts in each hour in which the
        // curve yields no AC power.
        if (acKw <= 0.0) out.inverterAux[h] += standbyKw;
    }
}

// Each distinct profile turned into a table once per call.
class CurveTables {
public:
    explicit CurveTables(const Json& defaultProfile) : default_(readInverterCurve(defaultProfile)) {}

    // Profiles are matched by address, not by content. Use the returned reference before the next
    // call, because adding a table can move the ones already stored.
    const InverterCurveTable& of(const DeviceSeries& device) {
        if (!device.profile) return default_;
        for (const auto& [profile, table] : own_)
            if (profile == device.profile) return table;
        own_.emplace_back(device.profile, readInverterCurve(*device.profile));
        return own_.back().second;
    }

private:
    InverterCurveTable default_;
    std::vector<std::pair<const Json*, InverterCurveTable>> own_;
};

}  // namespace

SeriesMap convertDevicesToAc(const Json& electricalResult, const Json& inverter, double factor) {
    const std::vector<DeviceSeries> devices = readDeviceSeries(electricalResult);
    CurveTables curves(inverter);
    AcSeries out;
    for (const DeviceSeries& device : devices) addDevice(out, device, curves.of(device), factor);
    return std::move(out).toMap();
}

// Groups the devices by blockId in order of first appearance; devices without one share the block
// with the empty id. Without devices the result is empty, whereas convertDevicesToAc still returns
// four zero series.
std::vector<BlockAcResult> convertBlocksToAc(const Json& electricalResult, const Json& inverter, double factor) {
    const std::vector<DeviceSeries> devices = readDeviceSeries(electricalResult);
    CurveTables curves(inverter);
    std::vector<BlockAcResult> blocks;
    std::vector<AcSeries> series;
    for (const DeviceSeries& device : devices) {
        auto found = std::find_if(blocks.begin(), blocks.end(),
                                  [&](const BlockAcResult& b) { return b.blockId == device.blockId; });
        if (found == blocks.end()) {
            BlockAcResult& block = blocks.emplace_back();
            block.blockId = device.blockId;
            block.dc.assign(kHoursPerYear, 0.0);
            // blocks and series grow together, so one index serves both.
            series.emplace_back();
            found = blocks.end() - 1;
        }
        const std::size_t b = static_cast<std::size_t>(found - blocks.begin());
        addDevice(series[b], device, curves.of(device), factor);
        // The factor applied in addDevice applies here too, so that the block's dc balances
        // against its AC series.
        for (std::size_t h = 0; h < kHoursPerYear; ++h) found->dc[h] += device.dcKw[h] * factor;
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) blocks[b].ac = std::move(series[b]).toMap();
    return blocks;
}

}  // namespace vantero
