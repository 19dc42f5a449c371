// Costs of the consumption checks that run on every save and of the meter
// file import.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption/operating_rules.hpp"
#include "document/clock.hpp"

namespace {

using vantero::Json;

// Builds a profile whose three levels agree: each hourly value is the sum of its four quarters,
// and originalKwh is the sum of the hours. Changing one level alone would break that.
Json quarterHourRecord() {
    Json record = Json::object();
    record["source"] = "Zählerportal";
    record["year"] = 2025;
    record["timeBasis"] = "local-normalized";
    record["intervalMinutes"] = 15;
    record["unit"] = "kwh";
    Json hourly = Json::array();
    Json quarters = Json::array();
    double total = 0.0;
    for (std::size_t h = 0; h < vantero::kHoursPerYear; ++h) {
        double sum = 0.0;
        for (int q = 0; q < 4; ++q) {
            // The values repeat every 17 quarters between 0.05 and 0.21. Hour 0 gets 0.05, 0.06,
            // 0.07 and 0.08, together 0.26; hour 4 gets 0.21, 0.05, 0.06 and 0.07, together 0.39.
            const double v = 0.05 + 0.01 * ((h * 4 + q) % 17);
            quarters.push_back(v);
            sum += v;
        }
        hourly.push_back(sum);
        total += sum;
    }
    record["originalKwh"] = total;
    record["hourlyKwh"] = std::move(hourly);
    record["intervalKwh"] = std::move(quarters);
    return record;
}

std::string quarterHourCsv() {
    // 2024 is a leap year: 35,136 quarter hours.
    std::string text = "Zeitstempel;kWh\r\n";
    // A line has 24 characters including CR and LF, so 26 for each leaves room for the header and
    // the text never has to be reallocated.
    text.reserve(35136 * 26);
    const std::int64_t start = vantero::daysFromCivil(2024, 1, 1) * 1440;
    char line[64];
    for (int k = 0; k < 35136; ++k) {
        // Counts minutes from the first day on. The quotient by 1440 is the day number and the
        // remainder the minute of that day: k = 95 is 23:45, k = 96 is 00:00 of the next day.
        const std::int64_t minute = start + 15LL * k;
        int year = 0;
        unsigned month = 0, day = 0;
        vantero::civilFromDays(minute / 1440, year, month, day);
        const int m = static_cast<int>(minute % 1440);
        // Writes a decimal comma and three digits after it. For k = 4 the value is 1,148: 4 % 3 =
        // 1 and 4 × 37 = 148.
        std::snprintf(line, sizeof line, "%04d-%02u-%02uT%02d:%02d;%d,%03d\r\n", year, month, day, m / 60, m % 60,
                      k % 3, (k * 37) % 1000);
        text += line;
    }
    return text;
}

void BM_ValidateMeasuredProfile(benchmark::State& state) {
    const Json record = quarterHourRecord();
    for (auto _ : state) {
        vantero::validateMeasuredLoadProfile(record);
        // The check hands back nothing that is used here. This barrier makes the compiler treat
        // memory as read and written, so work is not carried over between passes.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValidateMeasuredProfile)->Unit(benchmark::kMillisecond);

void BM_ValidateGgvUnitWithProfile(benchmark::State& state) {
    Json section = vantero::defaultGgvSection(Json::object());
    section["annualBuildingKwh"] = 0;
    section["inputMode"] = "units";
    Json unit = Json::object({{"id", "a"}, {"name", "Wohnung 1"}, {"annualKwh", 2500}, {"participating", true},
                              {"weight", 1}, {"retailPriceCt", 38.0}});
    // The unit carries a full quarter-hour record, so the section check has a whole year of values
    // to deal with and not just a few fields.
    unit["measured"] = quarterHourRecord();
    section["units"].push_back(std::move(unit));
    for (auto _ : state) {
        vantero::validateGgvSection(section, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValidateGgvUnitWithProfile)->Unit(benchmark::kMillisecond);

void BM_ValidateQuarterHourTariff(benchmark::State& state) {
    Json project = Json::object({{"schemaVersion", 29}});
    Json rules = vantero::defaultOperatingRules();
    // Prices climb from 20 to 49 ct and start again after 30 quarters, so q = 31 gives 21. They
    // are appended to the list in the default rules.
    for (std::size_t q = 0; q < vantero::kQuartersPerYear; ++q) rules["pricesCt"].push_back(20.0 + q % 30);
    project["consumption"] = Json::object({{"management", std::move(rules)}});
    for (auto _ : state) {
        vantero::validateOperatingRules(project, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValidateQuarterHourTariff)->Unit(benchmark::kMillisecond);

void BM_ParseQuarterHourCsv(benchmark::State& state) {
    // The text is made once, before the loop; only reading it is timed.
    const std::string text = quarterHourCsv();
    for (auto _ : state) {
        Json record = vantero::parseLoadProfileCsv(text);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_ParseQuarterHourCsv)->Unit(benchmark::kMillisecond);

}  // namespace
