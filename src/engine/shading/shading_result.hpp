#pragma once
// The shading values per plant surface as the irradiance engine reads them,
// as flat series. Entries that are not numbers are held as NaN, so each
// reader applies its own rule for them.
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Rows of 24 hourly shares of the direct beam: 365 rows by day, any other
// count by month.
struct DirectTransmissionTable {
    std::size_t rows = 0;
    std::vector<double> values;  // rows × 24

    bool byDay() const { return rows == 365; }
    // The row that holds day index (0 … 364): the day itself, or its month
    // in a year of 365 days; may lie beyond the table.
    std::size_t rowOfDay(int dayIndex) const;
    // Share at day index (0 … 364) and clock hour; a missing row or an entry
    // that is not a number gives 0.
    double at(int dayIndex, int hour) const;
};

using HourlyList = std::vector<double>;

struct ShadingSurfaceResult {
    std::optional<DirectTransmissionTable> directTransmission;
    std::optional<double> diffuseTransmission;
    std::optional<double> frontGroundDiffuse;
    std::optional<double> rearSkyView;
    std::optional<double> rearGroundDiffuse;
    std::optional<HourlyList> frontGroundDirect;
    std::optional<HourlyList> rearGroundDirect;  // only the 3D models give it
    std::optional<HourlyList> tiltHourly;
    std::optional<HourlyList> azimuthHourly;
    std::optional<HourlyList> diffuseHourly;
    std::optional<HourlyList> frontGroundDiffuseHourly;
    std::optional<HourlyList> rearSkyViewHourly;
    std::optional<HourlyList> rearGroundDiffuseHourly;
};

struct ShadingResult {
    std::vector<ShadingSurfaceResult> surfaces;  // in the order of system.surfaces
};

// Entry h of an hourly list; NaN when the list is absent or shorter.
double hourlyEntry(const std::optional<HourlyList>& list, std::size_t h);
// The entry at h, or fallback when the list is missing, too short or holds
// no number there.
double hourlyEntryOr(const HourlyList* list, std::size_t h, double fallback);
double hourlyEntryOr(const std::optional<HourlyList>& list, std::size_t h, double fallback);

// Reads a shading result map; lists and numbers that are absent or null
// stay absent.
ShadingSurfaceResult readShadingSurfaceResult(const Json& surface);
ShadingResult readShadingResult(const Json& result);

}  // namespace vantero
