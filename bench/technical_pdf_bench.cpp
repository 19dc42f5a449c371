// The technical documents at their largest, on one core: the open points
// PDF with 1,000 points and the hand-over material list with 340 positions
// (the most a material list holds). Target: under 2 s each.
#include <benchmark/benchmark.h>

#include <string>

#include "asset_file.hpp"
#include "exports/document_builders.hpp"
#include "exports/material_list.hpp"
#include "exports/open_points.hpp"

using namespace vantero;

namespace {

// Filled by position, regular before bold. Both benchmarks call this before their loops, so
// reading the font files is not measured.
ExportFonts fonts() {
    return {bench::readAssetFile("fonts/NotoSans-Regular.ttf"), bench::readAssetFile("fonts/NotoSans-Bold.ttf")};
}

// Called inside both timed loops, so each iteration also parses this small text.
Json project() {
    return parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg"},
                         "installer": {"name": "Sonnenbau GmbH", "logo": ""}})");
}

Json materialList(int positions) {
    Json list = parseJson(R"({
      "format": "vantero.material-list", "formatVersion": 1,
      "project": {"id": "p-17", "number": "2025-041", "title": "PV Haus Berg",
                  "customer": {"name": "Familie Berg", "street": "Lindenweg 3", "city": "Bonn"},
                  "variant": {"id": "p-17", "groupId": "p-17", "name": "Ausgangsplanung"}},
      "items": [], "generatedAt": "2025-03-02T08:30:00.123Z", "fingerprint": "",
      "notice": "Technische Übergabe-Stückliste ohne Preise und Angebotslogik. Mengen und Artikel vor der Weiterverwendung prüfen."
    })");
    for (int k = 0; k < positions; ++k) {
        // Every fourth item is manual, starting with k = 3, and carries no product id or
        // manufacturer. 340 positions give 85 manual and 255 planned items.
        const bool manual = k % 4 == 3;
        list["items"].push_back(Json::object({{"positionId", std::string("p").append(std::to_string(k))},
                                              {"source", manual ? "manual" : "planning"},
                                              {"productId", manual ? "" : "art-" + std::to_string(k)},
                                              {"category", "mounting"},
                                              {"categoryLabel", "Montagesystem"},
                                              {"manufacturer", manual ? "" : "Schienenbau AG"},
                                              {"articleNumber", "MS-" + std::to_string(1000 + k)},
                                              {"name", "Dachhaken Typ " + std::to_string(k) + " für Ziegeldach, Edelstahl"},
                                              {"quantity", 4.0 + k},
                                              {"quantityStatus", "defined"},
                                              {"unit", "Stück"},
                                              {"notes", k % 10 == 0 ? "Vor Ort Sparrenabstand prüfen" : ""}}));
    }
    // Equals the number of k below positions with k % 4 == 3: 1 gives 0, 4 gives 1, 340 gives 85.
    // Whoever changes the pattern in the loop must change this division too, or the summary no
    // longer matches the items.
    const int manual = positions / 4;
    list["summary"] = Json::object({{"positions", positions}, {"automaticPositions", positions - manual},
                                    {"manualPositions", manual}, {"openQuantities", 0}});
    // Computed last, once items and summary are in place, because the whole list is its input.
    list["fingerprint"] = computeMaterialListFingerprint(list);
    return list;
}

void BM_OpenPointsPdf1000(benchmark::State& state) {
    const ExportFonts f = fonts();
    // One position is enough here, since the load comes from the points.
    const Json list = materialList(1);
    std::vector<HandoverOpenPoint> points;
    for (int k = 0; k < 1000; ++k) {
        // k = 0, 3, up to 999 become warnings, 334 in all; the other 666 are info.
        points.push_back({std::string("p").append(std::to_string(k)), k % 3 == 0 ? "warning" : "info", "Stückliste",
                          "Menge offen: Dachhaken Typ " + std::to_string(k),
                          "Menge vor der Übergabe an Einkauf oder Fremdsystem festlegen."});
    }
    const Json json = openPointsToJson(points);
    std::size_t bytes = 0;
    // Keeping the size makes use of the result, so the compiler cannot treat the PDF as unneeded.
    // The counter shows the length of the last one.
    for (auto _ : state) bytes = buildOpenPointsPdf(list, json, project(), f).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OpenPointsPdf1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HandoverMaterialListPdf340(benchmark::State& state) {
    const ExportFonts f = fonts();
    // Built with its summary and fingerprint before the loop, which only reads it.
    const Json list = materialList(340);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = buildHandoverMaterialListPdf(list, project(), f).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HandoverMaterialListPdf340)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
