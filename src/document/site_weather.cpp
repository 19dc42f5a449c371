/*
 * Checks stored site weather and derives place and monthly values from it. validateWeatherDataset
 * goes through one record from its kind to its hourly series and compares the seal last, with a
 * helper for each of the two versions. validateWeatherYears runs that full check on an entry
 * before comparing it with the others, so its own reads can rely on the entry's form.
 * weatherMatchesLocation and monthlyGhiFromWeather answer with a value where the validators
 * refuse.
 */
#include "document/site_weather.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/blank_text.hpp"
#include "document/clock.hpp"
#include "document/field_labels.hpp"
#include "document/range_rules.hpp"
#include "document/year_axis.hpp"
#include "geodata/site_coordinates.hpp"

namespace vantero {
namespace {

// February has 28 days, so the list adds up to 365 and 365 * 24 = 8760 hours. That is the length
// checkSeries asks for, and monthlyGhiFromWeather depends on the two agreeing.
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void requireSiteCoordinates(const Json& lat, const Json& lon) {
    // A value that is no number gets the range sentence of its label.
    if (!lat.is_number()) requireNumberInRange(lat, "Breitengrad", Json(47.0), Json(55.2));
    if (!lon.is_number()) requireNumberInRange(lon, "Längengrad", Json(5.5), Json(15.5));
    // Both values must be numbers before they are read as double. The limits above only word the
    // refusal of a value that is no number; which positions are accepted is decided by
    // validateSiteCoordinates.
    validateSiteCoordinates(lat.get<double>(), lon.get<double>());
}

// One series: exactly 8760 numbers within [min, max]. Returns its sum.
double checkSeries(const Json& series, const std::string& key, double min, double max) {
    requireCondition(series.is_array() && series.size() == kHoursPerYear,
                     "8.760 Wetterwerte für " + refusalFieldName(key) + " erforderlich.");
    double sum = 0.0;
    for (const Json& value : series) {
        // The type test stands first, so only numbers are read and summed. A value is added before
        // its range is judged; that does not matter, because a value out of range ends in a
        // refusal and the sum is never returned.
        const bool ok = value.is_number() && [&] {
            const double v = value.get<double>();
            sum += v;
            return std::isfinite(v) && v >= min && v <= max;
        }();
        // The slow path only runs to word the failure.
        if (!ok) requireNumberInRange(value, key, Json(min), Json(max));
    }
    return sum;
}

// A typical year is put together from twelve months that may stem from different years. Entries
// must be in calendar order: months[0] carries month 1, months[11] month 12. yearMin and yearMax
// must have been checked already, since they are read as numbers here.
void checkTypicalYearMonths(const Json& dataset, const Json& yearMin, const Json& yearMax) {
    const Json& months = jsonAt(dataset, "monthsSelected");
    requireCondition(months.is_array() && months.size() == 12, "Zwölf Herkunftsmonate erforderlich.");
    for (std::size_t i = 0; i < 12; ++i) {
        const Json& entry = months[i];
        requireCondition(entry.is_object() && numberIs(jsonAt(entry, "month"), static_cast<double>(i + 1)),
                         "Herkunftsmonat ungültig.");
        requireYearInRange(jsonAt(entry, "year"), "Herkunftsjahr", yearMin.get<double>(), yearMax.get<double>());
    }
}

void checkHistoricalYear(const Json& dataset, const Json& yearMin, const Json& yearMax) {
    const Json& year = jsonAt(dataset, "year");
    // A historical dataset covers one calendar year, so all three entries must agree: 2016, 2016
    // and 2016 pass, a period from 2015 to 2016 does not.
    requireCondition(jsonEquals(year, yearMin) && jsonEquals(year, yearMax), "Historisches Wetterjahr ungültig.");
    const Json& normalization = jsonAt(dataset, "normalization");
    requireCondition(normalization.is_string() && !normalization.get_ref<const std::string&>().empty(),
                     "Normalisierung des Wetterjahres fehlt.");
    // The ceiling fits the hourly one for ghi: 24 hours at 1500 give 36000, which is 36 after
    // division by 1000.
    requireNumberInRange(jsonAt(dataset, "removedLeapDayGhiKwhM2"), "Entfernte Schalttagstrahlung", Json(0.0),
                         Json(36.0));
    requireNumberInRange(jsonAt(dataset, "interpolatedHours"), "Interpolierte Wetterstunden", Json(0.0),
                         Json(8760.0), true);
}

}  // namespace

std::string weatherFingerprint(const Json& dataset) {
    // A value that is no object has no entry to leave out and is fingerprinted as it stands.
    if (!dataset.is_object()) return fingerprint(dataset);
    // The seal cannot cover itself. Whoever stores a fingerprint has to leave out the same entry,
    // or the comparison in validateWeatherDataset fails.
    return fingerprint(objectWithout(dataset, {"fingerprint"}));
}

void validateWeatherDataset(const Json& dataset) {
    requireCondition(dataset.is_object() && textIs(jsonAt(dataset, "kind"), "vantero.site-weather") &&
                         (numberIs(jsonAt(dataset, "version"), 1) || numberIs(jsonAt(dataset, "version"), 2)),
                     "Wetterdatenformat ungültig.");
    // Only 1 and 2 got past the check above, so everything that is not historical is a typical
    // year.
    const bool historical = numberIs(jsonAt(dataset, "version"), 2);

    requireSiteCoordinates(jsonAt(dataset, "lat"), jsonAt(dataset, "lon"));

    // Later steps build on this loop: fetchedAt is taken as a text reference further down and must
    // have been refused here if it is anything else.
    for (const char* key : {"provider", "sourceUrl", "fetchedAt", "rawSha256", "radiationDatabase", "meteoDatabase"}) {
        requireTextMaxLength(jsonAt(dataset, key), std::string("Wetterquelle ") + key, 1500);
    }

    const Json& acquisition = jsonAt(dataset, "acquisition");
    requireCondition(textIs(acquisition, "download") || textIs(acquisition, "file-import"),
                     "Herkunftsweg der Wetterdaten fehlt.");

    const std::string& fetchedAt = jsonAt(dataset, "fetchedAt").get_ref<const std::string&>();
    std::int64_t fetchedMicros = 0;
    // The order of the tests matters: back() needs a text that is not empty, and fetchedMicros
    // holds the instant only after parseIsoInstant has succeeded. The instant may lie up to five
    // minutes (300,000,000 microseconds) ahead of the clock.
    requireCondition(!fetchedAt.empty() && fetchedAt.back() == 'Z' && isIsoDate(std::string_view(fetchedAt).substr(0, 10)) &&
                         parseIsoInstant(fetchedAt, fetchedMicros) &&
                         fetchedMicros <= activeClock().nowMicros() + 5LL * 60 * 1000000,
                     "Abrufdatum der Wetterdaten ungültig.");

    requireCondition(isLowerHex64(jsonAt(dataset, "rawSha256")), "Quellprüfsumme fehlt.");

    const Json& useHorizon = jsonAt(dataset, "useHorizon");
    // A useHorizon of false is refused just like a missing one; only series in UTC with the
    // horizon taken into account pass.
    requireCondition(textIs(jsonAt(dataset, "timeBasis"), "UTC") && useHorizon.is_boolean() && useHorizon.get<bool>(),
                     "Zeitzone oder Horizontangabe ungültig.");

    requireNumberInRange(jsonAt(dataset, "irradianceOffsetHours"), "Zeitversatz der Einstrahlung", Json(-1.0),
                         Json(1.0));
    const Json& yearMin = jsonAt(dataset, "yearMin");
    const Json& yearMax = jsonAt(dataset, "yearMax");
    requireYearInRange(yearMin, "Beginn Wetterzeitraum", 1980.0, 2100.0);
    // yearMin has to pass first because the lower limit is computed from it. A typical year needs
    // a period of ten years counting both ends: 2005 to 2014 passes, 2005 to 2013 does not. For a
    // historical year the end may equal the beginning, and checkHistoricalYear then insists on it.
    requireYearInRange(yearMax, "Ende Wetterzeitraum", yearMin.get<double>() + (historical ? 0.0 : 9.0), 2100.0);

    if (historical) {
        checkHistoricalYear(dataset, yearMin, yearMax);
    } else {
        checkTypicalYearMonths(dataset, yearMin, yearMax);
    }

    const Json& series = jsonAt(dataset, "series");
    requireCondition(series.is_object(), "Wetterzeitreihen fehlen.");
    const double ghiSum = checkSeries(jsonAt(series, "ghi"), "ghi", 0.0, 1500.0);
    checkSeries(jsonAt(series, "dni"), "dni", 0.0, 1500.0);
    checkSeries(jsonAt(series, "dhi"), "dhi", 0.0, 1500.0);
    checkSeries(jsonAt(series, "temperature"), "temperature", -70.0, 70.0);
    checkSeries(jsonAt(series, "wind"), "wind", 0.0, 100.0);
    // A series of zeros keeps every hourly limit and is caught only here. The threshold
    // corresponds to 100 kWh/m² a year, and exactly 100000 is still refused.
    requireCondition(ghiSum > 100000.0, "Wetterreihe ohne brauchbare Einstrahlung.");

    // Coming last, this leaves the more specific messages to broken fields. It also covers entries
    // that no rule above looks at, since the fingerprint takes in the whole object but itself.
    requireCondition(textIs(jsonAt(dataset, "fingerprint"), weatherFingerprint(dataset)),
                     "Wetterdaten seit der Übernahme verändert oder beschädigt.");
}

void validateWeatherYears(const Json& weatherYears, const Json& lat, const Json& lon, int leastYears) {
    const Json& years = jsonAt(weatherYears, "years");
    // std::max keeps a negative leastYears from turning into a huge unsigned number. With
    // leastYears at 0 an empty list passes and the loop below does not run.
    requireCondition(weatherYears.is_object() && textIs(jsonAt(weatherYears, "kind"), "vantero.weather-years") &&
                         numberIs(jsonAt(weatherYears, "version"), 1) && years.is_array() &&
                         years.size() >= static_cast<std::size_t>(std::max(leastYears, 0)) && years.size() <= 30,
                     std::to_string(leastYears) + " bis 30 vollständige historische Wetterjahre erforderlich.");
    const Json* first = nullptr;
    double previousYear = 0.0;
    for (const Json& entry : years) {
        validateWeatherDataset(entry);
        const double year = readNumber(jsonAt(entry, "year"));
        // validateWeatherDataset accepts typical years too, so the version is tested again. 2001,
        // 2002, 2003 pass; 2001, 2003 (gap) and 2001, 2001 (duplicate) are refused.
        requireCondition(numberIs(jsonAt(entry, "version"), 2) && (first == nullptr || year == previousYear + 1.0),
                         "Historische Jahre müssen lückenlos, geordnet und eindeutig sein; TMY ist kein Einzeljahr.");
        if (first == nullptr) first = &entry;
        previousYear = year;
        // Without a given position each entry is measured against the first one, not its
        // neighbour, so small shifts cannot add up along the list. lat and lon fall back
        // separately.
        const Json& siteLat = lat.is_null() ? jsonAt(*first, "lat") : lat;
        const Json& siteLon = lon.is_null() ? jsonAt(*first, "lon") : lon;
        requireCondition(weatherMatchesLocation(entry, siteLat, siteLon),
                         "Mehrjahreswetter gehört zu einem anderen Standort.");
        requireCondition(jsonEquals(jsonAt(entry, "radiationDatabase"), jsonAt(*first, "radiationDatabase")) &&
                             jsonEquals(jsonAt(entry, "meteoDatabase"), jsonAt(*first, "meteoDatabase")) &&
                             jsonEquals(jsonAt(entry, "irradianceOffsetHours"), jsonAt(*first, "irradianceOffsetHours")),
                         "Datenbanken oder Zeitraster innerhalb der Wetterreihe unterscheiden sich.");
    }
}

bool weatherMatchesLocation(const Json& dataset, const Json& lat, const Json& lon) {
    if (!lat.is_number() || !lon.is_number()) return false;
    const double la = lat.get<double>();
    const double lo = lon.get<double>();
    const double dLat = la - readNumber(jsonAt(dataset, "lat"));
    const double dLon = lo - readNumber(jsonAt(dataset, "lon"));
    // A degree of longitude shrinks with the cosine of the latitude. At 50° north, 0.001° east is
    // about 71.6 m and lies within the limit, while 0.001° north is 110.54 m and does not.
    const double east = dLon * 111320.0 * std::cos(la * std::numbers::pi / 180.0);
    const double north = dLat * 110540.0;
    return std::sqrt(east * east + north * north) <= 100.0;
}

std::array<double, 12> monthlyGhiFromWeather(const Json& dataset) {
    std::array<double, 12> months{};
    const Json& ghi = jsonAt(jsonAt(dataset, "series"), "ghi");
    const std::size_t count = ghi.is_array() ? ghi.size() : 0;
    std::size_t hour = 0;
    for (std::size_t m = 0; m < 12; ++m) {
        double sum = 0.0;
        // hour runs on from month to month: January takes hours 0 to 743, February 744 to 1415.
        // The series must therefore start with the first hour of January.
        const std::size_t end = hour + 24 * static_cast<std::size_t>(kMonthDays[m]);
        for (; hour < end; ++hour) {
            // Hours beyond the end of a short series add nothing; without an array all twelve sums
            // are 0.
            if (hour < count) sum += readNumber(ghi[hour]);
        }
        months[m] = sum / 1000.0;
    }
    return months;
}

}  // namespace vantero
