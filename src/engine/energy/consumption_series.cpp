// Standard load profile, flat heat pump and flat vehicle charging series,
// and the predicates that move a year onto the quarter-hour axis.
#include "engine/energy/consumption_series.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "consumption/demand_helpers.hpp"
#include "consumption/ggv_section.hpp"
#include "engine/energy/hour_series.hpp"

namespace vantero {

namespace {

// Hour slots are laid out as 24 * j + h, so 365 days fill 8,760 values; a 366-day calendar is
// refused rather than cut.
constexpr std::size_t kDays = 365;

// Has to run before a series is built: the loops index days[j] up to 364 without a further check,
// so a shorter calendar would be read past its end.
void requireFullYear(const std::vector<DayRecord>& days) {
    if (days.size() != kDays) {
        throw std::invalid_argument("day calendar must hold 365 days, got " + std::to_string(days.size()));
    }
}

// Being noreturn, it lets callers carry on below the failed check without an else branch or a
// dummy return value.
[[noreturn]] void refuseReferenceData(const std::string& what) {
    throw FormatError("Referenzdaten ungültig: " + what);
}

// The type test comes first because get<bool>() throws on another type. The number 1 or the string
// "true" therefore counts as off.
bool isTrueFlag(const Json& value) { return value.is_boolean() && value.get<bool>(); }

double numberOrZero(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

// A list of exactly n reference numbers (non-numbers as 0); none when the
// entry is no list of that length.
template <std::size_t N>
bool readFixedList(const Json& list, std::array<double, N>& out) {
    // The length is settled before the first write, so out keeps its old content when the result
    // is false.
    if (!list.is_array() || list.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) out[i] = numberOrZero(list[i]);
    return true;
}

// One standard profile: [season][day type][hour], in the enum orders.
using ProfileTable = std::array<std::array<std::array<double, 24>, 3>, 3>;

// The two name lists fix the table's indices. standardLoadProfileSeries casts the season and
// dayType enums to int to address the same table, so reordering either side would silently pick
// the wrong day shape.
ProfileTable readProfile(const Json& profile, std::string_view name) {
    static constexpr const char* kSeasons[3] = {"winter", "summer", "transition"};
    static constexpr const char* kDayTypes[3] = {"weekday", "saturday", "sunday"};
    ProfileTable table{};
    for (int s = 0; s < 3; ++s) {
        const Json& season = jsonAt(profile, kSeasons[s]);
        for (int t = 0; t < 3; ++t) {
            if (!readFixedList(jsonAt(season, kDayTypes[t]), table[s][t])) {
                refuseReferenceData("Lastprofil " + std::string(name) + " unvollständig.");
            }
        }
    }
    return table;
}

// Published dynamisation of the household profile H0 by day of year.
double h0DayFactor(double d) {
    // Day 1 gives about 1.24 and day 180 about 0.80, so the same hour weighs roughly half as much
    // again in early January as at midsummer.
    return -3.92e-10 * d * d * d * d + 3.2e-7 * d * d * d - 7.02e-5 * d * d + 0.0021 * d + 1.24;
}

// Only the first weekdayCount or weekendCount entries are hours; the remaining slots stay 0 and
// would read as midnight if a loop ran over the whole array.
struct ChargingWindows {
    std::array<int, 24> weekday{};
    std::array<int, 24> weekend{};
    std::size_t weekdayCount = 0;
    std::size_t weekendCount = 0;
};

// Hours 0…23 of one window list; an empty list or another hour would lose
// or misplace the vehicle's energy, so the reference data is refused.
std::size_t readWindowHours(const Json& list, std::array<int, 24>& hours) {
    // The upper bound of 24 keeps hours[count++] inside the array, and the refusal of an empty
    // list keeps the later division by the count away from zero.
    if (!list.is_array() || list.empty() || list.size() > 24) refuseReferenceData("Ladefenster unvollständig.");
    std::size_t count = 0;
    for (const Json& value : list) {
        const double h = value.is_number() ? value.get<double>() : -1.0;
        // A non-number arrives as -1 and fails the range test. That test precedes the cast, since
        // converting a double outside the int range is undefined. A fraction fails the second
        // part: 7.5 becomes 7, which differs.
        if (!(h >= 0.0 && h <= 23.0) || h != static_cast<double>(static_cast<int>(h))) {
            refuseReferenceData("Ladefenster unvollständig.");
        }
        hours[count++] = static_cast<int>(h);
    }
    return count;
}

ChargingWindows readChargingWindows(const Json& referenceData, std::string_view mode) {
    const Json& all = jsonAt(referenceData, "evChargingWindows");
    const Json* set = &jsonAt(all, mode);
    // An unknown mode falls back to the evening set, while a mode that is present but malformed is
    // refused below.
    if (set->is_null()) set = &jsonAt(all, "evening");
    if (!set->is_object()) refuseReferenceData("Ladefenster unvollständig.");
    ChargingWindows windows;
    windows.weekdayCount = readWindowHours(jsonAt(*set, "weekday"), windows.weekday);
    windows.weekendCount = readWindowHours(jsonAt(*set, "weekend"), windows.weekend);
    return windows;
}

}  // namespace

std::vector<double> standardLoadProfileSeries(const CalculationEngine& engine, std::string_view profile,
                                              const std::vector<DayRecord>& days, double annualKwh) {
    requireFullYear(days);
    const Json& entry = jsonAt(jsonAt(engine.referenceData(), "profiles"), profile);
    if (entry.is_null()) throw FormatError("Unbekanntes Lastprofil: " + std::string(profile));
    const ProfileTable table = readProfile(entry, profile);
    // The name must match "h0" exactly; other profiles keep a factor of 1.
    const bool dynamised = profile == "h0";

    std::vector<double> series = newHourSeries();
    double sum = 0.0;
    for (std::size_t j = 0; j < kDays; ++j) {
        const DayRecord& day = days[j];
        const std::array<double, 24>& hours =
            table[static_cast<int>(day.season)][static_cast<int>(day.dayType)];
        const double factor = dynamised ? h0DayFactor(day.doy) : 1.0;
        double* out = series.data() + 24 * j;
        for (int h = 0; h < 24; ++h) {
            out[h] = hours[h] * factor;
            sum += out[h];
        }
    }
    // A profile without any consumption cannot carry the yearly energy.
    if (!(sum > 0.0)) refuseReferenceData("Lastprofil " + std::string(profile) + " ohne Verbrauchswerte.");
    // Scaling comes after the day factor, so the year meets annualKwh whatever the factor adds or
    // removes: a raw sum of 500 and 4,000 kWh give a scale of 8.
    const double scale = annualKwh / sum;
    for (double& v : series) v *= scale;
    return series;
}

std::vector<double> heatPumpProfileSeries(const CalculationEngine& engine, const std::vector<DayRecord>& days,
                                          double annualKwh, double dhwShare) {
    requireFullYear(days);
    std::vector<double> series = newHourSeries();
    // The negated comparison also catches NaN. The zero series is returned before the reference
    // data is read, so faulty lists go unnoticed here.
    if (!(annualKwh > 0.0)) return series;
    std::array<double, 12> monthShare{};
    std::array<double, 24> dayShape{};
    if (!readFixedList(jsonAt(engine.referenceData(), "heatingMonthShare"), monthShare)) {
        refuseReferenceData("Heizanteile je Monat unvollständig.");
    }
    if (!readFixedList(jsonAt(engine.referenceData(), "heatPumpDayShape"), dayShape)) {
        refuseReferenceData("Tagesgang der Wärmepumpe unvollständig.");
    }
    // Hot water is the same on all days, whereas heating follows the month.
    const double hotWaterPerDay = annualKwh * dhwShare / 365.0;
    for (std::size_t j = 0; j < kDays; ++j) {
        const int m = days[j].month;
        // The month is a zero-based index. With 3,650 kWh, a hot water share of 0.2 and a month
        // share of 0.1 over 31 days, heating is 9.42 and hot water 2 kWh per day, so 0.476 kWh per
        // hour. Nothing is rescaled afterwards: the year meets annualKwh only if the month shares
        // sum to 1 and the day shape to 24.
        const double perHour =
            ((1.0 - dhwShare) * annualKwh * monthShare[m] / kCommonMonthLengths[m] + hotWaterPerDay) / 24.0;
        double* out = series.data() + 24 * j;
        for (int h = 0; h < 24; ++h) out[h] = perHour * dayShape[h];
    }
    return series;
}

std::vector<double> evChargingSeries(const CalculationEngine& engine, std::string_view mode,
                                     const std::vector<DayRecord>& days, double annualKwh) {
    requireFullYear(days);
    std::vector<double> series = newHourSeries();
    if (!(annualKwh > 0.0)) return series;
    const ChargingWindows windows = readChargingWindows(engine.referenceData(), mode);
    // A day receives 1/365 of the year whatever its type: 3,650 kWh over a four-hour window gives
    // 2.5 kWh per hour.
    const double weekdayShare = annualKwh / 365.0 / static_cast<double>(windows.weekdayCount);
    const double weekendShare = annualKwh / 365.0 / static_cast<double>(windows.weekendCount);
    for (std::size_t j = 0; j < kDays; ++j) {
        const bool weekday = days[j].dayType == DayType::Weekday;
        const std::array<int, 24>& hours = weekday ? windows.weekday : windows.weekend;
        const std::size_t count = weekday ? windows.weekdayCount : windows.weekendCount;
        const double share = weekday ? weekdayShare : weekendShare;
        double* out = series.data() + 24 * j;
        // Adding rather than assigning keeps the day's energy complete when a window lists an hour
        // twice.
        for (std::size_t k = 0; k < count; ++k) out[hours[k]] += share;
    }
    return series;
}

std::vector<double> unitEvChargingSeries(const CalculationEngine& engine, const Json& unit,
                                         const std::vector<DayRecord>& days) {
    const Json& mode = jsonAt(jsonAt(unit, "ev"), "mode");
    if (!mode.is_null() && !mode.is_string()) throw FormatError("Ladefenster ungültig.");
    // get_ref avoids a temporary string, so the view stays valid as long as unit does. A name the
    // reference data lacks ends up in the evening windows, not the daytime ones.
    const std::string_view name = mode.is_string() ? std::string_view(mode.get_ref<const std::string&>()) : "daytime";
    return evChargingSeries(engine, name, days, evHomeChargingKwh(unit));
}

bool isOperatingRulesEnabled(const Json& project) {
    return isTrueFlag(jsonAt(jsonAt(jsonAt(project, "consumption"), "management"), "enabled"));
}

bool isTimelineEnabled(const Json& project) {
    return isTrueFlag(jsonAt(jsonAt(jsonAt(project, "consumption"), "timeline"), "enabled"));
}

bool ggvNeedsQuarterHours(const Json& project) {
    const Json& section = jsonAt(project, "ggv");
    if (!isTrueFlag(jsonAt(section, "enabled"))) return false;
    // The units every consumer works on: in building mode the synthetic
    // units, which carry neither a measured series nor a vehicle.
    Json storage;
    // The returned reference may point into storage, which therefore has to outlive the loop.
    const Json& units = listGgvUnits(section, project, storage);
    if (!units.is_array()) return false;
    for (const Json& unit : units) {
        if (isPresent(jsonAt(unit, "measured"), "intervalKwh") || isPresent(unit, "vehicle")) return true;
    }
    return false;
}

}  // namespace vantero
