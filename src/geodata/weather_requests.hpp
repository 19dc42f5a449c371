#pragma once
// The two requests of the PVGIS weather service (typical year and hourly
// series) and the reader of its typical-year answer. The readers are pure:
// answer text and the position asked for in, a stored record out.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The service's built-in host; the client may be given another one.
inline constexpr const char* kPvgisBaseUrl = "https://re.jrc.ec.europa.eu";
inline constexpr std::size_t kTypicalYearMaxBytes = 12582912;
inline constexpr const char* kTypicalYearProvider = "EU JRC · PVGIS 5.3 TMY";
inline constexpr const char* kWeatherSeriesProvider = "EU JRC · PVGIS 5.3 Stundenreihe";
inline constexpr const char* kSarah3Database = "PVGIS-SARAH3";
inline constexpr const char* kWeatherNormalization =
    "UTC-Stunden in Kalenderreihenfolge; 29. Februar entfernt, keine Skalierung der übrigen Tage. Alle Jahre auf "
    "demselben 365-Tage-Betriebskalender. Minutenversatz der Einstrahlung bleibt erhalten. DNI = horizontale "
    "Direktstrahlung / sin(PVGIS-Sonnenhöhe).";

// Degrees in fixed-point notation with five decimals and a point, whatever
// the C locale says ("50.12346").
std::string weatherCoordinateText(double degrees);

// <base>/api/v5_3/tmy?lat=…&lon=…&usehorizon=1&outputformat=json
std::string typicalYearRequestUrl(double lat, double lon, std::string_view base = kPvgisBaseUrl);
// <base>/api/v5_3/seriescalc with the parameters in the service's order;
// radiationDatabase stands in for the default SARAH3 in source URLs.
std::string weatherSeriesRequestUrl(int firstYear, int lastYear, double lat, double lon,
                                    std::string_view base = kPvgisBaseUrl,
                                    std::string_view radiationDatabase = kSarah3Database);

// The "vantero.site-weather" dataset of version 1 (8,760 UTC hours on a
// 365-day calendar, twelve source months) from a typical-year answer; lat
// and lon are the position asked for. Throws the first broken rule's
// FormatError.
Json parseTypicalYearResponse(std::string_view text, double lat, double lon, bool downloaded = true,
                              std::string_view base = kPvgisBaseUrl);
// The same over an answer already read (and checked as imported JSON);
// rawText is the whole answer, for its checksum.
Json typicalYearFromAnswer(const Json& answer, std::string_view rawText, double lat, double lon, bool downloaded,
                           std::string_view base = kPvgisBaseUrl);

// A typical-year file of the user: a stored "vantero.site-weather" object
// is taken as it is, anything else is read as a service answer.
Json readTypicalYearFile(std::string_view text, double lat, double lon);

// The source objects of an answer's inputs: location and meteo_data must
// be objects ("PVGIS-Quellenangaben fehlen."), the answer's position must
// pass the site check and lie within 0.00002° of the one asked for, else
// otherSite.
struct PvgisAnswerSources {
    const Json& location;
    const Json& meteo;
};
PvgisAnswerSources checkAnswerSources(const Json& inputs, double lat, double lon, const char* otherSite);

// {kind "vantero.weather-years", version 1, years}.
Json weatherYearsRecord(Json years);

}  // namespace vantero
