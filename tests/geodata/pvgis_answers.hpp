#pragma once
// PVGIS answers as the service writes them (typical year and hourly
// series), built from a simple clear-sky day so that every value is known:
// tests and benchmarks read them back.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace vantero::test {

inline bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The day's shape: 0 at night, 1 at solar noon (12 UTC).
inline double dayShape(int hour) {
    if (hour < 6 || hour > 18) return 0.0;
    return std::sin(3.141592653589793 * (hour - 6) / 12.0);
}

inline void appendFixed(std::string& out, double value, int decimals = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    out += buf;
}

inline std::string stamp(int year, int month, int day, int hour, int minute) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d:%02d%02d", year, month, day, hour, minute);
    return buf;
}

inline int monthDays(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
}

struct TmyOptions {
    double latitude = 50.12346;
    double longitude = 8.0;
    bool useHorizon = true;
    // The source year of each month; February from a leap year by default.
    int sourceYears[12] = {2010, 2012, 2015, 2008, 2019, 2006, 2014, 2011, 2017, 2009, 2013, 2020};
    // Writes 29 February rows when the source year is a leap year.
    bool leapDayRows = false;
};

// G(h) in W/m² of an hour of the typical year.
inline double tmyGhi(int hour) { return 500.0 * dayShape(hour); }

inline std::string tmyAnswer(const TmyOptions& o = {}) {
    std::string out = "{\"inputs\":{\"location\":{\"latitude\":";
    appendFixed(out, o.latitude, 6);
    out += ",\"longitude\":";
    appendFixed(out, o.longitude, 6);
    out += ",\"elevation\":112.0,\"irradiance_time_offset\":0.1583},\"meteo_data\":{\"radiation_db\":"
           "\"PVGIS-SARAH3\",\"meteo_db\":\"ERA5\",\"year_min\":2005,\"year_max\":2023,\"use_horizon\":";
    out += o.useHorizon ? "true" : "false";
    out += ",\"horizon_db\":\"DEM-calculated\"}},\"outputs\":{\"months_selected\":[";
    for (int m = 1; m <= 12; ++m) {
        if (m > 1) out += ',';
        out += "{\"month\":" + std::to_string(m) + ",\"year\":" + std::to_string(o.sourceYears[m - 1]) + "}";
    }
    out += "],\"tmy_hourly\":[";
    bool first = true;
    for (int m = 1; m <= 12; ++m) {
        const int year = o.sourceYears[m - 1];
        const int days = o.leapDayRows ? monthDays(year, m) : monthDays(2001, m);
        for (int d = 1; d <= days; ++d) {
            for (int h = 0; h < 24; ++h) {
                if (!first) out += ',';
                first = false;
                out += "{\"time(UTC)\":\"" + stamp(year, m, d, h, 0).substr(0, 11) + "00\",\"T2m\":";
                appendFixed(out, 8.0 + 6.0 * dayShape(h));
                out += ",\"RH\":80.0,\"G(h)\":";
                appendFixed(out, tmyGhi(h));
                out += ",\"Gb(n)\":";
                appendFixed(out, 600.0 * dayShape(h));
                out += ",\"Gd(h)\":";
                appendFixed(out, 150.0 * dayShape(h));
                out += ",\"IR(h)\":300.0,\"WS10m\":3.2,\"WD10m\":220,\"SP\":100500}";
            }
        }
    }
    out += "]},\"meta\":{}}";
    return out;
}

struct SeriesOptions {
    double latitude = 50.12346;
    double longitude = 8.0;
    int firstYear = 2019;
    int lastYear = 2020;
    int minute = 10;
    double slope = 0.0;
    std::string database = "PVGIS-SARAH3";
    // Written as year_min and year_max; 0 takes the years of the rows.
    int headerFirstYear = 0;
    int headerLastYear = 0;
    // Runs once per row with its running index and may change its text
    // (return false to leave the row out).
    std::function<bool(std::size_t index, std::string& row)> editRow;
    std::string extraRows;  // appended after the last row
};

// Gb(i) and H_sun of an hour of the series.
inline double seriesGb(int hour) { return 300.0 * dayShape(hour); }
inline double seriesSunHeight(int hour) { return 45.0 * dayShape(hour); }
inline double seriesGd(int hour) { return 100.0 * dayShape(hour) + (hour == 12 ? 0.5 : 0.0); }
// Interpolated: the 3 UTC hour of the 5th of every month.
inline int seriesInt(int day, int hour) { return day == 5 && hour == 3 ? 1 : 0; }

inline std::string seriesAnswer(const SeriesOptions& o = {}) {
    std::string out = "{\"inputs\":{\"location\":{\"latitude\":";
    appendFixed(out, o.latitude, 6);
    out += ",\"longitude\":";
    appendFixed(out, o.longitude, 6);
    out += ",\"elevation\":112.0},\"meteo_data\":{\"radiation_db\":\"" + o.database +
           "\",\"meteo_db\":\"ERA5\",\"year_min\":" + std::to_string(o.headerFirstYear ? o.headerFirstYear : o.firstYear) +
           ",\"year_max\":" + std::to_string(o.headerLastYear ? o.headerLastYear : o.lastYear) +
           ",\"use_horizon\":true,\"horizon_db\":\"DEM-calculated\"},\"mounting_system\":{\"fixed\":{\"slope\":"
           "{\"value\":";
    appendFixed(out, o.slope, 0);
    out += ",\"optimal\":false},\"azimuth\":{\"value\":0,\"optimal\":false},\"type\":\"free-standing\"}}},"
           "\"outputs\":{\"hourly\":[";
    bool first = true;
    std::size_t index = 0;
    std::string row;
    for (int y = o.firstYear; y <= o.lastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= monthDays(y, m); ++d) {
                for (int h = 0; h < 24; ++h, ++index) {
                    row = "{\"time\":\"" + stamp(y, m, d, h, o.minute) + "\",\"Gb(i)\":";
                    appendFixed(row, seriesGb(h));
                    row += ",\"Gd(i)\":";
                    appendFixed(row, seriesGd(h));
                    row += ",\"Gr(i)\":0.0,\"H_sun\":";
                    appendFixed(row, seriesSunHeight(h));
                    row += ",\"T2m\":";
                    appendFixed(row, 9.0 + 5.0 * dayShape(h));
                    row += ",\"WS10m\":2.5,\"Int\":" + std::to_string(seriesInt(d, h)) + ".0}";
                    if (o.editRow && !o.editRow(index, row)) continue;
                    if (!first) out += ',';
                    first = false;
                    out += row;
                }
            }
        }
    }
    out += o.extraRows;
    out += "]},\"meta\":{}}";
    return out;
}

}  // namespace vantero::test
