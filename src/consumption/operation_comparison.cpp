/*
 * Sets measured PV energy beside the plan's energy for the same intervals. The operating record is
 * validated first, since the time text is then read by fixed positions. Each row is matched to a
 * plan hour by month, day and hour, added to its month and tested for suspicious values; the
 * totals are then summed from the twelve months, so both levels agree.
 */
#include "consumption/operation_comparison.hpp"

#include <array>
#include <vector>

#include "results/analysis_workspace.hpp"

namespace vantero {
namespace {

// Below this reference irradiation (Wh/m²) the ratio poa/reference says
// nothing useful, so the interval stays out of the weather comparison.
constexpr double kMinReferencePoa = 10.0;
// Generation where the plan has none, or feed-in above generation, beyond
// this margin (kWh) is flagged; smaller gaps are meter rounding.
constexpr double kNoPlanKwh = 0.000001;
constexpr double kMarginKwh = 0.02;

// Serves both for one month and for the total. The weather fields cover only intervals with usable
// irradiation, so weatherMeasured can be smaller than measured.
struct Month {
    std::int64_t count = 0;
    double measured = 0.0;
    double planned = 0.0;
    double weatherPlanned = 0.0;
    double weatherMeasured = 0.0;
    std::int64_t weatherCount = 0;
    std::int64_t warnings = 0;
};

// Day of the year (from 0) that a month starts on, without 29 February.
constexpr std::array<int, 12> kMonthStart = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int twoDigits(const std::string& t, std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

double numberOr0(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

// The plan's hourly PV energy as a flat series; entries that are no number count 0.
std::vector<double> hourlyPlan(const Json& result) {
    const Json& pv = jsonAt(jsonAt(jsonAt(result, "year1"), "sim"), "pv");
    std::vector<double> series;
    if (!pv.is_array()) return series;
    series.reserve(pv.size());
    for (const Json& value : pv) series.push_back(numberOr0(value));
    return series;
}

}  // namespace

Json compareOperationWithPlan(const Json& operation, const Json& result) {
    validateOperatingData(operation);
    const std::vector<double> plan = hourlyPlan(result);
    const int minutes = static_cast<int>(readNumber(jsonAt(operation, "minutes")));
    const double share = static_cast<double>(minutes) / 60.0;
    // Anything but a boolean true counts as no storage.
    const bool storage = jsonAt(jsonAt(jsonAt(result, "project"), "battery"), "enabled") == Json(true);

    std::array<Month, 12> months{};
    std::int64_t ignoredLeap = 0;
    for (const Json& row : jsonAt(operation, "rows")) {
        const OperatingRowValues v = readOperatingRow(row);
        const std::string& time = v.time->get_ref<const std::string&>();
        const int month = twoDigits(time, 5);
        const int day = twoDigits(time, 8);
        // The plan's year has 365 days, so 29 February has no hour to compare with; such rows are
        // counted apart and enter no sum.
        if (month == 2 && day == 29) {
            ++ignoredLeap;
            continue;
        }
        // Index into the 8,760 plan hours: 1 March 05:00 gives (59 + 1 - 1) * 24 + 5 = 1421.
        const std::size_t hour =
            static_cast<std::size_t>((kMonthStart[static_cast<std::size_t>(month - 1)] + day - 1) * 24 +
                                     twoDigits(time, 11));
        // An hour's plan energy is spread evenly, so each quarter hour gets a quarter of it.
        const double p = (hour < plan.size() ? plan[hour] : 0.0) * share;
        const double pv = numberOr0(*v.pv);
        Month& m = months[static_cast<std::size_t>(month - 1)];
        ++m.count;
        m.measured += pv;
        m.planned += p;
        if (v.poa->is_number()) {
            const double reference = numberOr0(*v.referencePoa);
            if (reference >= kMinReferencePoa) {
                ++m.weatherCount;
                // Scales the plan by measured over reference irradiation: 2 kWh planned at 400
                // against 500 Wh/m² becomes 1.6 kWh.
                m.weatherPlanned += p * v.poa->get<double>() / reference;
                m.weatherMeasured += pv;
            }
        }
        // An interval raises at most one warning. Feed-in above generation isn't flagged with
        // storage, as the surplus may come from the battery.
        if (p < kNoPlanKwh && pv > kMarginKwh) {
            ++m.warnings;
        } else if (v.feed->is_number() && v.feed->get<double>() > pv + kMarginKwh && !storage) {
            ++m.warnings;
        }
    }

    Json monthly = Json::array();
    Month total;
    for (const Month& m : months) {
        Json entry = Json::object();
        entry["count"] = m.count;
        entry["measured"] = m.measured;
        entry["planned"] = m.planned;
        entry["weatherPlanned"] = m.weatherPlanned;
        entry["weatherMeasured"] = m.weatherMeasured;
        entry["weatherCount"] = m.weatherCount;
        entry["warnings"] = m.warnings;
        monthly.push_back(std::move(entry));
        total.count += m.count;
        total.measured += m.measured;
        total.planned += m.planned;
        total.weatherPlanned += m.weatherPlanned;
        total.weatherMeasured += m.weatherMeasured;
        total.weatherCount += m.weatherCount;
        total.warnings += m.warnings;
    }

    Json out = Json::object();
    out["monthly"] = std::move(monthly);
    out["intervals"] = total.count;
    // 525,600 is the minutes of 365 days, so 15-minute data is full at 35,040 intervals, and
    // 17,520 give 0.5.
    out["coverage"] = static_cast<double>(total.count) / (525600.0 / minutes);
    out["ignoredLeap"] = ignoredLeap;
    out["measured"] = total.measured;
    out["planned"] = total.planned;
    out["difference"] = total.measured - total.planned;
    // Relative deviation: 110 kWh measured against 100 planned gives 0.1. Null avoids a division
    // by zero.
    out["relative"] = total.planned > 0 ? Json(total.measured / total.planned - 1.0) : Json(nullptr);
    out["weatherPlanned"] = total.weatherPlanned;
    out["weatherIntervals"] = total.weatherCount;
    // Uses weatherMeasured and not the full measured sum, so both sides cover the same intervals.
    out["weatherDeviation"] =
        total.weatherPlanned > 0 ? Json(total.weatherMeasured / total.weatherPlanned - 1.0) : Json(nullptr);
    out["warnings"] = total.warnings;
    out["scope"] = kOperationComparisonScope;
    return out;
}

}  // namespace vantero
