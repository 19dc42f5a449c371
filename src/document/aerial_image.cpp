/*
 * Checks the aerial image record of a project and takes the pixel size from the image itself,
 * throwing a FormatError at the first broken rule. validateAerialImage goes from cheap to costly:
 * coordinate system and box, texts and dates, Base64 and SHA-256, and the image last.
 * inspectAerialImageBytes with its full decode runs only when the thread's size cache has no entry
 * for the hash. The comparison of size, type and proportions also runs on a cache hit, since two
 * records can hold the same image with different fields.
 */
#include "document/aerial_image.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/base64.hpp"
#include "document/blank_text.hpp"
#include "document/image_check.hpp"

namespace vantero {
namespace {

constexpr std::size_t kMaxImageBytes = 4194304;
// The Base64 length of a full 4 MiB: 4194304 bytes make 1398102 groups of three, the last one
// padded, and 4 × 1398102 = 5592408.
constexpr std::size_t kMaxBase64Chars = 5592408;
constexpr std::size_t kCacheEntries = 8;

struct ImageSizeCache {
    std::vector<std::pair<std::string, std::array<int, 2>>> entries;  // oldest first
    std::size_t inspections = 0;
};

ImageSizeCache& threadCache() {
    // Each thread has its own list, so no lock is needed; an image seen on one thread is inspected
    // again on another.
    thread_local ImageSizeCache cache;
    return cache;
}

// The pointer leads into the vector of entries and holds only until that vector changes, so the
// size has to be copied before storeSize runs.
const std::array<int, 2>* cachedSize(const std::string& key) {
    for (const auto& entry : threadCache().entries) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

void storeSize(const std::string& key, std::array<int, 2> size) {
    auto& entries = threadCache().entries;
    // A known key is updated where it stands and keeps its age; eviction follows the order of
    // insertion, not of last use.
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = size;
            return;
        }
    }
    if (entries.size() >= kCacheEntries) entries.erase(entries.begin());
    entries.emplace_back(key, size);
}

bool isCrs(const Json& crs) {
    return textIs(crs, "EPSG:3857") || textIs(crs, "EPSG:25832") || textIs(crs, "EPSG:25833");
}

// An https address with a host and without user information. Controls and
// blanks anywhere make it no address.
bool isSafeHttpsUrl(const std::string& url) {
    // Read as unsigned char, bytes from 0x80 up are greater than 0x20 and pass; as signed values
    // they would fall below it and be refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    static const std::string scheme = "https://";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return false;
    }
    const std::size_t start = scheme.size();
    // The authority ends at the first slash, question mark, hash or backslash, so an @ further
    // along, in a path or query, is not refused.
    const std::size_t end = url.find_first_of("/?#\\", start);
    const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    // A bracketed IPv6 host has colons of its own, so it is taken apart before the split at the
    // first colon. "[::1]:8443" leaves ":8443" as rest; "[]" has size 2 and is refused.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) return false;
        const std::string rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        host = host.substr(0, close + 1);
        if (host.size() <= 2) return false;
        if (rest.size() > 1 && rest.find_first_not_of("0123456789", 1) != std::string::npos) return false;
        return true;
    }
    // A second colon lands in the port text and fails the digit test; "host:" without digits
    // passes.
    const std::size_t colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.find_first_not_of("0123456789") != std::string::npos) return false;
        host = host.substr(0, colon);
    }
    return !host.empty();
}

void checkBbox(const Json& crs, const Json& bbox) {
    bool finite = bbox.is_array() && bbox.size() == 4;
    std::array<double, 4> b{};
    for (std::size_t i = 0; finite && i < 4; ++i) {
        finite = bbox[i].is_number() && std::isfinite(bbox[i].get<double>());
        if (finite) b[i] = bbox[i].get<double>();
    }
    requireCondition(finite, "Luftbild: vier endliche BBOX-Koordinaten erforderlich.");
    // The order is min x, min y, max x, max y. Both extents are positive from here on, so the UTM
    // test below needs one end of each range only, and validateAerialImage can divide by the
    // height.
    requireCondition(b[2] > b[0] && b[3] > b[1] && b[2] - b[0] <= 10000.0 && b[3] - b[1] <= 10000.0,
                     "Luftbild: BBOX muss positive Ausdehnung haben (höchstens 10 km).");
    bool fits = false;
    if (textIs(crs, "EPSG:3857")) {
        fits = std::all_of(b.begin(), b.end(), [](double v) { return std::fabs(v) <= 20037509.0; });
    } else {
        // isCrs must have passed before: whatever is not EPSG:3857 is measured here as a UTM zone,
        // by easting and northing in metres.
        fits = b[0] >= 100000.0 && b[2] <= 900000.0 && b[1] >= 0.0 && b[3] <= 10000000.0;
    }
    requireCondition(fits, "Luftbild: BBOX passt nicht zum Koordinatensystem.");
}

}  // namespace

std::array<int, 2> inspectAerialImageBytes(std::string_view bytes) {
    requireCondition(!bytes.empty() && bytes.size() <= kMaxImageBytes, "Luftbild: höchstens 4 MiB PNG oder JPEG.");
    const ImageFormat format = sniffImageFormat(bytes);
    requireCondition(format != ImageFormat::Unknown, "Luftbild muss ein PNG oder JPEG sein.");

    // The header is judged before the decode, so the pixel limit also bounds the memory a decode
    // needs. 4096 × 1953 = 7999488 passes, 4096 × 1954 = 8003584 does not. Without a header sizeOk
    // is false and none of its fields is read.
    const auto header = format == ImageFormat::Png ? readPngHeader(bytes) : readJpegHeader(bytes);
    const bool sizeOk = header.has_value() && header->frames == 1 && header->width >= 32 && header->width <= 4096 &&
                        header->height >= 32 && header->height <= 4096 &&
                        std::uint64_t{header->width} * header->height <= 8000000u;
    requireCondition(sizeOk, "Luftbild: 32–4096 Pixel je Seite, höchstens 8 Millionen Pixel, keine Animation.");

    // A JPEG may state orientation 1 or none at all; a PNG is refused for having EXIF data,
    // whatever orientation it gives.
    if (format == ImageFormat::Jpeg) {
        requireCondition(!header->exifOrientation.has_value() || *header->exifOrientation == 1,
                         "Luftbild: EXIF-Drehung ist nicht unterstützt. Nordorientiertes Original verwenden.");
    } else {
        switch (walkPngChunks(bytes)) {
            case PngChunkWalk::Truncated:
                throw FormatError("Luftbild: PNG unvollständig.");
            case PngChunkWalk::HasExif:
                throw FormatError(
                    "Luftbild: PNG mit EXIF ist nicht unterstützt. Nordorientiertes Original verwenden.");
            case PngChunkWalk::NonAsciiType:
                throw FormatError("Luftbild: PNG enthält einen ungültigen Datenblock.");
            case PngChunkWalk::Complete:
                break;
        }
    }

    // The orientation has been refused above for both formats, so a decode
    // that fails is the only way left to break this rule.
    const auto decoded = format == ImageFormat::Png ? decodePng(bytes) : decodeJpeg(bytes);
    requireCondition(decoded.has_value() && decoded->width == header->width && decoded->height == header->height,
                     "Luftbild beschädigt oder mit EXIF-Drehung. Ein nordorientiertes Original ohne EXIF-Drehung "
                     "verwenden.");
    return {static_cast<int>(header->width), static_cast<int>(header->height)};
}

void validateAerialImage(const Json& aerial) {
    requireCondition(aerial.is_object() && numberIs(jsonAt(aerial, "version"), 1), "Luftbildformat ungültig.");
    const Json& crs = jsonAt(aerial, "crs");
    requireCondition(isCrs(crs), "Luftbild: Koordinatensystem nicht unterstützt.");
    const Json& bbox = jsonAt(aerial, "bbox");
    checkBbox(crs, bbox);

    requireTextMaxLength(jsonAt(aerial, "source"), "Luftbild source", 600);
    requireTextMaxLength(jsonAt(aerial, "attribution"), "Luftbild attribution", 600);
    requireTextMaxLength(jsonAt(aerial, "sourceUrl"), "Luftbild sourceUrl", 2000);
    requireTextMaxLength(jsonAt(aerial, "alignmentStamp"), "Luftbild alignmentStamp", 600);
    requireCondition(!isBlankValue(jsonAt(aerial, "source")) && !isBlankValue(jsonAt(aerial, "attribution")),
                     "Quelle und Nutzungsnachweis des Luftbilds fehlen.");
    const std::string& url = jsonAt(aerial, "sourceUrl").get_ref<const std::string&>();
    requireCondition(url.empty() || isSafeHttpsUrl(url),
                     "Luftbildquelle muss eine HTTPS-Adresse ohne Zugangsdaten sein.");
    requireIsoDate(jsonAt(aerial, "capturedOn"), "Luftbild-Aufnahmedatum", true);
    requireIsoDate(jsonAt(aerial, "retrievedOn"), "Luftbild-Abrufdatum");

    const Json& base64 = jsonAt(aerial, "imageBase64");
    // The byte length is tried first because it costs nothing. The UTF-16 length is never greater
    // and decides only for long text with non-ASCII characters, which the Base64 decoder then
    // refuses.
    requireCondition(base64.is_string() && (base64.get_ref<const std::string&>().size() <= kMaxBase64Chars ||
                                            utf16Length(base64.get_ref<const std::string&>()) <= kMaxBase64Chars),
                     "Luftbild ist zu groß.");
    const auto bytes = decodeBase64Strict(base64.get_ref<const std::string&>());
    requireCondition(bytes.has_value(), "Luftbild: Bilddaten sind kein gültiges Base64.");
    const Json& sha256 = jsonAt(aerial, "sha256");
    // The hash is recomputed from the decoded bytes before it serves as cache key; otherwise a
    // wrong hash in the record could fetch the size of another image.
    requireCondition(bytes->size() <= kMaxImageBytes && textIs(sha256, sha256Hex(*bytes)),
                     "Luftbild-Prüfsumme stimmt nicht.");

    const std::string& key = sha256.get_ref<const std::string&>();
    std::array<int, 2> size{};
    if (const auto* cached = cachedSize(key)) {
        size = *cached;
    } else {
        // A throw here leaves cache and counter unchanged, so a refused image is inspected anew at
        // the next call.
        size = inspectAerialImageBytes(*bytes);
        ++threadCache().inspections;
    }
    storeSize(key, size);

    // PNG files begin with byte 137 (0x89). Only PNG and JPEG pass the inspection, so another
    // first byte means JPEG.
    const unsigned char first = bytes->empty() ? 0 : static_cast<unsigned char>((*bytes)[0]);
    const char* expectedMime = first == 137 ? "image/png" : "image/jpeg";
    requireCondition(numberIs(jsonAt(aerial, "width"), size[0]) && numberIs(jsonAt(aerial, "height"), size[1]) &&
                         textIs(jsonAt(aerial, "mime"), expectedMime),
                     "Luftbild-Pixelmaße oder Dateityp stimmen nicht.");

    const double bboxRatio = (bbox[2].get<double>() - bbox[0].get<double>()) /
                             (bbox[3].get<double>() - bbox[1].get<double>());
    const double pixelRatio = static_cast<double>(size[0]) / static_cast<double>(size[1]);
    // A square box with 1000 × 995 pixels gives 0.995, off by 0.005, and passes; 1000 × 980 is off
    // by 0.02 and fails.
    requireCondition(std::fabs(bboxRatio / pixelRatio - 1.0) <= 0.01,
                     "Luftbild: BBOX und Pixel-Seitenverhältnis weichen ab; verzerrtes Bild nicht übernehmen.");
}

std::vector<std::string> aerialImageCacheKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : threadCache().entries) keys.push_back(entry.first);
    return keys;
}

// Affects the calling thread only; other threads keep their entries and counts.
void clearAerialImageCache() {
    threadCache().entries.clear();
    threadCache().inspections = 0;
}

std::size_t aerialImageInspections() { return threadCache().inspections; }

}  // namespace vantero
