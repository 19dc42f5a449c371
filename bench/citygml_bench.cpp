// 3D building models: the download prefilter over a large zone-32 tile, the
// full read of an imported document of 2,000 buildings, and documents of
// 1,000 and 10,000 one-roof houses, whose times must grow with the input.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "geodata/citygml_prefilter.hpp"
#include "geodata/citygml_reader.hpp"
#include "geodata/roof_plane_fit.hpp"

using namespace vantero;

namespace {

// South-west corner of the house grid in UTM metres. The houses spread east and north from here,
// and the prefilter benchmark converts a point of the same grid back to latitude and longitude
// with zone 32.
constexpr double kEast0 = 480000.0;
constexpr double kNorth0 = 5390000.0;

// Writes count points and then the first one again, because a GML linear ring has to end where it
// starts: i runs up to count, and i % count leads back to point 0. Four corners give five triples.
// count must be above zero, since the remainder is undefined otherwise.
void appendRing(std::string& out, double x0, double y0, const double (*points)[3], int count) {
    // The longest triple of these models, such as " 480010.000 5390008.000 310.000", takes 31
    // characters. snprintf would cut a longer one without an error, so check this size before
    // using larger offsets.
    char buffer[64];
    for (int i = 0; i <= count; ++i) {
        const double* p = points[i % count];
        std::snprintf(buffer, sizeof buffer, "%s%.3f %.3f %.3f", i ? " " : "", x0 + p[0], y0 + p[1], p[2]);
        out += buffer;
    }
}

void appendPolygon(std::string& out, double x0, double y0, const double (*points)[3], int count) {
    // The position list is one flat run of numbers; srsDimension 3 states that three of them make
    // a point.
    out += "<gml:Polygon><gml:exterior><gml:LinearRing><gml:posList srsDimension=\"3\">";
    appendRing(out, x0, y0, points, count);
    out += "</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>";
}

void appendSurface(std::string& out, const char* kind, double x0, double y0, const double (*points)[3], int count) {
    out += "<bldg:boundedBy><bldg:";
    out += kind;
    out += "><bldg:lod2MultiSurface><gml:MultiSurface><gml:surfaceMember>";
    appendPolygon(out, x0, y0, points, count);
    out += "</gml:surfaceMember></gml:MultiSurface></bldg:lod2MultiSurface></bldg:";
    out += kind;
    out += "></bldg:boundedBy>\n";
}

// A gable house of 10 × 8 m with its ground, and walls drawn with
// wallPoints points each (the bulk of a real model's coordinates).
void appendBuilding(std::string& out, int id, double x0, double y0, int wallPoints) {
    // Listed clockwise as seen from above, so the face normal points down and out of the house.
    // The roof rings below run the other way round and face up.
    static const double ground[4][3] = {{0, 0, 300}, {0, 8, 300}, {10, 8, 300}, {10, 0, 300}};
    // Both roof faces meet at the ridge, y = 4 and height 310, and fall 4 m over 4 m to the eaves
    // at 306, a pitch of 45°.
    static const double south[4][3] = {{0, 0, 306}, {10, 0, 306}, {10, 4, 310}, {0, 4, 310}};
    static const double north[4][3] = {{0, 4, 310}, {10, 4, 310}, {10, 8, 306}, {0, 8, 306}};
    // Room for 400 points, refilled on each call. wallPoints must be even, at least 4 and at most
    // 400: with 2 the step below divides zero by zero, and an odd count runs past the 10 m.
    static double wall[400][3];
    for (int i = 0; i < wallPoints; ++i) {
        // The first half runs along the foot of the wall, the second half comes back along the
        // eaves, so the outline does not cross itself. With 10 points, i = 0 to 4 gives x = 0,
        // 2.5, 5, 7.5, 10 at height 300, and i = 5 to 9 gives 10 down to 0 at height 306.
        const bool up = i >= wallPoints / 2;
        const int k = up ? wallPoints - 1 - i : i;
        wall[i][0] = 10.0 * k / (wallPoints / 2 - 1);
        wall[i][1] = 0;
        wall[i][2] = up ? 306 : 300;
    }
    out += "<core:cityObjectMember><bldg:Building gml:id=\"B" + std::to_string(id) + "\">";
    out += "<bldg:roofType>3100</bldg:roofType>\n";
    appendSurface(out, "GroundSurface", x0, y0, ground, 4);
    appendSurface(out, "RoofSurface", x0, y0, south, 4);
    appendSurface(out, "RoofSurface", x0, y0, north, 4);
    for (int w = 0; w < 4; ++w) appendSurface(out, "WallSurface", x0, y0, wall, wallPoints);
    out += "</bldg:Building></core:cityObjectMember>\n";
}

// A lean-to house: its ground and one roof face.
void appendOneRoofBuilding(std::string& out, int id, double x0, double y0) {
    static const double ground[4][3] = {{0, 0, 300}, {0, 8, 300}, {10, 8, 300}, {10, 0, 300}};
    static const double roof[4][3] = {{0, 0, 306}, {10, 0, 306}, {10, 8, 309}, {0, 8, 309}};
    out += "<core:cityObjectMember><bldg:Building gml:id=\"B" + std::to_string(id) + "\">";
    appendSurface(out, "GroundSurface", x0, y0, ground, 4);
    appendSurface(out, "RoofSurface", x0, y0, roof, 4);
    out += "</bldg:Building></core:cityObjectMember>\n";
}

// wallPoints 0 gives one-roof houses without walls.
std::string cityModel(int buildings, int perRow, double spacing, int wallPoints) {
    // The envelope's srsName is the one place where the document names its coordinate system; the
    // rings carry bare numbers.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<core:CityModel xmlns:core=\"http://www.opengis.net/citygml/2.0\" "
        "xmlns:bldg=\"http://www.opengis.net/citygml/building/2.0\" xmlns:gml=\"http://www.opengis.net/gml\">"
        "<gml:boundedBy><gml:Envelope srsName=\"urn:adv:crs:ETRS89_UTM32*DE_DHHN2016_NH\"><gml:lowerCorner>0 0 0"
        "</gml:lowerCorner><gml:upperCorner>1 1 1</gml:upperCorner></gml:Envelope></gml:boundedBy>\n";
    for (int i = 0; i < buildings; ++i) {
        // Fills the grid row by row. With 150 houses per row and 50 m spacing, house 151 stands in
        // column 1 of row 1, at 480050 / 5390050. The spacing has to stay above the 10 m house
        // length or neighbours overlap.
        const double x = kEast0 + (i % perRow) * spacing;
        const double y = kNorth0 + (i / perRow) * spacing;
        if (wallPoints == 0) {
            appendOneRoofBuilding(out, i, x, y);
        } else {
            appendBuilding(out, i, x, y, wallPoints);
        }
    }
    out += "</core:CityModel>\n";
    return out;
}

double peakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, hence the division. It is the peak of the whole process so
    // far and never falls, so benchmarks that ran earlier count too.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CityGmlPrefilter90MB(benchmark::State& state) {
    // About 21,000 houses over 7.5 × 7 km of one zone-32 tile.
    static const std::string text = cityModel(21000, 150, 50.0, 10);
    // The middle of the tile: 150 columns and 140 rows at 50 m span 7,500 × 7,000 m.
    const auto position = utmToLatLng(kEast0 + 3750, kNorth0 + 3500, 32);
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::string filtered = prefilterCityGmlAround(text, position);
        kept = filtered.size();
        benchmark::DoNotOptimize(filtered.data());
    }
    state.counters["inputMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["keptMB"] = static_cast<double>(kept) / 1e6;
}
BENCHMARK(BM_CityGmlPrefilter90MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CityGmlRead2000Buildings(benchmark::State& state) {
    // Each wall ring has 221 triples, so the four walls of a house bring 884 of its 899 points.
    static const std::string text = cityModel(2000, 50, 30.0, 220);
    std::size_t count = 0;
    for (auto _ : state) {
        const Json buildings = parseCityGmlBuildings(text, std::nullopt, "CityGML · bench.gml");
        count = buildings.size();
    }
    state.counters["inputMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["buildings"] = static_cast<double>(count);
    state.counters["peakRssMiB"] = peakMemoryMiB();
}
BENCHMARK(BM_CityGmlRead2000Buildings)->Unit(benchmark::kMillisecond)->Iterations(3);

// Read time per building must not grow with the document: compare the two
// sizes (10× the houses within 12× the time). Both sizes run for two
// seconds, so the larger is not timed on a single cold first pass only.
void BM_CityGmlReadOneRoofBuildings(benchmark::State& state) {
    const int buildings = static_cast<int>(state.range(0));
    // Not static, unlike the documents above: the function runs for two sizes, and a static text
    // would keep the first one for both.
    const std::string text = cityModel(buildings, 100, 20.0, 0);
    std::size_t count = 0;
    for (auto _ : state) {
        const Json records = parseCityGmlBuildings(text, std::nullopt, "CityGML · bench.gml");
        count = records.size();
    }
    state.counters["inputMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["buildings"] = static_cast<double>(count);
}
BENCHMARK(BM_CityGmlReadOneRoofBuildings)->Arg(1000)->Arg(10000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
