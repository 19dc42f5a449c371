#pragma once
// The geocoder of the address search: its request address, its answer (a
// GeoJSON feature collection) read down to the hits inside Germany, and the
// address record a hit becomes.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kDefaultGeocoderHost = "https://photon.komoot.io";
inline constexpr const char* kSettingGeocoderHost = "geocoderHost";
// A search answer is a few kilobytes; this only stops a misbehaving host.
inline constexpr std::size_t kGeocoderAnswerMaxBytes = 2 * 1024 * 1024;

inline constexpr const char* kAddressSearchFailed =
    "Adresssuche fehlgeschlagen. Koordinaten können im Projekt eingetragen werden.";

// host + "/api/?q=<text>&limit=6&lang=de&lat=51.2&lon=9.5"; the ranking
// leans towards the middle of Germany.
std::string geocoderSearchUrl(const std::string& host, std::string_view text);

// 47 ≤ latitude ≤ 55.2 and 5.5 ≤ longitude ≤ 15.5 of `geometry` →
// `coordinates` ([lon, lat]); anything but a number reads 0.
bool isGeocoderHitInGermany(const Json& feature);

// The hits of an answer's text inside Germany, in the answer's order.
// Throws FormatError(kAddressSearchFailed) when it is no feature collection.
Json readGeocoderHits(std::string_view text);

// {lat, lng, street, postcode, city, state} of a hit: the street is
// `street` and `housenumber` joined by a blank, the city the first of
// `city`, `town`, `village` and `name`; missing texts give "".
Json addressFromGeocoderHit(const Json& feature);

}  // namespace vantero
