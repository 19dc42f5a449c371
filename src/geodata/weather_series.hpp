#pragma once
// The reader of the PVGIS hourly-series answer: one "vantero.site-weather"
// dataset of version 2 per historical year, each on the 365-day calendar
// with 29 February taken out. Answers of up to 100 MiB are read through a
// SAX pass that keeps the hourly rows as flat records, never as JSON
// objects, so memory stays a small multiple of the text.
#include <functional>
#include <string_view>

#include "document/json.hpp"
#include "geodata/weather_requests.hpp"

namespace vantero {

inline constexpr std::size_t kWeatherSeriesMaxBytes = 104857600;

// Called at loop boundaries of a long read; throws to stop it (a
// background job's cancellation).
using WeatherCheckpoint = std::function<void()>;

// The multi-year set of the answer; lat and lon are the position asked
// for. Throws the first broken rule's FormatError; nothing partial.
Json parseWeatherSeriesResponse(std::string_view text, double lat, double lon, bool downloaded = false,
                                const WeatherCheckpoint& checkpoint = {}, std::string_view base = kPvgisBaseUrl);

// A multi-year file of the user: a stored "vantero.weather-years" object
// is taken as it is, anything else is read as a service answer (imported,
// not downloaded).
Json readWeatherYearsFile(std::string_view text, double lat, double lon, const WeatherCheckpoint& checkpoint = {});

}  // namespace vantero
