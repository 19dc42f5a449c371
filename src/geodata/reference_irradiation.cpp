/*
 * Finds twelve monthly irradiation values for a site and can store them in a project. The lookup
 * tries three sources in turn: interpolation between the surrounding grid points, then the closest
 * grid point within 60 km, then the closest listed city at whatever distance. The stage that
 * succeeds builds the record through resultRecord, so the source text tells which one it was.
 * referenceMonthlyIrradiation puts the coordinate check in front of the lookup, and
 * setProjectLocation goes through it before it touches the project.
 */
#include "geodata/reference_irradiation.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "document/german_number.hpp"
#include "geodata/site_coordinates.hpp"

namespace vantero {

namespace {

// Names the data set the asset is built from (see DATENQUELLEN.txt).
constexpr std::string_view kGridSource = "CM SAF SARAH, 0,2°-Raster interpoliert";
constexpr std::string_view kNearestPointSource = "CM SAF SARAH, nächster Rasterpunkt (";
constexpr std::string_view kCitySource = "CM SAF SARAH (";

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kKmPerDegree = 111.0;
constexpr double kMinWeight = 0.05;
constexpr double kMaxNearestPointKm = 60.0;

void appendOneDecimal(std::string& out, double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, roundHalfAwayFromZero(value, 1),
                                   std::chars_format::fixed, 1);
    out.append(buf, res.ptr);
}

// Builds the key under which a grid point is looked up, such as 51.2,7.4 or 51.0,7.0. The fixed
// single decimal must match the text in the data exactly; rounding also removes small binary
// errors left by multiplying and adding the step.
std::string cornerKey(double lat, double lon) {
    std::string key;
    appendOneDecimal(key, lat);
    key += ',';
    appendOneDecimal(key, lon);
    return key;
}

// from_chars ignores the locale, so the point stays the decimal sign on a German system. The whole
// text must be consumed: 7.4x or an empty part is refused.
bool parseDouble(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, out);
    return res.ec == std::errc() && res.ptr == end;
}

// A grid or city value list usable for the lookup: twelve numbers.
bool isMonthList(const Json& value) {
    if (!value.is_array() || value.size() != 12) return false;
    for (const Json& v : value)
        if (!v.is_number()) return false;
    return true;
}

double distanceKm(double latA, double lonA, double lat, double lon) {
    const double dy = (latA - lat) * kKmPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude; at 60° it counts 55.5 km
    // instead of 111.
    const double dx = (lonA - lon) * kKmPerDegree * std::cos(lat * kDegToRad);
    return std::sqrt(dy * dy + dx * dx);
}

std::string wholeKm(double d) {
    return std::to_string(static_cast<long long>(roundHalfAwayFromZero(d, 0)));
}

Json resultRecord(Json ghi, std::string source, bool nrw) {
    Json r = Json::object();
    r["ghiMonthly"] = std::move(ghi);
    r["source"] = std::move(source);
    r["nrw"] = nrw;
    return r;
}

// Bilinear interpolation over the four grid corners, renormalised by the
// corners present. False when their weights add up to 0.05 or less.
bool interpolate(const Json& points, double step, double lat, double lon, Json& ghi) {
    if (!points.is_object() || !std::isfinite(step) || step <= 0.0) return false;
    // With step 0.2, latitude 51.25 gives lat0 51.2 and fy 0.25, and longitude 7.5 gives lon0 7.4
    // and fx 0.5. The corner weights are then 0.375, 0.375, 0.125 and 0.125, which add up to 1.
    const double lat0 = std::floor(lat / step) * step;
    const double lon0 = std::floor(lon / step) * step;
    const double fy = (lat - lat0) / step;
    const double fx = (lon - lon0) / step;
    const std::array<std::array<double, 3>, 4> corners{{
        {lat0, lon0, (1 - fy) * (1 - fx)},
        {lat0, lon0 + step, (1 - fy) * fx},
        {lat0 + step, lon0, fy * (1 - fx)},
        {lat0 + step, lon0 + step, fy * fx},
    }};
    std::array<double, 12> sum{};
    double total = 0.0;
    for (const auto& c : corners) {
        const Json& values = jsonAt(points, cornerKey(c[0], c[1]));
        // An absent or malformed corner adds neither value nor weight, so the division by total
        // below still yields a proper mean of the others.
        if (!isMonthList(values)) continue;
        for (std::size_t m = 0; m < 12; ++m) sum[m] += c[2] * readNumber(values[m]);
        total += c[2];
    }
    // The negated comparison also refuses a total that is not a number.
    if (!(total > kMinWeight)) return false;
    ghi = Json::array();
    for (double s : sum) ghi.push_back(roundHalfAwayFromZero(s / total, 1));
    return true;
}

}  // namespace

bool isInNrwBox(double lat, double lon) {
    return lat > 50.32 && lat < 52.54 && lon > 5.86 && lon < 9.47;
}

Json lookupReferenceIrradiation(const Json& referenceData, double lat, double lon) {
    const bool nrw = isInNrwBox(lat, lon);
    const Json& grid = jsonAt(referenceData, "grid");
    const Json& points = jsonAt(grid, "points");

    Json ghi;
    if (interpolate(points, readNumber(jsonAt(grid, "step")), lat, lon, ghi))
        return resultRecord(std::move(ghi), std::string(kGridSource), nrw);

    if (points.is_object()) {
        const Json* nearest = nullptr;
        double best = 1e9;
        for (const auto& [key, values] : points.items()) {
            if (!isMonthList(values)) continue;
            const std::string_view k = key;
            const auto comma = k.find(',');
            double latK = 0.0, lonK = 0.0;
            if (comma == std::string_view::npos || !parseDouble(k.substr(0, comma), latK) ||
                !parseDouble(k.substr(comma + 1), lonK))
                continue;
            const double d = distanceKm(latK, lonK, lat, lon);
            if (d < best) {
                best = d;
                nearest = &values;
            }
        }
        // A point exactly 60 km away no longer counts; the lookup then goes on to the cities.
        if (nearest != nullptr && best < kMaxNearestPointKm) {
            std::string source(kNearestPointSource);
            source += wholeKm(best) + " km)";
            return resultRecord(*nearest, std::move(source), nrw);
        }
    }

    const Json& cities = jsonAt(referenceData, "cities");
    const Json* city = nullptr;
    double best = 1e9;
    if (cities.is_array()) {
        for (const Json& c : cities) {
            if (!c.is_object() || !jsonAt(c, "name").is_string() || !isMonthList(jsonAt(c, "ghi")))
                continue;
            const double d = distanceKm(readNumber(jsonAt(c, "lat")), readNumber(jsonAt(c, "lon")), lat, lon);
            // The null check accepts the first usable city whatever its distance, so the condition
            // after the loop fails only when no entry has a name and twelve numbers.
            if (city == nullptr || d < best) {
                best = d;
                city = &c;
            }
        }
    }
    requireCondition(city != nullptr, "Für diesen Standort liegen keine Einstrahlungswerte vor.");
    std::string source(kCitySource);
    source += jsonAt(*city, "name").get<std::string>() + ", " + wholeKm(best) + " km entfernt)";
    return resultRecord(jsonAt(*city, "ghi"), std::move(source), nrw);
}

Json referenceMonthlyIrradiation(const Json& referenceData, double lat, double lon) {
    validateSiteCoordinates(lat, lon);
    return lookupReferenceIrradiation(referenceData, lat, lon);
}

Json referenceMonthlyIrradiation(const CalculationEngine& engine, double lat, double lon) {
    return referenceMonthlyIrradiation(engine.referenceData(), lat, lon);
}

void setProjectLocation(Json& project, const Json& referenceData, const std::string& city,
                        double lat, double lon) {
    requireCondition(project.is_object(), "Projektdatei ungültig.");
    // Checks the position first: a refused one loses no stored weather.
    Json update = referenceMonthlyIrradiation(referenceData, lat, lon);
    Json& location = project["location"];
    // The subscript creates a null entry when location is absent; this turns that, or any other
    // non-object, into an empty object before keys are erased and merged.
    if (!location.is_object()) location = Json::object();
    // Stored weather belongs to the previous site and must not be combined with the new
    // coordinates.
    location.erase("weather");
    location.erase("weatherYears");

    update["lat"] = lat;
    update["lon"] = lon;
    update["city"] = city;
    update["mode"] = "custom";
    assignEntries(location, std::move(update));
    project["roof"] = nullptr;
}

}  // namespace vantero
