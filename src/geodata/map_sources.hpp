#pragma once
// Where the map background comes from: the two built-in XYZ tile sources
// ("esri" aerial imagery, "osm" street map), no background ("none"), and the
// WMS aerial imagery entries of assets/map_sources.json. Builds the tile
// request addresses; sends nothing.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "geodata/web_mercator.hpp"

namespace vantero {

class ProjectStore;

// Hosts of the built-in tile services; settings may replace them (tests use
// 127.0.0.1).
struct MapTileHosts {
    std::string esri = "https://services.arcgisonline.com";
    std::string osm = "https://tile.openstreetmap.org";
};
inline constexpr const char* kSettingEsriTileHost = "mapTileHostEsri";
inline constexpr const char* kSettingOsmTileHost = "mapTileHostOsm";
// The defaults, with each setting that holds an http(s) address in their place.
MapTileHosts readMapTileHosts(const ProjectStore& store);

enum class TileSourceKind { None, Xyz, Wms };

struct TileSource {
    std::string key;  // "esri", "osm", "none" or a map source entry's key
    TileSourceKind kind = TileSourceKind::None;
    std::string urlTemplate;  // XYZ: host plus path with {z}, {x}, {y}
    std::string wmsUrl;       // WMS: the entry's url, parameters appended
    std::string wmsLayers;    // WMS: names separated by ","
    int maxNativeZoom = 19;
};

// The source of a background key; an unknown key gives none.
TileSource tileSourceFor(std::string_view key, const Json& mapSources, const MapTileHosts& hosts);
// The address of one tile; empty for "none".
std::string tileRequestUrl(const TileSource& source, const TileId& tile);
// A WMS 1.3.0 GetMap request for one 256 px tile, parameters in a fixed order.
std::string wmsTileUrl(std::string_view baseUrl, std::string_view layers, const MercatorBounds& bounds);

// Header sent with every tile request.
inline constexpr const char* kTileUserAgent = "VanteroMapView (de.vantero.planer)";

// Throws a FormatError unless the list is a JSON list of objects whose keys
// are texts that differ from "esri", "osm", "none" and from each other.
void checkMapSourceList(const Json& mapSources);

// The first entry whose bbox [south, west, north, east] covers the point.
const Json* mapSourceCovering(const Json& mapSources, const GeoPoint& point);

}  // namespace vantero
