/*
 * Cuts a CityGML text down to the buildings near a position by plain text search, without building
 * an XML tree. The srsName of an Envelope gives the UTM zone, the position is projected into it,
 * and each building's posList coordinates form a box that is compared with a window around the
 * position. Kept buildings are copied unchanged between the CityModel start tag with that Envelope
 * and a new end tag. If the frame or the zone cannot be determined, the text is returned whole.
 */
#include "geodata/citygml_prefilter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geodata/citygml_scan.hpp"
#include "layout/map_projection.hpp"

namespace vantero {

namespace {

// The qualified name "<[prefix:]local" starting at text[pos] == '<', when
// its local part is `local` and a non-word character (or the end) follows.
std::optional<std::string_view> tagNameAt(std::string_view text, std::size_t pos, std::string_view local) {
    // The character at pos is skipped without being looked at. endOfEndTag relies on this and
    // passes the text from the "/" of an end tag on.
    std::size_t i = pos + 1;
    const std::size_t start = i;
    while (i < text.size() && isAsciiWordChar(text[i])) ++i;
    if (i == start) return std::nullopt;
    std::size_t localStart = start;
    if (i < text.size() && text[i] == ':') {
        localStart = i + 1;
        i = localStart;
        while (i < text.size() && isAsciiWordChar(text[i])) ++i;
    }
    // The complete word is compared, so "bldg:BuildingPart" does not pass for "Building".
    if (text.substr(localStart, i - localStart) != local) return std::nullopt;
    if (i < text.size() && isAsciiWordChar(text[i])) return std::nullopt;
    return text.substr(start, i - start);
}

// A start of npos means nothing was found. The name keeps its prefix, as the matching end tag
// needs it, and points into the searched text.
struct Element {
    std::size_t start = std::string_view::npos;
    std::size_t tagEnd = 0;  // one past the start tag's '>'
    std::string_view name;
};

// The next start tag "<[prefix:]local ...>" from pos on.
Element nextStartTag(std::string_view text, std::size_t pos, std::string_view local) {
    // End tags cannot match here, because the "/" after "<" leaves tagNameAt with an empty name.
    for (std::size_t at = text.find('<', pos); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (const auto name = tagNameAt(text, at, local)) {
            const std::size_t close = text.find('>', at);
            if (close == std::string_view::npos) return {};
            return {at, close + 1, *name};
        }
    }
    return {};
}

// The value of srsName="…" inside a start tag, or nothing.
std::optional<std::string_view> srsNameIn(std::string_view tag) {
    // Only the double-quoted form without spaces around "=" is recognised; a tag written otherwise
    // counts as having no srsName.
    constexpr std::string_view kKey = "srsName=\"";
    const std::size_t at = tag.find(kKey);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + kKey.size();
    const std::size_t end = tag.find('"', begin);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(begin, end - begin);
}

// From the start of "</" + a name with that local part, one past its '>'.
std::size_t endOfEndTag(std::string_view text, std::size_t pos, std::string_view local, std::size_t& endStart) {
    // Accepts whatever prefix the end tag has. endStart is set only on success.
    for (std::size_t at = text.find("</", pos); at != std::string_view::npos; at = text.find("</", at + 2)) {
        if (tagNameAt(text.substr(at + 1), 0, local)) {
            const std::size_t close = text.find('>', at);
            if (close == std::string_view::npos) return std::string_view::npos;
            endStart = at;
            return close + 1;
        }
    }
    return std::string_view::npos;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

struct Box {
    // Starting from opposite infinities lets the first point set all four bounds; any tells
    // whether there was one.
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool any = false;
};

// Adds the triples of one posList text to the box.
void addPosList(std::string_view list, int zone, Box& box) {
    std::string_view words[3];
    int count = 0;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && isXmlSpace(list[i])) ++i;
        const std::size_t start = i;
        while (i < list.size() && !isXmlSpace(list[i])) ++i;
        if (i == start) break;
        words[count++] = list.substr(start, i - start);
        // Coordinates come as x, y, z and the height is not read. One or two words left at the end
        // of the list are ignored.
        if (count < 3) continue;
        count = 0;
        auto x = readDecimalWord(words[0]);
        const auto y = readDecimalWord(words[1]);
        // count is already back at zero, so an unreadable x or y loses just its own triple and the
        // following ones stay aligned.
        if (!x || !y) continue;
        // Some eastings carry the zone number in front: with zone 32, 32513000 becomes 513000 and
        // can be compared with the projected position.
        if (*x >= 32000000.0 && *x < 34000000.0) *x -= zone * 1000000.0;
        box.minX = std::min(box.minX, *x);
        box.maxX = std::max(box.maxX, *x);
        box.minY = std::min(box.minY, *y);
        box.maxY = std::max(box.maxY, *y);
        box.any = true;
    }
}

Box boxOfBuilding(std::string_view building, int zone) {
    Box box;
    std::size_t pos = 0;
    while (true) {
        const Element list = nextStartTag(building, pos, "posList");
        if (list.start == std::string_view::npos) break;
        const std::size_t textEnd = building.find('<', list.tagEnd);
        if (textEnd == std::string_view::npos) break;
        // A list counts only if its text runs straight to an end tag; an empty one, or one
        // interrupted by other markup, adds no points.
        if (textEnd > list.tagEnd && building.compare(textEnd, 2, "</") == 0) {
            addPosList(building.substr(list.tagEnd, textEnd - list.tagEnd), zone, box);
        }
        pos = textEnd;
    }
    return box;
}

}  // namespace

std::string prefilterCityGmlAround(std::string_view text, const std::array<double, 2>& position) {
    Element envelope;
    // Envelopes without an srsName, such as those of single objects, are passed over until one
    // names its reference system.
    for (std::size_t pos = 0;;) {
        envelope = nextStartTag(text, pos, "Envelope");
        if (envelope.start == std::string_view::npos) break;
        if (srsNameIn(text.substr(envelope.start, envelope.tagEnd - envelope.start))) break;
        pos = envelope.tagEnd;
    }
    const Element model = nextStartTag(text, 0, "CityModel");
    if (envelope.start == std::string_view::npos || model.start == std::string_view::npos) return std::string(text);
    std::size_t unused = 0;
    const std::size_t envelopeEnd = endOfEndTag(text, envelope.tagEnd, "Envelope", unused);
    if (envelopeEnd == std::string_view::npos) return std::string(text);
    // The optional holds a value here, since the loop above stops at a found envelope only when
    // srsName is present.
    const std::string_view srs = *srsNameIn(text.substr(envelope.start, envelope.tagEnd - envelope.start));
    // "EPSG:25832" gives zone 32. Zone 33 is tested first and therefore wins if a name contains
    // codes of both.
    int zone = 0;
    if (contains(srs, "25833") || contains(srs, "32633") || contains(srs, "UTM33")) {
        zone = 33;
    } else if (contains(srs, "25832") || contains(srs, "32632") || contains(srs, "UTM32")) {
        zone = 32;
    } else {
        return std::string(text);
    }
    const auto [east, north] = latLngToUtm(position[0], position[1], zone);

    std::string out;
    // The model's start tag is copied as it stands, so namespace declarations on it still cover
    // the prefixes used in the buildings. Other content, including the elements that wrap each
    // building, is left out.
    out.append(text.substr(model.start, model.tagEnd - model.start));
    out.append(text.substr(envelope.start, envelopeEnd - envelope.start));
    std::size_t pos = 0;
    while (true) {
        const Element building = nextStartTag(text, pos, "Building");
        if (building.start == std::string_view::npos) break;
        // The end tag of the same qualified name.
        const std::string closing = "</" + std::string(building.name) + ">";
        // The ">" belongs to the search text, so the end tag of a nested "bldg:BuildingPart" does
        // not end the building early.
        const std::size_t end = text.find(closing, building.tagEnd);
        // A building without its end tag stops the search; those already copied remain and the
        // model is still closed.
        if (end == std::string_view::npos) break;
        const std::size_t after = end + closing.size();
        const std::string_view element = text.substr(building.start, after - building.start);
        const Box box = boxOfBuilding(element.substr(building.tagEnd - building.start), zone);
        // The box only has to touch the window of 300 m to each side. At east 513000, a building
        // spanning 513250 to 513400 is kept and one starting at 513310 is dropped. A building
        // without readable coordinates is kept, as its place cannot be judged.
        if (!box.any || (box.minX <= east + 300 && box.maxX >= east - 300 && box.minY <= north + 300 &&
                         box.maxY >= north - 300)) {
            out.append(element);
        }
        pos = after;
    }
    out.append("</").append(model.name).append(">");
    return out;
}

}  // namespace vantero
