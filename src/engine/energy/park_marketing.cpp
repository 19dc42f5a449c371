// Park marketing: one pass over the year's intervals deciding feed-in,
// curtailment and the park storage against the hourly market profile.
#include "engine/energy/park_marketing.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

namespace {

constexpr const char* kAxisMismatch = "Parkvermarktung: Zeitachse und Preis-/Leistungsprofil stimmen nicht überein.";
// Charging below this counts as none, so that discharging may follow.
constexpr double kNoChargeKwh = 1e-10;

double num(const Json& object, const char* key) { return readNumber(jsonAt(object, key)); }

// The first `count` values of an hourly profile as numbers (anything else
// reads as 0); refuses a profile that is no list or too short.
std::vector<double> hourlyProfile(const Json& market, const char* key, std::size_t count) {
    const Json& list = jsonAt(market, key);
    requireCondition(list.is_array() && list.size() >= count, kAxisMismatch);
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = readNumber(list[i]);
    return values;
}

// The defaults describe an absent storage: with efficiency 1 and power 0 the interval formulas
// still work and yield no losses.
struct ParkStorage {
    bool present = false;
    double capacityKwh = 0.0;
    double efficiency = 1.0;  // one way
    double powerKw = 0.0;
    double standbyKw = 0.0;
    double chargeBelowCt = 0.0;
    double dischargeAboveCt = 0.0;
    bool replacedThisYear = false;
};

ParkStorage readStorage(const Json& storage, int year) {
    ParkStorage s;
    s.present = jsonAt(storage, "enabled") == Json(true);
    if (!s.present) return s;
    const double replacementYear = num(storage, "replacementYear");
    s.replacedThisYear = replacementYear > 0.0 && year == replacementYear;
    // Age counts from the replacement once that year is reached, otherwise from year 1. With
    // replacement in year 11, year 10 has age 9, year 11 age 0 and year 13 age 2; at 2 %
    // degradation the last leaves 0.98 squared, about 96 % of usableKwh.
    const double age = replacementYear > 0.0 && year >= replacementYear ? year - replacementYear : year - 1.0;
    s.capacityKwh = num(storage, "usableKwh") * std::pow(1.0 - num(storage, "annualDegradation"), age);
    const double roundTrip = num(storage, "roundTripEff");
    // Without an efficiency every discharge would divide by zero.
    requireCondition(roundTrip > 0.0 && roundTrip <= 1.0,
                     "Parkspeicher: Wirkungsgrad von über 0 bis 1 erforderlich.");
    // The loss is split evenly over both directions: a round trip of 0.81 gives 0.9 each way, so
    // 10 kWh charged store 9 and return 8.1.
    s.efficiency = std::sqrt(roundTrip);
    s.powerKw = num(storage, "powerKw");
    s.standbyKw = num(storage, "standbyKw");
    s.chargeBelowCt = num(storage, "chargeBelowCt");
    s.dischargeAboveCt = num(storage, "dischargeAboveCt");
    return s;
}

}  // namespace

// Walks the intervals in time order, as each one starts with the storage content the one before
// left. The standby import is added to chain in place, so a second call on the same chain would
// add it again.
SeriesMap simulateParkMarketing(const Json& groundPark, SeriesMap& chain, int year, double exportLimitKw,
                                double previousStorageKwh, double stepHours) {
    std::vector<double>* pvSeries = chain.find("pv");
    std::vector<double>* auxSeries = chain.find("parkAuxImport");
    const std::size_t n = pvSeries != nullptr ? pvSeries->size() : 0;
    requireCondition((stepHours == 1.0 || stepHours == 0.25) && n >= 1, kAxisMismatch);
    requireCondition(auxSeries != nullptr && auxSeries->size() == n, kAxisMismatch);
    // Rounded up so that a started hour also needs its price: 35,040 quarters need 8,760 values, 5
    // quarters need 2.
    const auto hours = static_cast<std::size_t>(std::ceil(static_cast<double>(n) * stepHours));
    const Json& market = jsonAt(groundPark, "market");
    const std::vector<double> prices = hourlyProfile(market, "pricesCt", hours);
    const std::vector<double> limits = hourlyProfile(market, "exportLimitsKw", hours);
    const double curtailBelowCt = num(market, "curtailBelowCt");

    // A contract without a term keeps its escalated price over the whole
    // horizon, as the cash flow does.
    const Json& contract = jsonAt(groundPark, "contract");
    const Json& contractYears = jsonAt(contract, "years");
    // The last contract year still earns the contract price: with 20 years, afterCt applies from
    // year 21, and without escalation.
    const bool afterContract = contractYears.is_number() && year > contractYears.get<double>();
    const double afterCt = num(contract, "afterCt");
    // Year 1 has exponent 0 and so the plain price; at 2 % a price of 5 ct becomes 5.202 ct in
    // year 3.
    const double escalation = std::pow(1.0 + num(contract, "escalation"), year - 1);

    const ParkStorage st = readStorage(jsonAt(market, "storage"), year);
    const double w = st.efficiency;
    const double standbyKwh = st.present ? st.standbyKw * stepHours : 0.0;
    const double powerKwh = st.powerKw * stepHours;
    // A replaced storage starts empty, any other keeps what its aged capacity can hold. With 95
    // kWh carried over and 90 kWh capacity, s is 90 and the 5 kWh left over are booked as loss in
    // the first interval.
    double s = st.replacedThisYear ? 0.0 : std::min(previousStorageKwh, st.capacityKwh);
    const double startLoss = previousStorageKwh - s;

    std::vector<double> feed(n), curtail(n), charge(n), discharge(n), soc(n), revenue(n), price(n), marketCurtail(n),
        storageLoss(n), auxLoad(n), delta(n);
    const double* pv = pvSeries->data();
    double* aux = auxSeries->data();
    // Starts at the carried-over content, not at s, so the first delta includes the start loss and
    // all deltas add up to the year's change in content.
    double before = previousStorageKwh;
    for (std::size_t j = 0; j < n; ++j) {
        // Truncation maps quarters to their hour: j = 7 gives 1.75 and so hour 1.
        const auto t = static_cast<std::size_t>(static_cast<double>(j) * stepHours);
        const double f = afterContract ? afterCt : prices[t] * escalation;
        // The tighter of both limits in kW, turned into kWh per interval: 100 kW allow 25 kWh in a
        // quarter.
        const double g = std::min(exportLimitKw, limits[t]) * stepHours;
        // PV covers the standby draw first; only the rest is imported, and only the PV left over
        // can be sold or stored.
        const double fromPv = std::min(standbyKwh, pv[j]);
        aux[j] += standbyKwh - fromPv;
        auxLoad[j] = standbyKwh;
        double q = pv[j] - fromPv;
        const double allowance = f >= curtailBelowCt ? g : 0.0;

        double c = 0.0;
        double d = 0.0;
        double next = s;
        if (st.present) {
            // Only energy the grid may not take charges, unless power is cheap.
            const double candidate = f <= st.chargeBelowCt ? q : std::max(0.0, q - allowance);
            // Bounded by the energy on offer, the power and the free room. The room is divided by
            // w because only that share of the charge arrives: 9 kWh free at 0.9 take in 10 kWh.
            c = std::min({candidate, powerKwh, std::max(0.0, st.capacityKwh - s) / w});
            q -= c;
            next = s + c * w;
            // Charging and discharging exclude each other within an interval.
            if (c <= kNoChargeKwh && f >= st.dischargeAboveCt) {
                // Storage only fills what direct PV leaves of the allowance, so its energy is not
                // curtailed. At 0.9 a content of 9 kWh can deliver 8.1 kWh, and taking d / w off
                // the content then empties it.
                d = std::min({next * w, powerKwh, std::max(0.0, allowance - q)});
                next -= d / w;
            }
        }
        const double available = q + d;
        feed[j] = std::min(allowance, available);
        curtail[j] = available - feed[j];
        // Only the part the grid limit would have let through counts as price-driven. With g = 50,
        // q = 80 and a price below the threshold, 50 kWh are counted here and the other 30 are due
        // to the limit; at an allowed price the result is 0.
        marketCurtail[j] = std::min(g, q) - std::min(q, allowance);
        charge[j] = c;
        discharge[j] = d;
        // Loss and delta together equal charge minus discharge in each interval, the first one
        // included, which makes a handy check after changes.
        storageLoss[j] = c * (1.0 - w) + d * (1.0 / w - 1.0) + (j == 0 ? startLoss : 0.0);
        delta[j] = next - before;
        soc[j] = next;
        price[j] = f;
        // Cents to euros; a negative price above the curtailment threshold gives negative revenue.
        revenue[j] = feed[j] * f / 100.0;
        before = next;
        s = next;
    }

    SeriesMap out;
    out.reserve(13);
    out.set("feed", std::move(feed));
    out.set("curtail", std::move(curtail));
    // Charge and discharge go out under two keys each, so these first entries must copy; the
    // vectors are moved only into the park keys further down.
    out.set("charge", charge);
    out.set("discharge", discharge);
    out.set("soc", std::move(soc));
    out.set("marketRevenue", std::move(revenue));
    out.set("parkPriceCt", std::move(price));
    out.set("parkMarketCurtail", std::move(marketCurtail));
    out.set("parkStorageCharge", std::move(charge));
    out.set("parkStorageDischarge", std::move(discharge));
    out.set("parkStorageLoss", std::move(storageLoss));
    out.set("parkStorageAuxLoad", std::move(auxLoad));
    out.set("parkStorageDelta", std::move(delta));
    return out;
}

const std::vector<std::pair<std::string, std::string>>& parkMarketingLabels() {
    // Built on the first call and kept, so the returned reference stays valid. The keys must match
    // those set in simulateParkMarketing.
    static const std::vector<std::pair<std::string, std::string>> labels = {
        {"parkMarketCurtail", "Davon preisbedingte Abregelung"},
        {"parkStorageCharge", "PV-Ladung am Speicheranschluss"},
        {"parkStorageDischarge", "Speicherentladung am Anschluss"},
        {"parkStorageLoss", "Speicherverluste inkl. Kapazitätsabbau"},
        {"parkStorageAuxLoad", "Speicherhilfsverbrauch"},
        {"parkStorageDelta", "Änderung gespeicherter Energie"},
    };
    return labels;
}

}  // namespace vantero
