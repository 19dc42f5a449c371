// Reading site boundary files at the size limit and checking a full
// terrain grid against a full site. Targets: readGeodataFile of a 2 MiB
// GeoJSON and of a 2 MiB KML, each with 120 polygons of 200 corners, under
// 150 ms each; parseTerrainCsv of 1,089 points with the check against 20
// areas under 20 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geodata/site_boundary_export.hpp"
#include "geodata/site_boundary_import.hpp"
#include "geodata/terrain_dialog_state.hpp"
#include "layout/local_projection.hpp"
#include "ring_polygon.hpp"
#include "planner/area_from_dimensions.hpp"

namespace {

using namespace vantero;

using bench::ringPolygon;

// 20 site areas of 200 corners 40 m apart and 100 round exclusions south
// of them: the most one file may hold.
Json fullSitePlanner() {
    const LocalProjection projection = initLocalProjection({51.0, 7.0});
    Json planner = parseJson(R"({"version": 1, "layoutVersion": 2, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "orientation": "auto", "roofs": [], "obstacles": []})");
    for (int r = 0; r < 20; ++r) {
        Json area = newGroundAreaFromPolygon(ringPolygon(projection, (r % 5) * 40.0, (r / 5) * 40.0, 15.0, 200),
                                             "Fläche " + std::to_string(r + 1));
        area["dataSource"] = "Vermessung 2026";
        area["sourceKind"] = "survey";
        planner["roofs"].push_back(std::move(area));
    }
    for (int o = 0; o < 100; ++o) {
        Json exclusion = Json::object();
        exclusion["name"] = "Ausschluss " + std::to_string(o + 1);
        exclusion["polygon"] = ringPolygon(projection, (o % 20) * 10.0, -40.0 - (o / 20) * 10.0, 3.0, 200);
        exclusion["groundRole"] = "exclusion";
        exclusion["heightM"] = 0.0;
        exclusion["baseHeightM"] = 0.0;
        planner["obstacles"].push_back(std::move(exclusion));
    }
    return planner;
}

Json fullSiteProject() {
    Json project = parseJson(R"({"system":{"installationType":"ground"},"groundSite":{"sourceKind":"survey"}})");
    project["planner"] = fullSitePlanner();
    return project;
}

// Trailing blanks up to the size limit: both readers take them.
std::string padded(std::string text) {
    if (text.size() < kGeodataFileLimit) text.append(kGeodataFileLimit - text.size(), ' ');
    return text;
}

void BM_ReadGeoJson2MiB(benchmark::State& state) {
    // Indented the file would pass the limit; compact with blanks it fills it.
    const std::string text = padded(writeJson(siteBoundariesToGeoJson(fullSiteProject())));
    for (auto _ : state) benchmark::DoNotOptimize(readGeodataFile(text, "grenzen.geojson"));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadGeoJson2MiB)->Unit(benchmark::kMillisecond);

void BM_ReadKml2MiB(benchmark::State& state) {
    const std::string text = padded(siteBoundariesToKml(fullSiteProject()));
    for (auto _ : state) benchmark::DoNotOptimize(readGeodataFile(text, "grenzen.kml"));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadKml2MiB)->Unit(benchmark::kMillisecond);

// One ring whose coordinates text fills the file: read once, refused for
// its size.
void BM_ReadKmlLongCoordinates(benchmark::State& state) {
    std::string coordinates;
    while (coordinates.size() < kGeodataFileLimit - 200) coordinates += "7.00001,51.00001 ";
    const std::string text = "<kml><Placemark><Polygon><outerBoundaryIs><coordinates>" + coordinates +
                             "</coordinates></outerBoundaryIs></Polygon></Placemark></kml>";
    for (auto _ : state) {
        try {
            readGeodataFile(text, "f.kml");
        } catch (const FormatError&) {
        }
    }
}
BENCHMARK(BM_ReadKmlLongCoordinates)->Unit(benchmark::kMillisecond);

// One "\neast,north,height" line.
void csvLine(std::string& csv, int east, int north, double height) {
    csv += '\n';
    csv += std::to_string(east);
    csv += ',';
    csv += std::to_string(north);
    csv += ',';
    csv += std::to_string(height);
}

void BM_TerrainCsv1089WithCheck(benchmark::State& state) {
    Json planner = fullSitePlanner();
    planner["obstacles"] = Json::array();
    TerrainModelDialogState dialog = initTerrainDialogState(planner);
    dialog.baseRecord = parseJson(R"({"origin":[51.0,7.0],"source":"DGM1","sourceDate":"2025-06-01",
        "datum":"DHHN2016","accuracyM":0.2,"horizontalAccuracyM":0.5})");
    dialog.csvText = "east_m,north_m,elevation_m";
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            csvLine(dialog.csvText, -100 + 10 * i, -100 + 10 * j, 100.0 + 0.01 * i * j);
    for (auto _ : state) benchmark::DoNotOptimize(buildTerrainFromDialog(dialog));
}
BENCHMARK(BM_TerrainCsv1089WithCheck)->Unit(benchmark::kMillisecond);

}  // namespace
