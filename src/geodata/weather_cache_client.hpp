#pragma once
// The PVGIS client with its per-company disk cache "weather-cache": a
// typical year per position and one file per historical year, so a site
// can be recalculated offline and a multi-year set put together from years
// fetched earlier. Every operation blocks (network and files); screens run
// them in a background job.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "geodata/weather_series.hpp"
#include "workspace/http_client.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr std::size_t kWeatherAnswerMaxBytes = 12582912;
inline constexpr const char* kWeatherCacheFolderName = "weather-cache";
inline constexpr const char* kPvgisBusy =
    "PVGIS ist ausgelastet. Später erneut versuchen; gespeicherte Daten bleiben verfügbar.";
inline constexpr const char* kWeatherYearRange = "Zwei bis 30 aufeinanderfolgende Jahre auswählen.";

// (years done, years in total)
using WeatherYearsProgress = std::function<void(int done, int total)>;

class WeatherCacheClient {
public:
    // baseUrl is the service's host ("https://re.jrc.ec.europa.eu").
    WeatherCacheClient(std::filesystem::path cacheFolder, std::shared_ptr<HttpClient> http,
                       std::string baseUrl = kPvgisBaseUrl);

    // Downloads the typical year (answer head within 50 s, 30 s between
    // pieces, at most 12,582,912 bytes), reads it and leaves it in the cache.
    Json fetchTypicalYear(double lat, double lon) const;
    // The cached typical year of the position, or nothing without a file.
    std::optional<Json> readCachedTypicalYear(double lat, double lon) const;
    // firstYear to lastYear (2 to 30 years), each from the cache or, unless
    // cacheOnly, one request per year that is then cached. Years cached
    // before a failure stay cached.
    Json fetchWeatherYears(int firstYear, int lastYear, bool cacheOnly, const WeatherYearsProgress& progress,
                           double lat, double lon, const WeatherCheckpoint& checkpoint = {}) const;
    // The cached dataset of one historical year, or nothing without a file.
    std::optional<Json> readCachedWeatherYear(int year, double lat, double lon) const;

    // "pvgis-<lat>-<lon>.json" and "pvgis-sarah3-<lat>-<lon>-<year>.json",
    // coordinates with five decimals.
    std::filesystem::path typicalYearCacheFile(double lat, double lon) const;
    std::filesystem::path weatherYearCacheFile(int year, double lat, double lon) const;

    const std::filesystem::path& cacheFolder() const { return cacheFolder_; }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    std::filesystem::path cacheFolder_;
    std::shared_ptr<HttpClient> http_;
    std::string baseUrl_;

    // The body of a 200 answer as checked UTF-8; other statuses are left to
    // the caller through status.
    std::string download(const std::string& url, const char* tooLarge, long& status) const;
    void writeCacheFile(const std::filesystem::path& file, const Json& dataset) const;
};

inline constexpr const char* kSettingWeatherServiceHost = "weatherServiceHost";

// The client of the active company: <company data folder>/weather-cache,
// talking to the host of the setting "weatherServiceHost" (default
// kPvgisBaseUrl) unless baseUrl names one.
WeatherCacheClient createWeatherCacheClient(WorkspaceController& controller,
                                            std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>(),
                                            std::optional<std::string> baseUrl = std::nullopt);

}  // namespace vantero
