// Feed-in remuneration by commissioning date, feed-in mode and plant size.
#include "engine/energy/feed_in_rate.hpp"

#include <cmath>

namespace vantero {

namespace {

// The whole lookup is refused rather than worked out from incomplete rates.
[[noreturn]] void refuseRates() { throw FormatError("Referenzdaten ungültig: EEG-Vergütungssätze unvollständig."); }

double numberOrZero(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

// Every period must carry a rate per size class in both lists, or the
// weighting below would read past the end.
void requireCompleteRates(const Json& periods, const Json& classes) {
    // An empty class list must be refused too, because the lookup reads the last class bound and
    // the first rate.
    if (!classes.is_array() || classes.empty() || !periods.is_array()) refuseRates();
    for (const Json& period : periods) {
        for (const char* key : {"voll", "teil"}) {
            const Json& rates = jsonAt(period, key);
            if (!rates.is_array() || rates.size() < classes.size()) refuseRates();
        }
    }
}

}  // namespace

Json lookupFeedInRate(const CalculationEngine& engine, std::string_view commissioningDate, bool fullFeedIn,
                      double plantKwp) {
    const Json& periods = jsonAt(engine.referenceData(), "eegPeriods");
    const Json& classes = jsonAt(engine.referenceData(), "eegClasses");
    requireCompleteRates(periods, classes);

    const Json* match = nullptr;
    for (const Json& period : periods) {
        const Json& from = jsonAt(period, "from");
        const Json& to = jsonAt(period, "to");
        // A period without both dates as text is skipped. Both end dates belong to the period, and
        // the first match wins.
        if (!from.is_string() || !to.is_string()) continue;
        // ISO dates order correctly as text.
        if (from.get_ref<const std::string&>() <= commissioningDate &&
            commissioningDate <= to.get_ref<const std::string&>()) {
            match = &period;
            break;
        }
    }

    Json record = Json::object();
    if (match == nullptr) {
        record["rate"] = nullptr;
        record["estimated"] = true;
        record["period"] = nullptr;
        record["rates"] = Json::array();
        return record;
    }

    const Json& rates = jsonAt(*match, fullFeedIn ? "voll" : "teil");
    double remaining = plantKwp;
    double previousBound = 0.0;
    double sum = 0.0;
    // Spreads the plant over the size classes like tax brackets. With bounds 10 and 40 and rates 8
    // and 7, a plant of 15 kWp sums 10 * 8 + 5 * 7 = 115, which gives 115 / 15 = 7.667.
    for (std::size_t j = 0; j < classes.size() && remaining > 0.0; ++j) {
        const double bound = numberOrZero(classes[j]);
        const double width = std::fmin(remaining, bound - previousBound);
        sum += numberOrZero(rates[j]) * width;
        remaining -= width;
        previousBound = bound;
    }
    // Above the last bound part of the plant has no rate, and the mean would come out too low, so
    // the rate is null.
    const double lastBound = numberOrZero(classes.back());
    if (plantKwp > lastBound) {
        record["rate"] = nullptr;
    } else {
        // A size of 0 would divide by zero and takes the first class rate instead.
        const double rate = plantKwp > 0.0 ? sum / plantKwp : numberOrZero(rates[0]);
        record["rate"] = std::round(rate * 1000.0) / 1000.0;  // halves away from zero
    }
    // Tells a null rate for an oversized plant from one for an uncovered date.
    record["estimated"] = false;
    record["period"] = *match;
    record["rates"] = rates;
    return record;
}

}  // namespace vantero
