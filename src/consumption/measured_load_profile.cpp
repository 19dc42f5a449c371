/*
 * Checks a stored load profile record and supplies the decimal arithmetic for its sums. The
 * validation goes from the single fields to the hourly list, then the optional quarter-hour list,
 * and last the yearly sum. That sum comes from sumMeasuredHourlyKwh, which finds the finest
 * decimals among the entries with measuredDecimals and rounds once at the end with
 * roundMeasuredKwh.
 */
#include "consumption/measured_load_profile.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "consumption/range_check.hpp"
#include "document/german_number.hpp"
#include "document/number_digits.hpp"
#include "document/range_rules.hpp"

namespace vantero {

using consumption_detail::checkRange;
using consumption_detail::checkText;
using consumption_detail::require;

namespace {
constexpr double kMaxKwh = 10000000.0;
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Both functions below index kPowers with up to kMaxMeasuredDecimals, so a change of that limit
// needs a table of matching length.
static_assert(std::size(kPowers) == kMaxMeasuredDecimals + 1);
}  // namespace

void validateMeasuredLoadProfile(const Json& record) {
    require(record.is_object(), "Gemessener Lastgang fehlt.");
    checkText(jsonAt(record, "source"), "Lastgangquelle", 300);
    requireYearInRange(jsonAt(record, "year"), "Messjahr", 2000.0, 2100.0);
    require(textIs(jsonAt(record, "timeBasis"), "local-normalized"), "Zeitbasis des Lastgangs unbekannt.");
    const Json& interval = jsonAt(record, "intervalMinutes");
    require(numberIs(interval, 15) || numberIs(interval, 60), "Messintervall ungültig.");
    const Json& unit = jsonAt(record, "unit");
    require(textIs(unit, "kw") || textIs(unit, "kwh"), "Messgröße ungültig.");
    checkRange(jsonAt(record, "originalKwh"), "Gemessener Jahresverbrauch", 0.001, kMaxKwh);

    const Json& hourly = jsonAt(record, "hourlyKwh");
    require(hourly.is_array() && hourly.size() == kHoursPerYear, "Genau 8.760 Stundenwerte erforderlich.");
    for (const Json& value : hourly) checkRange(value, "Stundenverbrauch", 0.0, kMaxKwh);

    const Json& quarters = jsonAt(record, "intervalKwh");
    // The quarter-hour list is optional, but when present it needs a 15-minute interval and
    // exactly four entries for each hour.
    if (!quarters.is_null()) {
        require(numberIs(interval, 15) && quarters.is_array() && quarters.size() == kQuartersPerYear,
                         "Genau 35.040 Viertelstundenwerte erforderlich.");
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            double q = 0.0;
            for (std::size_t k = 4 * h; k < 4 * h + 4; ++k) {
                const Json& value = quarters[k];
                checkRange(value, "Intervallverbrauch", 0.0, kMaxKwh);
                q += value.get<double>();
            }
            const double d = std::fabs(q - hourly[h].get<double>());
            // The tolerance grows with the amount, and the + 1.0 keeps it above zero for an empty
            // hour: q = 0 allows less than 0.0000001 kWh, q = 9 less than 0.000001 kWh.
            require(d < (q + 1.0) * 0.0000001, "Stunden- und Viertelstundenmengen widersprechen sich.");
        }
    }

    const double sum = sumMeasuredHourlyKwh(record);
    require(sum > 0.0 && sum <= kMaxKwh, "Lastgang muss einen positiven Jahresverbrauch bis 10 GWh haben.");
    // Checked in one direction only, because the original total may also hold 29 February, which
    // the hourly list leaves out. The 0.001 leaves room for rounding.
    require(sum <= readNumber(jsonAt(record, "originalKwh")) + 0.001,
                     "Stundenwerte übersteigen die Original-Jahresmenge.");
}

double sumMeasuredHourlyKwh(const Json& record) {
    const Json& hourly = jsonAt(record, "hourlyKwh");
    double sum = 0.0;
    if (!hourly.is_array()) return sum;
    int decimals = 0;
    for (const Json& value : hourly) {
        if (!value.is_number()) continue;
        const double v = value.get<double>();
        sum += v;
        decimals = measuredDecimals(v, decimals);
    }
    // Rounding once after the loop keeps rounding errors from adding up over the entries.
    return roundMeasuredKwh(sum, decimals);
}

int measuredDecimals(double value, int atLeast) {
    if (!std::isfinite(value)) return atLeast;
    if (std::fabs(value) >= 1e6) return std::clamp(writtenDecimals(value), atLeast, kMaxMeasuredDecimals);
    // value has at most d decimals exactly when it is the double nearest to
    // round(value·10^d)/10^d: cheaper than writing its digits, which matters
    // for a sum over 8.760 hours that every check runs.
    int d = std::max(atLeast, 0);
    while (d < kMaxMeasuredDecimals && std::round(value * kPowers[d]) / kPowers[d] != value) ++d;
    // For 0.325 the loop passes 0, 1 and 2 places, as none gives the value back, and stops at 3
    // with 325 / 1000.
    return d;
}

double roundMeasuredKwh(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const int d = std::clamp(decimals, 0, kMaxMeasuredDecimals);
    // Exact in doubles while value·10^d stays below 2^53; a sum of readings
    // lies next to a decimal of d places, never on a half.
    const double scaled = value * kPowers[d];
    // The limit lies below 2^53, about 9.007e15. With 9 decimals it is reached at 4,000,000 kWh;
    // from there roundHalfAwayFromZero takes over.
    if (std::fabs(scaled) < 4.0e15) return std::round(scaled) / kPowers[d];
    return roundHalfAwayFromZero(value, d);
}

}  // namespace vantero
