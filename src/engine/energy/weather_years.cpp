#include "engine/energy/weather_years.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "document/site_weather.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/weather_sample.hpp"
#include "engine/parallel/study_loop.hpp"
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

// One energy-only operating year of the main scenario.
EnergyBalanceOptions yearOptions(const Json& project) {
    EnergyBalanceOptions options;
    options.scenarios = mainScenarioOnly(jsonAt(project, "scenarios"));
    options.withPhaseComparison = false;
    options.withNoBatteryReference = false;
    options.energyOnly = true;
    return options;
}

// Where the shading handed to the years lives, by irradiance offset.
class ShadingIndex {
public:
    const Json* const* find(double offsetHours) const {
        for (const auto& [offset, shading] : entries_) {
            if (offset == offsetHours) return &shading;
        }
        return nullptr;
    }
    void add(double offsetHours, const Json* shading) { entries_.emplace_back(offsetHours, shading); }

private:
    std::vector<std::pair<double, const Json*>> entries_;
};

// A year's run: the shading it was handed and what it gave back.
struct YearRun {
    bool ran = false;
    const Json* shadingIn = nullptr;
    bool broughtShading = false;
    Json shadingOut;
    Json row;
    std::exception_ptr error;
};

}  // namespace

Json analyzeWeatherYears(const CalculationEngine& engine, const Json& project, const Json& result,
                         const CancelCheck& checkCancelled) {
    return analyzeWeatherYearsSideBySide(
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

    EnergyBalanceOptions options = yearOptions(project);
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

// The years one after the other hand the shading on: a year whose offset
// has a shading uses it, the first one without computes its own and keeps
// it for the later years of that offset. Side by side that order is
// replayed in rounds: each round runs every year whose shading is known by
// then (a year whose shading is still to come waits for it, unless that
// offset is expected to bring none, as the main calculation brought none),
// and the replay in year order keeps the runs made with the shading the
// order gives them. A run made with another one is repeated.
Json analyzeWeatherYearsSideBySide(const Json& project, const Json& result, const WeatherYearCalculation& calculateYear,
                                   const CancelCheck& checkCancelled) {
    const Json& location = jsonAt(project, "location");
    const Json& weatherYears = jsonAt(location, "weatherYears");
    const Json& years = jsonAt(weatherYears, "years");
    const std::size_t count = years.is_array() ? years.size() : 0;
    ShadingIndex cache;
    if (isPresent(result, "shading") && isPresent(location, "weather")) {
        cache.add(readNumber(jsonAt(jsonAt(location, "weather"), "irradianceOffsetHours")), &jsonAt(result, "shading"));
    }
    const EnergyBalanceOptions options = yearOptions(project);
    std::vector<double> offsets(count);
    for (std::size_t i = 0; i < count; ++i) offsets[i] = offsetOf(years[i]);
    std::vector<double> withoutShading;  // offsets whose first year brought none
    const auto expectsShading = [&](double offset) {
        if (!isPresent(result, "shading")) return false;
        for (double o : withoutShading) {
            if (o == offset) return false;
        }
        return true;
    };

    std::vector<YearRun> runs(count);
    StudyLoop loop(checkCancelled);
    std::size_t settled = 0;  // years 0 … settled − 1 are final, and cache is theirs
    while (settled < count) {
        std::vector<std::size_t> due;
        std::vector<const Json*> handed;
        ShadingIndex known = cache;
        std::vector<double> coming;  // offsets whose shading a year of this round computes
        for (std::size_t i = settled; i < count; ++i) {
            const double offset = offsets[i];
            const Json* shading = nullptr;
            if (const Json* const* entry = known.find(offset)) {
                shading = *entry;
            } else if (std::find(coming.begin(), coming.end(), offset) != coming.end()) {
                continue;
            } else if (expectsShading(offset)) {
                coming.push_back(offset);
            }
            if (runs[i].ran && runs[i].shadingIn == shading) continue;
            due.push_back(i);
            handed.push_back(shading);
        }
        loop.run(due.size(), [&](std::size_t k) {
            YearRun& run = runs[due[k]];
            run = YearRun{};
            run.ran = true;
            run.shadingIn = handed[k];
            try {
                const Json& dataset = years[due[k]];
                EnergyBalanceOptions own = options;
                own.shading = handed[k];
                Json calculation = calculateYear(projectForYear(project, dataset), own);
                run.row = yearRow(dataset, calculation);
                run.broughtShading = isPresent(calculation, "shading");
                if (handed[k] == nullptr && run.broughtShading) run.shadingOut = std::move(calculation["shading"]);
            } catch (...) {
                run.error = std::current_exception();
            }
        });
        for (; settled < count; ++settled) {
            const YearRun& run = runs[settled];
            const double offset = offsets[settled];
            const Json* const* entry = cache.find(offset);
            const Json* shading = entry != nullptr ? *entry : nullptr;
            if (!run.ran || run.shadingIn != shading) break;
            if (run.error) std::rethrow_exception(run.error);
            if (shading == nullptr) {
                if (run.broughtShading) {
                    cache.add(offset, &run.shadingOut);
                } else if (expectsShading(offset)) {
                    withoutShading.push_back(offset);
                }
            }
        }
    }

    Json rows = Json::array();
    for (YearRun& run : runs) rows.push_back(std::move(run.row));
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
