/*
 * Works out where the official LoD2 building data of a position can be fetched. lod2RegionAt
 * chooses between two German states. For North Rhine-Westphalia the path follows from the UTM
 * kilometre alone; for Baden-Württemberg bwTileIndexPath names a vector tile, and
 * findBwLod2Download expects that tile's bytes. It unpacks them if needed, walks the protobuf
 * fields down to the string values, parses the JSON entries among these and returns the first
 * accepted archive address whose 2 km square holds the position.
 */
#include "geodata/building_model_tile_index.hpp"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <numbers>

#include "document/format_error.hpp"
#include "document/json.hpp"
#include "document/utf8_text.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/map_projection.hpp"

namespace vantero {

namespace {

constexpr const char* kBwIndexPrefix = "/tiles/vts/2x2Gitter/";
constexpr const char* kNrwPrefix = "/produkte/geobasis/3dg/lod2_gml/lod2_gml/";

// The gzip member unpacked, stopping one byte past the limit.
std::string gunzipBounded(std::string_view bytes, std::size_t limit) {
    z_stream stream{};
    // Adding 16 to the window bits of 15 makes zlib expect a gzip header and trailer instead of a
    // zlib one.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    char buffer[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&stream);
            throw FormatError(kTileIndexDamaged);
        }
        out.append(buffer, sizeof buffer - stream.avail_out);
        // Checked after a whole chunk is appended, so the result can exceed limit by up to 65536
        // bytes. The oversized text is returned without an error, and the caller has to test its
        // size.
        if (out.size() > limit) break;
        // Input used up while the output buffer still has room means the stream was cut off before
        // its end mark. A full buffer proves nothing, since inflate may still hold output, so the
        // loop then runs again.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            throw FormatError(kTileIndexDamaged);
        }
    }
    inflateEnd(&stream);
    return out;
}

// Succeeds only if the number spans the whole text: "512" is read, while "512a", " 512" and "+512"
// are refused. A leading minus is accepted, and a value beyond 64 bits fails.
bool readWholeNumber(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

// Numbers become text too, so a field may arrive as either kind; any other value gives an empty
// string, which the name and path checks then refuse.
std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(readNumber(value));
    return std::string();
}

// The fallback list is static because a reference is returned. A missing or mistyped list
// therefore just gives the caller's loop nothing to run over.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : kEmpty;
}

}  // namespace

Lod2Region lod2RegionAt(double lat, double lng) {
    validateSiteCoordinates(lat, lng);
    // Both boxes include their edges and leave a gap between latitudes 49.85 and 50.3, so 50.0,
    // 9.0 belongs to neither and throws.
    if (lat >= 47.5 && lat <= 49.85 && lng >= 7.5 && lng <= 10.55) return Lod2Region::BadenWuerttemberg;
    if (lat >= 50.3 && lat <= 52.6 && lng >= 5.8 && lng <= 9.5) return Lod2Region::NorthRhineWestphalia;
    throw FormatError(kLod2RegionUnsupported);
}

std::pair<std::int64_t, std::int64_t> bwTileNumbers(double lat, double lng) {
    // There are 2^14 = 16384 tiles along each axis. Longitude 9.0 gives 189 / 360 * 16384 =
    // 8601.6, so x is 8601. y counts from the north: the equator lies at 8192 and higher latitudes
    // get smaller numbers.
    const double n = std::ldexp(1.0, kBwTileIndexZoom);
    const double phi = lat * std::numbers::pi / 180.0;
    const double x = std::floor((lng + 180.0) / 360.0 * n);
    const double y = std::floor((1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * n);
    return {static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
}

std::string bwTileIndexPath(double lat, double lng) {
    const auto [x, y] = bwTileNumbers(lat, lng);
    return std::string(kBwIndexPrefix) + std::to_string(kBwTileIndexZoom) + "/" + std::to_string(x) + "/" +
           std::to_string(y) + ".pbf";
}

std::string nrwLod2FileName(double easting, double northing) {
    // The name carries the south-west corner of the 1 km square, hence floor: easting 356789 and
    // northing 5645123 give "LoD2_32_356_5645_1_NW.gml".
    const auto e = static_cast<std::int64_t>(std::floor(easting / 1000.0));
    const auto n = static_cast<std::int64_t>(std::floor(northing / 1000.0));
    return "LoD2_32_" + std::to_string(e) + "_" + std::to_string(n) + "_1_NW.gml";
}

std::string nrwLod2Path(double lat, double lng) {
    // Zone 32 is forced to match the "32" in the file name, even for positions west of 6° east,
    // which would normally count as zone 31.
    const auto [e, n] = latLngToUtm(lat, lng, 32);
    return std::string(kNrwPrefix) + nrwLod2FileName(e, n);
}

std::uint64_t readProtobufVarint(std::string_view bytes, std::size_t& pos) {
    std::uint64_t value = 0;
    // Seven bits per byte, lowest group first, with the top bit set while more bytes follow: 0xAC
    // 0x02 gives 44 + (2 << 7) = 300. A tenth byte that still announces another one is treated as
    // damage.
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= bytes.size()) throw FormatError(kTileIndexDamaged);
        const auto byte = static_cast<unsigned char>(bytes[pos++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return value;
    }
    throw FormatError(kTileIndexDamaged);
}

std::vector<std::string_view> readProtobufFields(std::string_view message, std::uint64_t fieldNumber) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < message.size()) {
        // The key packs the field number above three bits of wire type: 0x1A is 26, so field 3
        // with wire type 2. Fields of other wire types are stepped over even when their number
        // matches.
        const std::uint64_t key = readProtobufVarint(message, pos);
        const std::uint64_t wire = key & 7;
        const std::uint64_t field = key >> 3;
        switch (wire) {
            case 0:
                readProtobufVarint(message, pos);
                break;
            case 1:
                // The fixed-size skips may run past the end; the check after the switch catches
                // that before pos is used again.
                pos += 8;
                break;
            case 5:
                pos += 4;
                break;
            case 2: {
                const std::uint64_t length = readProtobufVarint(message, pos);
                // A length whose top bit is set reads negative as a signed value.
                if (length > static_cast<std::uint64_t>(INT64_MAX) || length > message.size() - pos) {
                    throw FormatError(kTileIndexDamaged);
                }
                // The views point into message, so its bytes must outlive the returned list.
                if (field == fieldNumber) fields.push_back(message.substr(pos, static_cast<std::size_t>(length)));
                pos += static_cast<std::size_t>(length);
                break;
            }
            default:
                throw FormatError(kTileIndexUnknownFormat);
        }
        if (pos > message.size()) throw FormatError(kTileIndexIncomplete);
    }
    return fields;
}

std::vector<std::string> readTileIndexStrings(std::string_view bytes) {
    // Declared outside the branch because tile, and the views read from it, refer to this buffer
    // until the texts have been copied out.
    std::string unpacked;
    std::string_view tile = bytes;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
        static_cast<unsigned char>(bytes[1]) == 0x8B) {
        unpacked = gunzipBounded(bytes, kTileIndexMaxBytes);
        tile = unpacked;
    }
    // Applies to raw and unpacked tiles alike, and turns the overlong result of a stopped
    // unpacking into an error.
    if (tile.size() >= kTileIndexMaxBytes) throw FormatError(kTileIndexTooLarge);
    std::vector<std::string> texts;
    // In a Mapbox vector tile, field 3 holds the layers, field 4 of a layer its values, and field
    // 1 of a value its string.
    for (std::string_view layer : readProtobufFields(tile, 3)) {
        for (std::string_view value : readProtobufFields(layer, 4)) {
            for (std::string_view text : readProtobufFields(value, 1)) {
                if (!isValidUtf8(text)) throw FormatError("Kachelmetadaten enthalten ungültiges UTF-8.");
                texts.emplace_back(text);
            }
        }
    }
    return texts;
}

bool isBwLod2DownloadPath(std::string_view path) {
    constexpr std::string_view kHead = "/data/lod2/LoD2_";
    constexpr std::string_view kTail = "_bw.zip";
    // Requires at least one character between head and tail, and keeps the length subtraction
    // below from wrapping around.
    if (path.size() < kHead.size() + 1 + kTail.size()) return false;
    if (path.substr(0, kHead.size()) != kHead || path.substr(path.size() - kTail.size()) != kTail) return false;
    const std::string_view middle = path.substr(kHead.size(), path.size() - kHead.size() - kTail.size());
    for (const char c : middle) {
        if (!((c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

std::string findBwLod2Download(std::string_view tileIndex, double lat, double lng, const std::string& host) {
    const auto [east, north] = latLngToUtm(lat, lng, 32);
    for (const std::string& text : readTileIndexStrings(tileIndex)) {
        if (text.empty() || text.front() != '{') continue;
        const Json entry = parseJson(text);
        checkImportedJson(entry);
        if (!entry.is_object()) continue;
        const std::string name = textOf(jsonAt(entry, "name"));
        const std::size_t dash = name.find('-');
        // Exactly one dash is allowed, so a negative number on either side also rules the name
        // out.
        if (dash == std::string::npos || name.find('-', dash + 1) != std::string::npos) continue;
        std::int64_t e = 0;
        std::int64_t n = 0;
        if (!readWholeNumber(std::string_view(name).substr(0, dash), e) ||
            !readWholeNumber(std::string_view(name).substr(dash + 1), n)) {
            continue;
        }
        // The name gives the south-west corner in km. "512-5402" covers eastings from 512000 up to
        // but excluding 514000 and northings from 5402000 up to 5404000, so a position on a shared
        // edge belongs to one square only.
        const double e0 = static_cast<double>(e) * 1000.0;
        const double n0 = static_cast<double>(n) * 1000.0;
        if (!(e0 <= east && east < e0 + 2000.0 && n0 <= north && north < n0 + 2000.0)) continue;
        for (const Json& product : listAt(entry, "products")) {
            if (!textIs(jsonAt(product, "name"), "LoD2")) continue;
            for (const Json& type : listAt(product, "types")) {
                if (!textIs(jsonAt(type, "type"), "LoD2")) continue;
                const std::string path = textOf(jsonAt(type, "downloadURL"));
                // A path of another shape is passed over and the search goes on, through later
                // entries as well.
                if (isBwLod2DownloadPath(path)) return host + path;
            }
        }
    }
    throw FormatError(kNoLod2Tile);
}

}  // namespace vantero
