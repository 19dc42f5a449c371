/*
 * Fetches hourly weather from PVGIS and keeps it as JSON files, one per position for the typical
 * year and one per position and calendar year for the historical series. Downloads are parsed and
 * checked before they are written, and files are checked again when read. fetchTypicalYear always
 * asks the service, while fetchWeatherYears takes each year from its file first and downloads only
 * the gaps. Failed checks throw, whereas a file that does not exist gives an empty optional.
 */
#include "geodata/weather_cache_client.hpp"

#include "document/site_weather.hpp"
#include "document/utf8_text.hpp"
#include "geodata/site_coordinates.hpp"
#include "geodata/weather_requests.hpp"
#include "workspace/files.hpp"
#include "workspace/service_host_setting.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

// A cache file within the size limit, read and checked as a stored dataset.
std::optional<Json> readCachedDataset(const fs::path& file, const char* tooLarge) {
    std::error_code error;
    // Only a file that cannot be found counts as a miss. One that exists but is too large,
    // malformed or invalid throws, so damage is reported instead of being taken for a gap.
    if (!fs::exists(file, error)) return std::nullopt;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    requireCondition(fs::file_size(file) <= kWeatherAnswerMaxBytes, tooLarge);
    const std::string text = readTextFile(file);
    requireCondition(isValidUtf8(text), "Lokaler Wetterbestand ist kein gültiger UTF-8-Text.");
    Json dataset = parseJson(text);
    checkImportedJson(dataset);
    validateWeatherDataset(dataset);
    return dataset;
}

}  // namespace

WeatherCacheClient::WeatherCacheClient(fs::path cacheFolder, std::shared_ptr<HttpClient> http, std::string baseUrl)
    : cacheFolder_(std::move(cacheFolder)), http_(std::move(http)), baseUrl_(std::move(baseUrl)) {}

fs::path WeatherCacheClient::typicalYearCacheFile(double lat, double lon) const {
    return cacheFolder_ / ("pvgis-" + weatherCoordinateText(lat) + "-" + weatherCoordinateText(lon) + ".json");
}

// The longer prefix and the year at the end keep these files apart from the typical year of the
// same position; for 2014 the name ends in "-2014.json".
fs::path WeatherCacheClient::weatherYearCacheFile(int year, double lat, double lon) const {
    return cacheFolder_ / ("pvgis-sarah3-" + weatherCoordinateText(lat) + "-" + weatherCoordinateText(lon) + "-" +
                           std::to_string(year) + ".json");
}

// Hands the HTTP status back through the reference and returns the body only for 200. For any
// other status the text is empty, so callers must test status before they parse.
std::string WeatherCacheClient::download(const std::string& url, const char* tooLarge, long& status) const {
    HttpRequest request;
    request.url = url;
    request.answerTimeout = std::chrono::seconds(50);
    request.readTimeout = std::chrono::seconds(30);
    request.maxBodyBytes = kWeatherAnswerMaxBytes;
    // With redirects off, a 3xx answer is treated like any other status that is not 200.
    request.followRedirects = false;
    HttpResponse response;
    try {
        response = http_->send(request);
    } catch (const HttpError& error) {
        // Only the size error is turned into the caller's own message; other transport errors pass
        // through unchanged.
        if (error.kind() == HttpError::Kind::TooLarge) throw FormatError(tooLarge);
        throw;
    }
    status = response.status;
    if (status != 200) return std::string();
    requireCondition(isValidUtf8(response.body), "PVGIS-Antwort ist kein gültiger UTF-8-Text.");
    // The body is a member of a local object, so a plain return would copy it.
    return std::move(response.body);
}

void WeatherCacheClient::writeCacheFile(const fs::path& file, const Json& dataset) const {
    fs::create_directories(cacheFolder_);
    // Under a temporary name, then renamed: a reader sees the old file or
    // the whole new one, and a failed write leaves no temporary file.
    writeFileReplacing(file, writeJson(dataset));
}

Json WeatherCacheClient::fetchTypicalYear(double lat, double lon) const {
    validateSiteCoordinates(lat, lon);
    long status = 0;
    const std::string text = download(typicalYearRequestUrl(lat, lon, baseUrl_), "PVGIS-Antwort zu groß.", status);
    // Both codes get their own message and must be tested before the general check for 200, which
    // would otherwise catch them.
    if (status == 429 || status == 529) throw FormatError(kPvgisBusy);
    requireCondition(status == 200, "PVGIS antwortet mit HTTP " + std::to_string(status) +
                                        ". Gespeicherte Daten bleiben erhalten.");
    Json dataset = parseTypicalYearResponse(text, lat, lon, true, baseUrl_);
    // Reached only after the answer was parsed, so a failed download or a bad answer leaves the
    // earlier file in place.
    writeCacheFile(typicalYearCacheFile(lat, lon), dataset);
    return dataset;
}

std::optional<Json> WeatherCacheClient::readCachedTypicalYear(double lat, double lon) const {
    std::optional<Json> dataset = readCachedDataset(typicalYearCacheFile(lat, lon), "Lokaler Wetterbestand zu groß.");
    if (dataset) {
        // The file name alone does not settle the match; the position stored inside the dataset
        // has to agree with the request too.
        requireCondition(weatherMatchesLocation(*dataset, Json(lat), Json(lon)),
                         "Lokale Wetterdaten gehören zu einem anderen Standort.");
    }
    return dataset;
}

std::optional<Json> WeatherCacheClient::readCachedWeatherYear(int year, double lat, double lon) const {
    std::optional<Json> dataset =
        readCachedDataset(weatherYearCacheFile(year, lat, lon), "Lokales Wetterjahr zu groß.");
    if (dataset) {
        // A file found under the right name must also hold version 2, the requested year and
        // position, and the expected radiation database. Otherwise a renamed or exchanged file
        // would slip a wrong year into the series.
        requireCondition(numberIs(jsonAt(*dataset, "version"), 2) && numberIs(jsonAt(*dataset, "year"), year) &&
                             weatherMatchesLocation(*dataset, Json(lat), Json(lon)) &&
                             textIs(jsonAt(*dataset, "radiationDatabase"), kSarah3Database),
                         "Lokales Wetterjahr passt nicht zur Anfrage.");
    }
    return dataset;
}

// Works through the years in order and writes each downloaded one to its file before the next
// begins. A run that stops halfway therefore keeps its finished years, and a repeated call
// downloads only the rest. With cacheOnly the first missing year ends the call and nothing is
// downloaded.
Json WeatherCacheClient::fetchWeatherYears(int firstYear, int lastYear, bool cacheOnly,
                                           const WeatherYearsProgress& progress, double lat, double lon,
                                           const WeatherCheckpoint& checkpoint) const {
    validateSiteCoordinates(lat, lon);
    // At least two and at most thirty years: 1990 to 2019 passes with a difference of 29, while
    // 1990 to 2020 and a single year are refused.
    requireCondition(firstYear >= 1980 && lastYear <= 2100 && firstYear < lastYear && lastYear - firstYear < 30,
                     kWeatherYearRange);
    Json years = Json::array();
    const int total = lastYear - firstYear + 1;
    for (int y = firstYear; y <= lastYear; ++y) {
        // Runs before each year, so an exception from the checkpoint ends the loop between two
        // years and leaves the files written so far intact.
        if (checkpoint) checkpoint();
        std::optional<Json> dataset = readCachedWeatherYear(y, lat, lon);
        if (!dataset && cacheOnly) throw FormatError("Wetterjahr " + std::to_string(y) + " fehlt im lokalen Bestand.");
        if (!dataset) {
            long status = 0;
            const std::string text =
                download(weatherSeriesRequestUrl(y, y, lat, lon, baseUrl_), "Wetterjahr zu groß.", status);
            requireCondition(status == 200, "PVGIS-Jahr " + std::to_string(y) + ": HTTP " + std::to_string(status) +
                                                ". Zeitraum und Verfügbarkeit prüfen. Bereits geladene Jahre bleiben "
                                                "lokal erhalten.");
            Json set = parseWeatherSeriesResponse(text, lat, lon, true, checkpoint, baseUrl_);
            validateWeatherYears(set, Json(lat), Json(lon), 1);
            const Json& got = set["years"];
            // Exactly the requested year must come back, as the dataset is about to be stored
            // under a name containing that year.
            requireCondition(got.size() == 1 && numberIs(jsonAt(got[0], "year"), y), "PVGIS lieferte ein anderes Jahr.");
            requireCondition(textIs(jsonAt(got[0], "radiationDatabase"), kSarah3Database),
                             "Unerwartete Strahlungsdatenbank.");
            writeCacheFile(weatherYearCacheFile(y, lat, lon), got[0]);
            // got refers to this same element, so the move has to wait until the file is written.
            dataset = std::move(set["years"][0]);
        }
        years.push_back(std::move(*dataset));
        // Years from the cache count as well: for 2014 to 2023, finishing 2016 reports 3 of 10.
        if (progress) progress(y - firstYear + 1, total);
    }
    Json record = weatherYearsRecord(std::move(years));
    // The years passed their checks one by one; this one covers the joined record. If it throws,
    // the year files remain.
    validateWeatherYears(record, Json(lat), Json(lon));
    return record;
}

WeatherCacheClient createWeatherCacheClient(WorkspaceController& controller, std::shared_ptr<HttpClient> http,
                                            std::optional<std::string> baseUrl) {
    // Must precede the use of the company's id below, which names the folder; each company thus
    // has its own weather cache.
    if (!controller.company()) throw std::logic_error("no active company");
    // A base URL passed by the caller wins, and the stored setting is read only without one.
    std::string host = baseUrl ? std::move(*baseUrl)
                               : readServiceHost(controller.store(), kSettingWeatherServiceHost, kPvgisBaseUrl);
    return WeatherCacheClient(companyDataFolder(controller.supportFolder(), controller.company()->id) /
                                  kWeatherCacheFolderName,
                              std::move(http), std::move(host));
}

}  // namespace vantero
