#pragma once
// One year (2025) of hourly readings of 0,5 kWh as a load-profile CSV: the
// smallest measured total profile the consumption rules accept.
#include <cstdio>
#include <string>

namespace vantero::test {

inline std::string hourlyLoadProfileCsv() {
    std::string text = "Zeitstempel;kWh\n";
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    char line[64];
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= days[month - 1]; ++day) {
            for (int hour = 0; hour < 24; ++hour) {
                std::snprintf(line, sizeof line, "2025-%02d-%02dT%02d:00;0,5\n", month, day, hour);
                text += line;
            }
        }
    }
    return text;
}

}  // namespace vantero::test
