/*
 * Steps through one operating year, carrying the storage content and its grid-charged part from
 * interval to interval. Each interval settles direct use first, then charges from surplus or
 * discharges into the deficit, then may charge from the grid; what remains becomes clipping,
 * curtailment, feed-in or import. The two readers turn JSON into plain records beforehand. The
 * last soc and gridSoc values have the form in which the following year's call expects its
 * starting content.
 */
#include "engine/energy/storage_dispatch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vantero {

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace

DispatchStorage readDispatchStorage(const Json& battery) {
    DispatchStorage storage;
    storage.usableKwh = readNumber(jsonAt(battery, "usableKwh"));
    storage.powerKw = readNumber(jsonAt(battery, "powerKw"));
    storage.roundTripEff = readNumber(jsonAt(battery, "roundTripEff"));
    return storage;
}

DispatchRules readDispatchRules(const Json& management) {
    DispatchRules rules;
    rules.peakTargetKw = readNumber(jsonAt(management, "peakTargetKw"));
    rules.reserveKwh = readNumber(jsonAt(management, "reserveKwh"));
    rules.dischargeAboveCt = readNumber(jsonAt(management, "dischargeAboveCt"));
    rules.gridCharging = isTrue(jsonAt(management, "gridCharging"));
    rules.gridChargeBelowCt = readNumber(jsonAt(management, "gridChargeBelowCt"));
    rules.gridTargetFraction = readNumber(jsonAt(management, "gridTargetFraction"));
    return rules;
}

SeriesMap simulateStorageDispatch(const std::vector<double>& pv, const std::vector<double>& load,
                                  const std::optional<DispatchStorage>& storage,
                                  const std::optional<DispatchRules>& rules, bool replacementYear,
                                  double exportLimitKw, double previousGridSocKwh, double previousSocKwh,
                                  double stepHours, double acLimitKw, const std::vector<double>& prices) {
    const std::size_t n = pv.size();
    // The prices are read only under operating rules; a shorter price series
    // would be read past its end.
    requireCondition(n >= 1 && load.size() == n && (stepHours == 1.0 || stepHours == 0.25) &&
                         (!rules || prices.size() == n),
                     "Intervallraster ungültig.");

    const bool withStorage = storage.has_value() && storage->usableKwh > 0.0;
    const double capacity = withStorage ? storage->usableKwh : 0.0;
    // A 10 kWh storage without a stated power gets 5 kW, which is 1.25 kWh per quarter hour.
    const double powerKw = withStorage ? (storage->powerKw > 0.0 ? storage->powerKw : capacity / 2.0) : 0.0;
    // The cycle loss is split evenly over both directions. At 0.81 eta is 0.9: charging 10 kWh
    // stores 9, and these deliver 8.1. The lower clamp also keeps the divisions by eta away from
    // zero.
    const double eta = withStorage ? std::sqrt(std::clamp(storage->roundTripEff, 0.5, 1.0)) : 1.0;

    requireCondition(std::isfinite(previousSocKwh) && std::isfinite(previousGridSocKwh) && previousSocKwh >= 0.0 &&
                         previousGridSocKwh >= 0.0 && previousGridSocKwh <= previousSocKwh,
                     "Anfangsladung oder Netzstromanteil ungültig.");

    double soc = 0.0;
    double gridSoc = 0.0;
    if (!replacementYear) {
        soc = std::min(previousSocKwh, capacity);
        // Content above this year's capacity is cut and the grid part shrinks in proportion: 10
        // kWh with 4 from the grid becomes 8 with 3.2 when capacity is 8. A replacement year
        // starts empty.
        gridSoc = previousSocKwh > 0.0 ? previousGridSocKwh * soc / previousSocKwh : 0.0;
    }

    const double acLimit = acLimitKw > 0.0 ? acLimitKw * stepHours : kUnlimited;
    const bool limitExport = exportLimitKw > 0.0;
    const double exportLimit = exportLimitKw * stepHours;
    const double powerLimit = powerKw * stepHours;

    const bool withRules = rules.has_value();
    const bool shavePeak = withRules && rules->peakTargetKw > 0.0;
    const double peakLimit = shavePeak ? rules->peakTargetKw * stepHours : 0.0;
    const double reserve = withRules ? std::min(capacity, rules->reserveKwh) : 0.0;
    const double dischargeAboveCt = withRules ? rules->dischargeAboveCt : 0.0;
    const bool gridCharging = withStorage && withRules && rules->gridCharging;
    const double gridChargeBelowCt = withRules ? rules->gridChargeBelowCt : 0.0;
    const double gridTarget = withRules ? rules->gridTargetFraction * capacity : 0.0;

    SeriesMap result;
    // Room for all fifteen series avoids reallocating the map while they are added. The raw
    // pointers below stay valid because no series is resized or replaced afterwards. The order of
    // the set calls is the order of the result.
    result.reserve(15);
    double* outPv = result.set("pv", pv).data();
    double* acClipping = result.set("acClipping", std::vector<double>(n)).data();
    result.set("load", load);
    double* direct = result.set("direct", std::vector<double>(n)).data();
    double* charge = result.set("charge", std::vector<double>(n)).data();
    double* discharge = result.set("discharge", std::vector<double>(n)).data();
    double* feed = result.set("feed", std::vector<double>(n)).data();
    double* imp = result.set("imp", std::vector<double>(n)).data();
    double* curtail = result.set("curtail", std::vector<double>(n)).data();
    double* socOut = result.set("soc", std::vector<double>(n)).data();
    double* storageLoss = result.set("storageLoss", std::vector<double>(n)).data();
    double* storageChange = result.set("storageChange", std::vector<double>(n)).data();
    double* gridCharge = result.set("gridCharge", std::vector<double>(n)).data();
    double* gridDischarge = result.set("gridDischarge", std::vector<double>(n)).data();
    double* gridSocOut = result.set("gridSoc", std::vector<double>(n)).data();

    // The first interval's change is counted from the content carried in, so
    // content lost to ageing or replacement shows as its storage loss.
    double previousContent = previousSocKwh;
    for (std::size_t i = 0; i < n; ++i) {
        const double pvKwh = pv[i];
        // When the AC limit binds, surplus and deficit can both be positive: PV 10, load 8 and
        // limit 5 give direct 5, deficit 3 and surplus 5. Otherwise at least one of them is zero.
        const double directKwh = std::min(std::min(pvKwh, load[i]), acLimit);
        double deficit = load[i] - directKwh;
        double surplus = pvKwh - directKwh;
        double next = soc;
        double chargeKwh = 0.0;
        double dischargeKwh = 0.0;
        double gridChargeKwh = 0.0;
        double gridDischargeKwh = 0.0;

        if (withStorage) {
            if (surplus > 0.0) {
                // Free content is divided by eta because the loss occurs on the way in: 0.9 kWh of
                // free space at eta 0.9 takes 1 kWh.
                const double c = std::min(std::min(surplus, powerLimit), (capacity - soc) / eta);
                if (c > 0.0) {
                    chargeKwh = c;
                    surplus -= c;
                    next = soc + c * eta;
                }
            } else if (deficit > 0.0) {
                const double excess = shavePeak ? std::max(0.0, deficit - peakLimit) : 0.0;
                // Below the discharge price the storage only shaves the peak;
                // otherwise it serves the load down to the reserve, and the
                // reserve itself only the part above the peak target.
                const double allowance = withRules && prices[i] < dischargeAboveCt
                                             ? excess
                                             : std::max(excess, std::max(0.0, soc - reserve) * eta);
                // Example with deficit 8, peak limit 5, content 10, reserve 6 and eta 0.9: below
                // the discharge price the allowance is 3, otherwise max(3, 3.6) = 3.6. The content
                // can deliver at most soc × eta, and direct use has already taken its part of the
                // AC limit.
                const double d = std::min(std::min(std::min(allowance, powerLimit), std::min(soc * eta, deficit)),
                                          acLimit - directKwh);
                if (d > 0.0) {
                    // Discharge draws grid and PV energy in proportion to the content. With 4 of
                    // 10 kWh from the grid, delivering 4.5 at eta 0.9 removes 5, of which 2 are
                    // grid energy, so the share stays 0.4.
                    const double share = soc > 0.0 ? gridSoc / soc : 0.0;
                    gridDischargeKwh = d * share;
                    dischargeKwh = d;
                    deficit -= d;
                    gridSoc -= share * d / eta;
                    next = soc - d / eta;
                }
            }
            // An interval that already charged or discharged takes no grid energy. The
            // gridCharging test comes first because prices may be read only under operating rules.
            if (gridCharging && chargeKwh == 0.0 && dischargeKwh == 0.0 && prices[i] <= gridChargeBelowCt) {
                const double headroom = shavePeak ? std::max(0.0, peakLimit - deficit) : kUnlimited;
                // With peak limit 5 and deficit 2, headroom is 3; a target of 8 and content of 6.2
                // at eta 0.9 ask for 2. So 2 kWh are charged and import rises to 4, still under
                // the peak limit.
                const double g = std::min(std::min(headroom, powerLimit), std::max(0.0, gridTarget - next) / eta);
                gridChargeKwh = g;
                chargeKwh += g;
                deficit += g;
                next += g * eta;
                gridSoc += g * eta;
            }
        }

        // A DC-coupled storage takes PV the inverter cannot pass; only what
        // goes on to the grid meets the AC limit.
        const double room = std::max(0.0, acLimit - directKwh - dischargeKwh);
        double clipped = 0.0;
        // Clipping comes before curtailment, so the export limit applies only to what the inverter
        // passes. PV 7, direct 3, AC limit 5 and export limit 1.5 without storage give 2 clipped,
        // 0.5 curtailed and 1.5 fed in.
        if (surplus > room) {
            clipped = surplus - room;
            surplus = room;
        }
        double curtailed = 0.0;
        if (limitExport && surplus > exportLimit) {
            curtailed = surplus - exportLimit;
            surplus = exportLimit;
        }

        next = std::clamp(next, 0.0, capacity);
        // The grid part is tracked apart from the content and drifts by
        // rounding; outside 0 … content it would refuse the next year's start.
        gridSoc = std::clamp(gridSoc, 0.0, next);
        const double change = next - previousContent;
        // The pv series leaves out clipped energy but still contains curtailed energy.
        outPv[i] = pvKwh - clipped;
        acClipping[i] = clipped;
        direct[i] = directKwh;
        charge[i] = chargeKwh;
        discharge[i] = dischargeKwh;
        feed[i] = surplus;
        imp[i] = deficit;
        curtail[i] = curtailed;
        socOut[i] = next;
        storageChange[i] = change;
        // Charging 10 kWh at eta 0.9 changes the content by 9 and books a loss of 1. If 10 kWh
        // were carried in but only 8 fit, an idle first interval books a change of -2 and a loss
        // of 2.
        storageLoss[i] = chargeKwh - dischargeKwh - change;
        gridCharge[i] = gridChargeKwh;
        gridDischarge[i] = gridDischargeKwh;
        gridSocOut[i] = gridSoc;
        // From here on soc and previousContent are equal; they can differ only before the first
        // interval, when carried content was cut or dropped.
        soc = next;
        previousContent = next;
    }
    return result;
}

}  // namespace vantero
