// Device-level dispatch with a DC-coupled storage: the storage sits on the
// DC side of one hybrid inverter; every inverter reaches AC through its
// efficiency curve.
#include "engine/energy/device_dispatch.hpp"

#include <algorithm>
#include <cmath>

#include "document/year_axis.hpp"
#include "engine/electrical/device_series.hpp"
#include "engine/electrical/inverter_curve.hpp"

namespace vantero {

namespace {

// The names pair with the Series enum by position when the result is built, so a new series needs
// an entry at the same place in both.
constexpr const char* kSeriesNames[] = {"pv",   "load",        "direct",        "charge",     "discharge",
                                        "feed", "imp",         "curtail",       "soc",        "storageLoss",
                                        "storageChange", "acClipping", "conversionLoss", "inverterAux"};
enum Series { Pv, Load, Direct, Charge, Discharge, Feed, Imp, Curtail, Soc, StorageLoss, StorageChange, AcClipping,
              ConversionLoss, InverterAux, SeriesCount };

}  // namespace

// Each interval runs in a fixed order: the other inverters, the storage decision on the hybrid's
// DC side, the hybrid's AC output, then the site balance. The storage content carries over from
// one interval to the next, so intervals cannot be computed independently.
SeriesMap simulateDeviceStorageDispatch(const Json& electricalResult, const Json& yieldSettings,
                                        const std::vector<double>& load, const std::optional<DispatchStorage>& storage,
                                        const std::optional<DispatchRules>& rules, bool replacementYear,
                                        double yieldFactor, double exportLimitKw, double previousSocKwh,
                                        const std::vector<double>& prices) {
    const std::size_t n = load.size();
    // Any other length would read hours past the inverter series.
    requireCondition((n == kHoursPerYear || n == 4 * kHoursPerYear) && (!rules || prices.size() == n),
                     "Intervallraster ungültig.");
    const std::vector<DeviceSeries> devices = readDeviceSeries(electricalResult);
    const double batteryDevice = readNumber(jsonAt(yieldSettings, "batteryDevice"));
    // Checked before the cast to an index, because a negative double has no valid unsigned value;
    // NaN fails the comparison too.
    requireCondition(batteryDevice >= 0.0 && batteryDevice < static_cast<double>(devices.size()),
                     "Hybridgerät und belegte Zwischenkreisspannung für den Batteriebetrieb angeben.");
    const std::size_t b = static_cast<std::size_t>(batteryDevice);
    const InverterCurveTable curve = readInverterCurve(jsonAt(yieldSettings, "inverter"));
    const double batteryVoltage = readNumber(jsonAt(yieldSettings, "batteryVoltage"));

    const double h = n == 4 * kHoursPerYear ? 0.25 : 1.0;
    const std::size_t perHour = n / kHoursPerYear;
    const double capacity = storage ? storage->usableKwh : 0.0;
    // Without a stated power the storage moves half its capacity per hour: 10 kWh gives 5 kW.
    const double power = storage && storage->powerKw > 0.0 ? storage->powerKw : capacity / 2.0;
    // The round-trip efficiency is split evenly over both directions: 0.81 gives 0.9, so 10 kWh
    // charged store 9 and return 8.1.
    const double eta = storage ? std::sqrt(storage->roundTripEff) : 1.0;
    const double storageStep = power * h;
    const double standbyStep = curve.standbyW / 1000.0 * h;
    const DeviceSeries& hybrid = devices[b];
    const double hybridLimit = hybrid.acKw * h;  // kWh per interval
    const double hybridLimitW = hybrid.acKw * 1000.0;
    const double toW = 1000.0 / h;  // kWh per interval → W
    const double toKwh = h / 1000.0;
    const double reserve = rules ? std::min(capacity, rules->reserveKwh) : 0.0;

    std::vector<std::vector<double>> out(SeriesCount, std::vector<double>(n, 0.0));
    // A replaced storage starts empty, and a content above the present capacity is cut to it.
    double s = replacementYear ? 0.0 : std::min(previousSocKwh, capacity);
    // Keeps the uncut old content, so the first storageChange shows the drop: 4 kWh before a
    // replacement count as -4 there and as 4 in storageLoss.
    double previousContent = previousSocKwh;
    for (std::size_t i = 0; i < n; ++i) {
        // The device series are hourly, so four quarter hours share one value: interval 7 reads
        // hour 1.
        const std::size_t t = i / perHour;
        double pvAc = 0.0, clipping = 0.0, conversion = 0.0, standby = 0.0;
        for (std::size_t d = 0; d < devices.size(); ++d) {
            if (d == b) continue;
            const double x = devices[d].dcKw[t] * yieldFactor;
            // Below the start-up power nothing reaches AC, and the whole DC input counts as
            // conversion loss.
            const double y = 1000.0 * x >= curve.startupW
                                 ? x * inverterEfficiency(curve, 1000.0 * x, devices[d].voltageV[t])
                                 : 0.0;
            pvAc += std::min(y, devices[d].acKw) * h;
            // Clipping is measured after the curve: 10 kW DC giving 9.5 kW AC on an 8 kW device
            // yields 1.5 clipping and 0.5 conversion loss per hour.
            clipping += std::max(0.0, y - devices[d].acKw) * h;
            conversion += (x - y) * h;
            if (y <= 0.0) standby += standbyStep;
        }

        double q = hybrid.dcKw[t] * yieldFactor * h;
        const double v = q > 0.0 ? hybrid.voltageV[t] : batteryVoltage;
        // The hybrid's own standby is still missing here, since it depends on the output computed
        // further down.
        const double demand = load[i] + standby;
        const double remaining = demand - std::min(pvAc, demand);
        double target = std::min(remaining, hybridLimit);
        const double maxDcW = (q + storageStep) * toW;
        const double need = inverterDcForAcTarget(curve, target * toW, v, maxDcW) * toKwh;

        double charge = 0.0;
        double fromStorage = 0.0;
        double next = s;
        // Charging and discharging sit in opposite branches, so one interval never does both.
        if (q > need) {
            // PV covers the target on the DC side; the surplus charges.
            charge = std::min({q - need, storageStep, (capacity - s) / eta});
            next = s + charge * eta;
        } else {
            const double pvOnly = inverterAcOutput(curve, q * toW, v, hybridLimitW) * toKwh;
            if (remaining > pvOnly) {
                const bool priceAllows = !rules || prices[i] >= rules->dischargeAboveCt;
                // With 12 kWh remaining, 2 from PV and a 6 kW target over one hour, the excess is
                // 4 kWh.
                const double peakExcess = rules && rules->peakTargetKw > 0.0
                                              ? std::max(0.0, remaining - pvOnly - rules->peakTargetKw * h)
                                              : 0.0;
                // Below the price threshold the storage only shaves the peak.
                if (!priceAllows) target = std::min(target, pvOnly + peakExcess);
                // The reserve is held back from price-driven discharge but open to peak shaving.
                const double available = priceAllows ? std::max(0.0, s - reserve) : s;
                fromStorage = std::max(0.0, inverterDcForAcTarget(curve, target * toW, v, maxDcW) * toKwh - q);
                // The content limit is multiplied by eta, as fromStorage is counted after the
                // discharge loss; the content then falls by fromStorage / eta.
                fromStorage = std::min({fromStorage, storageStep, available * eta});
                // Never push more than the target, e.g. at the start-up step.
                if (inverterAcOutput(curve, (q + fromStorage) * toW, v, hybridLimitW) * toKwh > target + 1e-8)
                    fromStorage = 0.0;
                next = s - fromStorage / eta;
            }
        }

        q -= charge;
        const double inputW = (q + fromStorage) * toW;
        // At the AC limit, DC input beyond what the limit needs is taken off the PV part and
        // booked as clipping, which keeps it out of the conversion loss below.
        if (hybridLimit > 0.0 && inverterAcOutput(curve, inputW, v, hybridLimitW) * toKwh >= hybridLimit) {
            const double excess =
                std::max(0.0, q + fromStorage - inverterDcForAcTarget(curve, hybridLimit * toW, v, inputW) * toKwh);
            q -= excess;
            clipping += excess;
        }
        const double ac = inverterAcOutput(curve, (q + fromStorage) * toW, v, hybridLimitW) * toKwh;
        // AC output is split by DC origin: 9 kWh from 6 PV and 4 storage gives PV 5.4.
        const double pvShare = q + fromStorage > 0.0 ? ac * q / (q + fromStorage) : 0.0;
        if (ac <= 0.0) standby += standbyStep;

        const double siteLoad = load[i] + standby;
        pvAc += pvShare;
        const double direct = std::min(siteLoad, pvAc);
        const double rest = siteLoad - direct;
        const double discharge = std::min(std::max(0.0, rest), ac - pvShare);
        double feed = std::max(0.0, (ac - pvShare) + pvAc - direct - discharge);
        double curtail = 0.0;
        // A limit of zero or less means unlimited export.
        if (exportLimitKw > 0.0 && feed > exportLimitKw * h) {
            curtail = feed - exportLimitKw * h;
            feed = exportLimitKw * h;
        }

        // Charged energy is added on the DC side, as it never passed the inverter in this
        // interval.
        out[Pv][i] = pvAc + charge;
        out[Load][i] = siteLoad;
        out[Direct][i] = direct;
        out[Charge][i] = charge;
        out[Discharge][i] = discharge;
        out[Feed][i] = feed;
        out[Imp][i] = std::max(0.0, rest - discharge);
        out[Curtail][i] = curtail;
        out[Soc][i] = next;
        out[StorageChange][i] = next - previousContent;
        // Inverter losses on discharged energy land here too: 1 kWh taken from the content, 0.9
        // after eta and 0.855 at AC leave a loss of 0.145.
        out[StorageLoss][i] = charge - discharge - out[StorageChange][i];
        out[AcClipping][i] = clipping;
        out[ConversionLoss][i] = conversion + std::max(0.0, q - pvShare);
        out[InverterAux][i] = standby;
        previousContent = next;
        s = next;
    }

    SeriesMap result;
    result.reserve(SeriesCount);
    for (int k = 0; k < SeriesCount; ++k) result.set(kSeriesNames[k], std::move(out[static_cast<std::size_t>(k)]));
    return result;
}

}  // namespace vantero
