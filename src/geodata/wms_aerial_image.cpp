/*
 * Adds a WMS aerial picture to a site plan: it builds the GetMap address from the map source and
 * the plan's bounding box, collects the answer piece by piece under size and time limits, checks
 * the picture's dimensions and returns a copy of the plan with the bytes and a German source note.
 * The request callbacks write to local variables of the fetch, which therefore have to outlive the
 * send call. The copy is made only after the checks, so a failure yields an exception and no
 * half-filled plan.
 */
#include "geodata/wms_aerial_image.hpp"

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/image_check.hpp"
#include "workspace/http_client.hpp"
#include "workspace/url_query.hpp"

namespace vantero {

namespace {

using namespace std::chrono_literals;
constexpr auto kHeadTimeout = 20s;
// Used twice: as the client's read timeout and as the limit for the whole body in onBodyPiece.
constexpr auto kBodyTimeout = 20s;

const char* kNoImage = "Luftbild konnte nicht gelesen werden.";

// Width and height as the picture is shown: a JPEG's EXIF orientation 5 to 8
// turns it by a quarter.
std::pair<std::uint32_t, std::uint32_t> shownImageSize(const std::string& bytes) {
    switch (sniffImageFormat(bytes)) {
        case ImageFormat::Jpeg: {
            const auto header = readJpegHeader(bytes);
            requireCondition(header.has_value(), kNoImage);
            // A JPEG without an orientation entry counts as 1, upright.
            const int orientation = header->exifOrientation.value_or(1);
            // Stored as 600 × 800 with orientation 6, a picture is reported as 800 × 600.
            if (orientation >= 5 && orientation <= 8) return {header->height, header->width};
            return {header->width, header->height};
        }
        case ImageFormat::Png: {
            const auto decoded = decodePng(bytes);
            requireCondition(decoded.has_value(), kNoImage);
            return {decoded->width, decoded->height};
        }
        // Leaves the switch for the throw below; a WMS error text sent with status 200 is no
        // picture and ends there.
        case ImageFormat::Unknown:
            break;
    }
    throw FormatError(kNoImage);
}

}  // namespace

std::string wmsAerialImageUrl(const Json& mapSource, const Json& bbox) {
    const Json& url = jsonAt(mapSource, "url");
    const Json& layers = jsonAt(mapSource, "layers");
    std::string box;
    if (bbox.is_array()) {
        for (const Json& v : bbox) {
            if (!box.empty()) box += ',';
            // A value that is not a number becomes 0, so the box keeps its number of entries; a
            // bbox that is no array gives an empty BBOX.
            box += v.is_number() ? numberText(v) : std::string("0");
        }
    }
    // WMS 1.1.1 names the coordinate system SRS; version 1.3.0 calls it CRS, so the two parameters
    // have to change together.
    return withQueryReplaced(url.is_string() ? url.get<std::string>() : std::string(),
                             {{"SERVICE", "WMS"},
                              {"VERSION", "1.1.1"},
                              {"REQUEST", "GetMap"},
                              {"LAYERS", layers.is_string() ? layers.get<std::string>() : std::string()},
                              {"STYLES", ""},
                              {"SRS", "EPSG:3857"},
                              {"BBOX", box},
                              {"WIDTH", std::to_string(kWmsAerialImageWidthPx)},
                              {"HEIGHT", std::to_string(kWmsAerialImageHeightPx)},
                              {"FORMAT", "image/jpeg"}});
}

Json fetchWmsAerialImage(const Json& sitePlan, const Json& mapSource) {
    if (isPresent(sitePlan, "aerial")) return sitePlan;

    HttpRequest request;
    request.url = wmsAerialImageUrl(mapSource, jsonAt(sitePlan, "bbox"));
    // A redirect is thus not followed, and its 3xx status fails the check for 200.
    request.followRedirects = false;
    request.answerTimeout = kHeadTimeout;
    request.readTimeout = kBodyTimeout;
    request.maxBodyBytes = kWmsAerialImageMaxBytes;
    std::string image;
    std::chrono::steady_clock::time_point bodyStarted;
    request.onHead = [&](long status, const HttpHeaders& headers) {
        requireCondition(status == 200, "Luftbildabruf fehlgeschlagen (" + std::to_string(status) + ").");
        for (const auto& [name, value] : headers) {
            // The comparison is exact and matches the name in lower case only.
            if (name != "content-length") continue;
            char* end = nullptr;
            const unsigned long long announced = std::strtoull(value.c_str(), &end, 10);
            // Refuses an oversized picture before its body is read. Text that is no number reads
            // as 0 and passes; maxBodyBytes still applies then.
            requireCondition(announced <= kWmsAerialImageMaxBytes, "Luftbild ist zu groß.");
        }
        // The body's time starts here, so waiting for the head does not count towards it.
        bodyStarted = std::chrono::steady_clock::now();
    };
    request.onBodyPiece = [&](std::string_view piece) {
        // Limits the total time, which a slow but steady sender could otherwise stretch: a piece
        // arriving 21 s after the head throws. It is checked only when a piece arrives.
        if (std::chrono::steady_clock::now() - bodyStarted > kBodyTimeout) {
            throw HttpError(HttpError::Kind::Timeout, "Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet.");
        }
        image.append(piece);
    };

    HttpResponse response;
    {
        // A fresh client for this one fetch, gone again on every way out.
        HttpClient client;
        try {
            response = client.send(request);
        } catch (const HttpError& error) {
            // Gives the client's own size stop the same message as the announced length above;
            // other HTTP errors pass unchanged.
            if (error.kind() == HttpError::Kind::TooLarge) throw FormatError("Luftbild ist zu groß.");
            throw;
        }
    }
    // An answer without a body never reached onHead.
    requireCondition(response.status == 200, "Luftbildabruf fehlgeschlagen (" + std::to_string(response.status) + ").");

    const auto [width, height] = shownImageSize(image);
    // A service may answer with another size than requested, so the shown size has to match WIDTH
    // and HEIGHT of the request exactly.
    requireCondition(width == kWmsAerialImageWidthPx && height == kWmsAerialImageHeightPx,
                     "Kartendienst hat kein passendes Luftbild geliefert.");

    const Json& attr = jsonAt(mapSource, "attr");
    Json out = sitePlan;
    // Kept as a binary value, since picture bytes are not valid UTF-8 text.
    out["image"] = Json::binary(std::vector<std::uint8_t>(image.begin(), image.end()));
    out["source"] = (attr.is_string() ? attr.get<std::string>() : std::string()) + " · WMS-Luftbild, Abruf " +
                    germanLocalDateText(activeClock().nowMicros()) +
                    ". Aufnahmejahr nicht ausgewiesen; Luftbild und Dachmodell können lage- und zeitbedingt "
                    "abweichen.";
    return out;
}

}  // namespace vantero
