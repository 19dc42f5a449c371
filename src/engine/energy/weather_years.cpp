#include "engine/energy/weather_years.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "document/site_weather.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/weather_sample.hpp"
#include "workspace/workspace_actions.hpp"  // describeWeatherSource

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value == Json(true); }

// Shading results by irradiance offset in hours; the set holds one offset,
// so a short list beats a map.
class ShadingCache {
public:
    const Json* find(double offsetHours) const {
        for (const auto& [offset, shading] : entries_) {
            if (offset == offsetHours) return &shading;
        }
        return nullptr;
    }
    void store(double offsetHours, const Json& shading) {
        for (auto& [offset, held] : entries_) {
            if (offset == offsetHours) {
                held = shading;
                return;
            }
        }
        entries_.emplace_back(offsetHours, shading);
    }

private:
    std::vector<std::pair<double, Json>> entries_;
};

double offsetOf(const Json& dataset) {
    const Json& offset = jsonAt(dataset, "irradianceOffsetHours");
    return offset.is_number() ? offset.get<double>() : 0.0;
}

Json monthlyGhiJson(const Json& dataset) {
    Json list = Json::array();
    for (double month : monthlyGhiFromWeather(dataset)) list.push_back(month);
    return list;
}

// The project once more, with the year's dataset as its weather. Built
// entry by entry so the main weather and the other years are never copied.
Json projectForYear(const Json& project, const Json& dataset) {
    const Json& location = jsonAt(project, "location");
    Json yearLocation = Json::object();
    JsonEntries& entries = objectEntries(yearLocation);
    bool hasWeather = false;
    bool hasGhi = false;
    bool hasSource = false;
    for (const auto& [key, value] : objectEntries(location)) {
        if (key == "weatherYears") continue;
        if (key == "weather") {
            entries.emplace_back(key, dataset);
            hasWeather = true;
        } else if (key == "ghiMonthly") {
            entries.emplace_back(key, monthlyGhiJson(dataset));
            hasGhi = true;
        } else if (key == "source") {
            entries.emplace_back(key, describeWeatherSource(dataset));
            hasSource = true;
        } else {
            entries.emplace_back(key, value);
        }
    }
    if (!hasWeather) entries.emplace_back("weather", dataset);
    if (!hasGhi) entries.emplace_back("ghiMonthly", monthlyGhiJson(dataset));
    if (!hasSource) entries.emplace_back("source", describeWeatherSource(dataset));

    Json yearProject = Json::object();
    JsonEntries& fields = objectEntries(yearProject);
    fields.reserve(objectEntries(project).size());
    for (const auto& [key, value] : objectEntries(project)) {
        if (key == "location") {
            fields.emplace_back(key, std::move(yearLocation));
        } else {
            fields.emplace_back(key, value);
        }
    }
    return yearProject;
}

Json yearRow(const Json& dataset, const Json& calculation) {
    const Json& year1 = jsonAt(calculation, "year1");
    const Json& totals = jsonAt(year1, "totals");
    const Json& audit = jsonAt(calculation, "yieldAudit");
    double ghi = 0.0;
    for (double month : monthlyGhiFromWeather(dataset)) ghi += month;

    Json row = Json::object();
    row["year"] = jsonAt(dataset, "year");
    row["pvKwh"] = jsonAt(totals, "pv");
    row["usefulKwh"] = jsonAt(audit, "usefulKwh");
    row["feedKwh"] = jsonAt(totals, "feed");
    row["curtailKwh"] = jsonAt(totals, "curtail");
    row["clippingKwh"] = jsonAt(totals, "acClipping");
    row["storageLossKwh"] = jsonAt(totals, "batteryLoss");
    row["ghiKwhM2"] = ghi;
    for (const char* key : {"sourceUrl", "fingerprint", "rawSha256", "fetchedAt", "removedLeapDayGhiKwhM2",
                            "interpolatedHours"}) {
        row[key] = jsonAt(dataset, key);
    }
    row["monthlyPvKwh"] = jsonAt(jsonAt(year1, "monthly"), "pv");
    // A failing balance or audit already stops the year's calculation; the
    // flag stays for rows read back from stored results.
    row["balancePassed"] = isTrue(jsonAt(jsonAt(totals, "balance"), "passed")) && isTrue(jsonAt(audit, "passed"));
    return row;
}

}  // namespace

Json analyzeWeatherYears(const CalculationEngine& engine, const Json& project, const Json& result,
                         const CancelCheck& checkCancelled) {
    return analyzeWeatherYears(
        project, result,
        [&engine](const Json& yearProject, const EnergyBalanceOptions& options) {
            return calculateEnergyBalance(engine, yearProject, options);
        },
        checkCancelled);
}

Json analyzeWeatherYears(const Json& project, const Json& result, const WeatherYearCalculation& calculateYear,
                         const CancelCheck& checkCancelled) {
    const Json& location = jsonAt(project, "location");
    const Json& weatherYears = jsonAt(location, "weatherYears");
    ShadingCache cache;
    if (isPresent(result, "shading") && isPresent(location, "weather")) {
        cache.store(readNumber(jsonAt(jsonAt(location, "weather"), "irradianceOffsetHours")), jsonAt(result, "shading"));
    }

    EnergyBalanceOptions options;
    options.scenarios = mainScenarioOnly(jsonAt(project, "scenarios"));
    options.withPhaseComparison = false;
    options.withNoBatteryReference = false;
    options.energyOnly = true;

    Json rows = Json::array();
    const Json& years = jsonAt(weatherYears, "years");
    if (years.is_array()) {
        for (const Json& dataset : years) {
            checkNotCancelled(checkCancelled);
            const double offset = offsetOf(dataset);
            options.shading = cache.find(offset);
            const Json calculation = calculateYear(projectForYear(project, dataset), options);
            // A reused entry comes back with the same surfaces; only a new one
            // is worth the copy.
            if (options.shading == nullptr && isPresent(calculation, "shading")) {
                cache.store(offset, jsonAt(calculation, "shading"));
            }
            rows.push_back(yearRow(dataset, calculation));
        }
    }
    return summarizeWeatherYears(rows, weatherYears);
}

Json summarizeWeatherYears(const Json& rows, const Json& weatherYears) {
    const Json& years = jsonAt(weatherYears, "years");
    static const Json kNone;
    const bool any = years.is_array() && !years.empty();
    const Json& first = any ? years.front() : kNone;
    const Json& last = any ? years.back() : kNone;
    const std::size_t count = rows.is_array() ? rows.size() : 0;

    Json record = Json::object();
    record["version"] = 1;
    record["rows"] = rows;
    record["count"] = count;
    record["firstYear"] = jsonAt(first, "year");
    record["lastYear"] = jsonAt(last, "year");
    record["datasetFingerprint"] = weatherYearsFingerprint(weatherYears);
    record["radiationDatabase"] = jsonAt(first, "radiationDatabase");
    record["pv"] = describeWeatherSample(rows, "pvKwh");
    record["useful"] = describeWeatherSample(rows, "usefulKwh");
    record["normalization"] = kWeatherNormalization;
    record["limits"] = kWeatherLimits;
    record["quantileMethod"] = kWeatherQuantileMethod;
    record["sampleNotice"] = count >= 10 ? kWeatherSampleLarge : kWeatherSampleSmall;
    return record;
}

std::string weatherYearsFingerprint(const Json& weatherYears) {
    Json fingerprints = Json::array();
    const Json& years = jsonAt(weatherYears, "years");
    if (years.is_array()) {
        for (const Json& dataset : years) fingerprints.push_back(jsonAt(dataset, "fingerprint"));
    }
    return fingerprint(fingerprints);
}

}  // namespace vantero
