/*
 * Builds the CityGML text that the geodata tests feed to the reader, either read whole from a
 * fixture file or assembled from nested strings. A small document grows from the inside out:
 * posListText turns local metres into a closed coordinate ring, polygonXml wraps it, and
 * roofSurfaceXml, buildingXml and cityModelXml each add a layer. The pieces are joined without
 * escaping or checking, so a test can place broken geometry at a chosen depth.
 */
#pragma once
// CityGML test documents: the files under tests/fixtures/citygml (gable,
// hip, flat and dormer roofs near E 489,900 m, N 5,400,500 m in UTM 32)
// and small documents built around one roof surface.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fixture_directory.hpp"

namespace vantero::test {

inline std::filesystem::path cityGmlFixturesDirectory() { return testing_support::fixtureDirectory("citygml"); }

// "gable_roof", "hip_roof", "flat_roof" or "dormer_roof".
inline std::string cityGmlFixture(const std::string& name) {
    // Binary mode keeps the bytes as stored. A file that does not open throws below, since empty
    // text would surface later as a confusing reader error.
    std::ifstream in(cityGmlFixturesDirectory() / (name + ".gml"), std::ios::binary);
    if (!in) throw std::runtime_error("missing CityGML fixture " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline constexpr double kFixtureEast = 489900.0;
inline constexpr double kFixtureNorth = 5400500.0;

struct LocalVertex {
    double x;
    double y;
    double z;
};

// "E N Z …" of the ring around the fixture origin, closed.
inline std::string posListText(const std::vector<LocalVertex>& ring, double east = kFixtureEast,
                               double north = kFixtureNorth) {
    std::ostringstream out;
    // The default precision of 6 would write 5400500 as 5.4005e+06. Twelve digits leave a northing
    // five decimals.
    out.precision(12);
    std::vector<LocalVertex> closed = ring;
    // A GML ring ends on its first point, so four vertices give five points and 15 values. The
    // ring must not be empty, because front() needs an element.
    closed.push_back(ring.front());
    for (std::size_t i = 0; i < closed.size(); ++i) {
        if (i > 0) out << ' ';
        out << east + closed[i].x << ' ' << north + closed[i].y << ' ' << closed[i].z;
    }
    return out.str();
}

inline std::string polygonXml(const std::string& id, const std::string& posList,
                              const std::string& posListAttributes = "srsDimension=\"3\"") {
    return "<gml:Polygon gml:id=\"" + id + "\"><gml:exterior><gml:LinearRing><gml:posList " + posListAttributes +
           ">" + posList + "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>";
}

inline std::string roofSurfaceXml(const std::string& inner, const std::string& name = "") {
    // An empty name leaves gml:name out altogether. The inner text brings its own surfaceMember
    // elements, so one surface can hold several.
    return "<bldg:boundedBy><bldg:RoofSurface>" + (name.empty() ? "" : "<gml:name>" + name + "</gml:name>") +
           "<bldg:lod2MultiSurface><gml:MultiSurface>" + inner +
           "</gml:MultiSurface></bldg:lod2MultiSurface></bldg:RoofSurface></bldg:boundedBy>";
}

inline std::string buildingXml(const std::string& id, const std::string& body) {
    return "<core:cityObjectMember><bldg:Building gml:id=\"" + id + "\">" + body +
           "</bldg:Building></core:cityObjectMember>";
}

inline std::string cityModelXml(const std::string& members,
                                const std::string& srs = "urn:adv:crs:ETRS89_UTM32*DE_DHHN2016_NH") {
    // The Envelope's srsName is where this document states its coordinate system. Its corners 0 0
    // 0 and 1 1 1 do not enclose the rings.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<core:CityModel "
           "xmlns:core=\"http://www.opengis.net/citygml/2.0\" "
           "xmlns:bldg=\"http://www.opengis.net/citygml/building/2.0\" xmlns:gml=\"http://www.opengis.net/gml\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><gml:boundedBy><gml:Envelope srsName=\"" +
           srs + "\"><gml:lowerCorner>0 0 0</gml:lowerCorner><gml:upperCorner>1 1 1</gml:upperCorner>" +
           "</gml:Envelope></gml:boundedBy>" + members + "</core:CityModel>";
}

// One building with one roof surface holding one polygon of the ring.
inline std::string oneRoofDocument(const std::vector<LocalVertex>& ring, const std::string& name = "") {
    return cityModelXml(buildingXml("B1", roofSurfaceXml("<gml:surfaceMember>" +
                                                             polygonXml("P1", posListText(ring)) +
                                                             "</gml:surfaceMember>",
                                                         name)));
}

}  // namespace vantero::test
