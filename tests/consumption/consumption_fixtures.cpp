/*
 * Builds the inputs of the consumption tests in memory: a measured year, the lines of a meter file
 * and a small project. yearLines steps through a year in minutes since 1970 and has stampOf write
 * each stamp; joinCsv then turns the lines into one text. Each call returns a fresh value, so a
 * test may change it freely.
 */
#include "consumption_fixtures.hpp"

#include <cstdio>

#include "document/clock.hpp"

namespace vantero::testing_fixtures {

Json measuredRecord(bool withQuarters) {
    Json record = Json::object();
    record["source"] = "Zählerportal";
    record["year"] = 2025;
    record["timeBasis"] = "local-normalized";
    record["intervalMinutes"] = withQuarters ? 15 : 60;
    record["unit"] = "kwh";
    // The total must match the series: 8760 hours of 1.0 and 35040 quarters of 0.25 both add up to
    // 8760, the hours of a year without a leap day.
    record["originalKwh"] = 8760.0;
    Json hourly = Json::array();
    for (int h = 0; h < 8760; ++h) hourly.push_back(1.0);
    record["hourlyKwh"] = std::move(hourly);
    if (withQuarters) {
        Json quarters = Json::array();
        for (int q = 0; q < 35040; ++q) quarters.push_back(0.25);
        record["intervalKwh"] = std::move(quarters);
    }
    return record;
}

// Splits the count into whole days and a rest: 1501 is day 1 and minute 61, so "1970-01-02T01:01".
std::string stampOf(std::int64_t minutes) {
    int year = 0;
    unsigned month = 0, day = 0;
    const std::int64_t days = minutes / 1440;
    civilFromDays(days, year, month, day);
    const int minuteOfDay = static_cast<int>(minutes - days * 1440);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d", year, month, day, minuteOfDay / 60,
                  minuteOfDay % 60);
    return buffer;
}

std::vector<CsvLine> yearLines(int year, int intervalMinutes,
                               const std::function<std::string(std::size_t, int)>& valueText) {
    std::vector<CsvLine> lines;
    const std::int64_t start = daysFromCivil(year, 1, 1) * 1440;
    const std::int64_t end = daysFromCivil(year + 1, 1, 1) * 1440;
    std::size_t index = 0;
    // The end is excluded, so 2025 in steps of 15 gives 35040 lines and a leap year 96 more. Each
    // day has 1440 minutes, without clock changes. The double remainder keeps the minute of the
    // day in 0 to 1439 before 1970 too: -60 becomes 1380.
    for (std::int64_t m = start; m < end; m += intervalMinutes, ++index) {
        lines.push_back({stampOf(m), valueText(index, static_cast<int>(((m % 1440) + 1440) % 1440))});
    }
    return lines;
}

std::string joinCsv(const std::string& header, const std::vector<CsvLine>& lines, char separator,
                    const std::string& lineEnd) {
    std::string out = header + lineEnd;
    out.reserve(lines.size() * 24);
    for (const CsvLine& line : lines) {
        out += line.stamp;
        out += separator;
        out += line.value;
        out += lineEnd;
    }
    return out;
}

// The flat heat pump and vehicle are off and the profile is not "measured", because strict
// timeline checks refuse those next to a timeline.
Json baseProject() {
    return parseJson(R"({
      "kind": "solkit.project", "schemaVersion": 29,
      "consumption": {"annualKwh": 4000, "profile": "h0",
                      "heatPump": {"enabled": false}, "ev": {"enabled": false}},
      "battery": {"enabled": true, "usableKwh": 10, "coupling": "ac"},
      "economics": {"electricityPrice": 35.5, "fullFeedIn": false},
      "location": {"city": "Köln"}
    })");
}

}  // namespace vantero::testing_fixtures
