/*
 * Reads a shading result map into flat series of doubles and answers lookups by day and hour.
 * Missing data takes two forms: an absent list or number stays an empty optional, while a bad
 * entry inside a list becomes NaN so that later entries keep their hour. The lookups then turn
 * both into 0, NaN or the caller's fallback.
 */
#include "engine/shading/shading_result.hpp"

#include <cmath>
#include <limits>

namespace vantero {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

double numberOrNaN(const Json& v) { return v.is_number() ? v.get<double>() : kNotANumber; }

std::optional<HourlyList> readHourlyList(const Json& list) {
    // An empty array passes this test and gives a list that is present but has no entries.
    if (!list.is_array()) return std::nullopt;
    HourlyList out;
    out.reserve(list.size());
    for (const Json& v : list) out.push_back(numberOrNaN(v));
    return out;
}

std::optional<double> readOptionalNumber(const Json& v) {
    if (v.is_number()) return v.get<double>();
    return std::nullopt;
}

}  // namespace

std::size_t DirectTransmissionTable::rowOfDay(int dayIndex) const {
    if (byDay()) return static_cast<std::size_t>(dayIndex);
    int month = 0;
    int remaining = dayIndex;
    // Day index 58 leaves 27 after January and stays in February (row 1); 59 leaves 0 after
    // February and gives March (row 2). The bound of 11 keeps the loop inside the array, so later
    // days fall into December.
    static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (month < 11 && remaining >= kLengths[month]) remaining -= kLengths[month++];
    return static_cast<std::size_t>(month);
}

double DirectTransmissionTable::at(int dayIndex, int hour) const {
    const std::size_t row = rowOfDay(dayIndex);
    // A table of 6 rows counts as monthly, so a September day asks for row 8 and gets 0, meaning
    // no direct beam.
    if (row >= rows) return 0.0;
    // hour must be 0 … 23; it is not checked, and 24 would address the next row.
    const double v = values[row * 24 + static_cast<std::size_t>(hour)];
    return std::isnan(v) ? 0.0 : v;
}

double hourlyEntry(const std::optional<HourlyList>& list, std::size_t h) {
    return list && h < list->size() ? (*list)[h] : kNotANumber;
}

double hourlyEntryOr(const HourlyList* list, std::size_t h, double fallback) {
    // The null test comes first, as the optional overload passes a null pointer for an absent
    // list.
    if (list == nullptr || h >= list->size()) return fallback;
    const double v = (*list)[h];
    return std::isnan(v) ? fallback : v;
}

double hourlyEntryOr(const std::optional<HourlyList>& list, std::size_t h, double fallback) {
    return hourlyEntryOr(list ? &*list : nullptr, h, fallback);
}

ShadingSurfaceResult readShadingSurfaceResult(const Json& surface) {
    ShadingSurfaceResult s;
    const Json& table = jsonAt(surface, "directTransmission");
    if (table.is_array()) {
        DirectTransmissionTable t;
        t.rows = table.size();
        // Prefilled with NaN so that short rows and rows that are not arrays keep their place in
        // the grid; entries past the 24th are dropped.
        t.values.assign(t.rows * 24, kNotANumber);
        for (std::size_t r = 0; r < t.rows; ++r) {
            const Json& row = table[r];
            if (!row.is_array()) continue;
            for (std::size_t h = 0; h < 24 && h < row.size(); ++h) t.values[r * 24 + h] = numberOrNaN(row[h]);
        }
        s.directTransmission = std::move(t);
    }
    s.diffuseTransmission = readOptionalNumber(jsonAt(surface, "diffuseTransmission"));
    s.frontGroundDiffuse = readOptionalNumber(jsonAt(surface, "frontGroundDiffuse"));
    s.rearSkyView = readOptionalNumber(jsonAt(surface, "rearSkyView"));
    s.rearGroundDiffuse = readOptionalNumber(jsonAt(surface, "rearGroundDiffuse"));
    s.frontGroundDirect = readHourlyList(jsonAt(surface, "frontGroundDirect"));
    s.rearGroundDirect = readHourlyList(jsonAt(surface, "rearGroundDirect"));
    s.tiltHourly = readHourlyList(jsonAt(surface, "tiltHourly"));
    s.azimuthHourly = readHourlyList(jsonAt(surface, "azimuthHourly"));
    s.diffuseHourly = readHourlyList(jsonAt(surface, "diffuseHourly"));
    s.frontGroundDiffuseHourly = readHourlyList(jsonAt(surface, "frontGroundDiffuseHourly"));
    s.rearSkyViewHourly = readHourlyList(jsonAt(surface, "rearSkyViewHourly"));
    s.rearGroundDiffuseHourly = readHourlyList(jsonAt(surface, "rearGroundDiffuseHourly"));
    return s;
}

ShadingResult readShadingResult(const Json& result) {
    ShadingResult out;
    const Json& surfaces = jsonAt(result, "surfaces");
    // Without a surfaces array the result is empty and nothing is thrown.
    if (!surfaces.is_array()) return out;
    out.surfaces.reserve(surfaces.size());
    for (const Json& s : surfaces) out.surfaces.push_back(readShadingSurfaceResult(s));
    return out;
}

}  // namespace vantero
