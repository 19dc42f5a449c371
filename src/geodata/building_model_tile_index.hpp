#pragma once
// Where the official LoD2 data of a position lies: the region choice, the
// Baden-Württemberg tile index (a Mapbox vector tile whose string values
// name the ZIP archives) and the North Rhine-Westphalia file name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantero {

inline constexpr std::size_t kTileIndexMaxBytes = 8388608;
inline constexpr int kBwTileIndexZoom = 14;

inline constexpr const char* kLod2RegionUnsupported =
    "Der direkte 3D-Abruf ist für Baden-Württemberg und Nordrhein-Westfalen verfügbar. Für andere Regionen eine "
    "amtliche CityGML- oder ZIP-Datei importieren.";
inline constexpr const char* kTileIndexTooLarge = "Kachelmetadaten zu groß.";
inline constexpr const char* kTileIndexDamaged = "Kachelmetadaten beschädigt.";
inline constexpr const char* kTileIndexUnknownFormat = "Kachelmetadatenformat unbekannt.";
inline constexpr const char* kTileIndexIncomplete = "Kachelmetadaten unvollständig.";
inline constexpr const char* kNoLod2Tile = "Keine amtliche LoD2-Kachel an diesem Standort gefunden.";

enum class Lod2Region { BadenWuerttemberg, NorthRhineWestphalia };

// Validates the position; Baden-Württemberg wins where the boxes would
// meet. Outside both: kLod2RegionUnsupported.
Lod2Region lod2RegionAt(double lat, double lng);

// Web Mercator tile numbers (x, y) at zoom 14.
std::pair<std::int64_t, std::int64_t> bwTileNumbers(double lat, double lng);
// "/tiles/vts/2x2Gitter/14/<x>/<y>.pbf".
std::string bwTileIndexPath(double lat, double lng);

// "/produkte/geobasis/3dg/lod2_gml/lod2_gml/LoD2_32_<E km>_<N km>_1_NW.gml".
std::string nrwLod2Path(double lat, double lng);
// The file name alone, from zone-32 easting and northing.
std::string nrwLod2FileName(double easting, double northing);

// A varint at pos, which moves past it; bits beyond 64 are dropped.
std::uint64_t readProtobufVarint(std::string_view bytes, std::size_t& pos);
// The byte ranges of every length-delimited field with that number.
std::vector<std::string_view> readProtobufFields(std::string_view message, std::uint64_t fieldNumber);
// Every string value of every layer of the tile, in document order;
// gunzips first when the bytes start with the gzip signature.
std::vector<std::string> readTileIndexStrings(std::string_view bytes);

// True for "/data/lod2/LoD2_<digits and _>_bw.zip" and nothing else.
bool isBwLod2DownloadPath(std::string_view path);
// The archive address on host (no trailing "/") for the position.
std::string findBwLod2Download(std::string_view tileIndex, double lat, double lng, const std::string& host);

}  // namespace vantero
