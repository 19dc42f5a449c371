/*
 * Resolves a background key to a TileSource and turns that source plus a tile into a request
 * address. The hosts come from the settings first, since they are built into the XYZ templates;
 * WMS sources take their address from the map source list instead. checkMapSourceList throws on a
 * malformed list, while the lookups pass over entries they cannot use. The functions share no
 * state.
 */
#include "geodata/map_sources.hpp"

#include <set>

#include "workspace/project_store.hpp"
#include "workspace/service_host_setting.hpp"
#include "workspace/url_query.hpp"

namespace vantero {

namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would find a match at every step and not
// end.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Anything but a text reads as "".
std::string textAt(const Json& object, std::string_view key) {
    const Json& v = jsonAt(object, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

MapTileHosts readMapTileHosts(const ProjectStore& store) {
    MapTileHosts hosts;
    hosts.esri = readServiceHost(store, kSettingEsriTileHost, hosts.esri);
    hosts.osm = readServiceHost(store, kSettingOsmTileHost, hosts.osm);
    return hosts;
}

TileSource tileSourceFor(std::string_view key, const Json& mapSources, const MapTileHosts& hosts) {
    TileSource source;
    source.key = std::string(key);
    if (key == "esri") {
        source.kind = TileSourceKind::Xyz;
        // Here the row comes before the column, in the street map template after it. Tile z 3, x
        // 4, y 2 ends in /3/2/4 here and in /3/4/2.png there.
        source.urlTemplate = hosts.esri + "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}";
        return source;
    }
    if (key == "osm") {
        source.kind = TileSourceKind::Xyz;
        source.urlTemplate = hosts.osm + "/{z}/{x}/{y}.png";
        return source;
    }
    // The built-in keys are settled before the list is searched, so an entry cannot replace them.
    // "none" and unknown keys return a source of kind None that still carries the key.
    if (key == "none" || !mapSources.is_array()) return source;
    for (const Json& entry : mapSources) {
        if (!textIs(jsonAt(entry, "key"), key)) continue;
        source.kind = TileSourceKind::Wms;
        source.wmsUrl = textAt(entry, "url");
        source.wmsLayers = textAt(entry, "layers");
        source.maxNativeZoom = 22;
        return source;
    }
    return source;
}

// The parameters are joined on with "&", so baseUrl must already contain its "?".
std::string wmsTileUrl(std::string_view baseUrl, std::string_view layers, const MercatorBounds& b) {
    std::string layerList;
    for (std::size_t start = 0;;) {
        const std::size_t comma = layers.find(',', start);
        if (start > 0) layerList += ',';
        // Names are encoded one by one so that the commas between them stay bare. For the last
        // name comma is npos, and substr cuts the oversized length at the end of the text.
        layerList += percentEncodeComponent(layers.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::string url(baseUrl);
    url += "&service=WMS&request=GetMap&layers=" + layerList + "&styles=&format=" +
           percentEncodeComponent("image/jpeg") + "&crs=" + percentEncodeComponent("EPSG:3857") +
           "&version=1.3.0&transparent=true&width=256&height=256&bbox=";
    // The order is west, south, east, north, since EPSG:3857 has its east axis first.
    url += numberText(b.minEastM) + "," + numberText(b.minNorthM) + "," + numberText(b.maxEastM) + "," +
           numberText(b.maxNorthM);
    return url;
}

std::string tileRequestUrl(const TileSource& source, const TileId& tile) {
    switch (source.kind) {
        case TileSourceKind::None:
            return std::string();
        case TileSourceKind::Wms:
            return wmsTileUrl(source.wmsUrl, source.wmsLayers, tileBoundsMeters(tile));
        case TileSourceKind::Xyz:
            break;
    }
    std::string url = source.urlTemplate;
    replaceAll(url, "{z}", std::to_string(tile.z));
    replaceAll(url, "{x}", std::to_string(tile.x));
    replaceAll(url, "{y}", std::to_string(tile.y));
    return url;
}

void checkMapSourceList(const Json& mapSources) {
    requireCondition(mapSources.is_array(), "Kartenquellen müssen eine Liste von Objekten sein.");
    // Starting with the built-in keys lets one insert catch both a clash with them and a repeat
    // within the list.
    std::set<std::string> seen{"esri", "osm", "none"};
    for (const Json& entry : mapSources) {
        requireCondition(entry.is_object(), "Kartenquellen müssen eine Liste von Objekten sein.");
        const Json& key = jsonAt(entry, "key");
        requireCondition(key.is_string() && seen.insert(key.get<std::string>()).second,
                         "Kartenquelle braucht einen eigenen Schlüssel.");
    }
}

// The result points into mapSources and is valid only while that list lives unchanged; nullptr
// means no entry covers the point. Where boxes overlap, list order decides.
const Json* mapSourceCovering(const Json& mapSources, const GeoPoint& point) {
    if (!mapSources.is_array()) return nullptr;
    for (const Json& entry : mapSources) {
        const Json& bbox = jsonAt(entry, "bbox");
        if (!bbox.is_array() || bbox.size() != 4) continue;
        bool numbers = true;
        for (const Json& v : bbox) numbers = numbers && v.is_number();
        if (!numbers) continue;
        // Latitude is checked against items 0 and 2, longitude against 1 and 3, edges included.
        // The box [47, 5.5, 55.2, 15.5] covers latitude 51.2, longitude 9.5.
        if (readNumber(bbox[0]) <= point.latDeg && point.latDeg <= readNumber(bbox[2]) &&
            readNumber(bbox[1]) <= point.lonDeg && point.lonDeg <= readNumber(bbox[3])) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace vantero
