/*
 * Turns one of three constant rows into a full project document and calculates it with and without
 * battery storage. buildExampleProject opens the example project held in the reference data,
 * overwrites customer, roof, consumption, battery and cost fields, and opens the result once more.
 * The order counts: the planner layout is recomputed and adopted before location and surfaces are
 * read, because irradiation, inverter size and investment are derived from the adopted project.
 * runExampleCalculation wraps this in one call from JSON to JSON, so it can serve as a background
 * task.
 */
#include "presentation/example_projects.hpp"

#include <cmath>

#include "document/format_error.hpp"
#include "document/planning_workflow.hpp"
#include "document/project_document.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/price_status.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"
#include "layout/roof_face.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {

namespace {

// powerKw and usableKwh describe the battery. The power of the plant itself is not in the row; it
// is summed from the surfaces after the layout has been adopted.
struct ExampleRow {
    const char* name;
    double width, depth, tilt;
    const char* mounting;
    double rowGap, annualKwh, usableKwh, powerKw, investBattery;
};

// A new row needs kExampleProjectCount raised and its name added to exampleProjectNames, which
// picks the rows by explicit index.
constexpr ExampleRow kExamples[kExampleProjectCount] = {
    {"Einfamilienhaus · Steildach", 10, 7, 35, "pitched", 0.02, 4500, 8, 4, 5900},
    {"Gewerbe · Ost/West 10°", 16, 12, 10, "eastWest", 0.4, 15000, 16, 8, 10000},
    {"Freifläche · Süd", 18, 18, 25, "ground", 2.5, 22000, 24, 12, 14000}};

constexpr double kOriginLat = 51.2;
constexpr double kOriginLng = 7.1;

// Fields without content are present as empty strings instead of being left out.
Json exampleInstaller() {
    const std::string empty;
    return Json::object({{"name", "Vantero · Produktvorführung"},
                         {"contact", empty},
                         {"phone", empty},
                         {"email", empty},
                         {"web", empty},
                         {"street", empty},
                         {"city", empty},
                         {"logo", empty}});
}

}  // namespace

const std::vector<std::string>& exampleProjectNames() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names{kExamples[0].name, kExamples[1].name, kExamples[2].name};
    return names;
}

Json buildExampleProject(const Json& referenceData, int index) {
    // Must come before the array access: -1 and 3 both fail here, 0 to 2 pass.
    requireCondition(index >= 0 && index < kExampleProjectCount, kUnknownExampleProject);
    const ExampleRow& row = kExamples[index];
    // The fixed installer travels through every opening, so no company
    // profile of the workspace reaches the examples.
    const ProjectDocumentService documents(referenceData, exampleInstaller());
    Json project = documents.openProjectDocument(jsonAt(referenceData, "exampleProject"));
    project["planningWorkflow"] = defaultPlanningWorkflow(true);
    Json& meta = project["meta"];
    meta["title"] = row.name;
    meta["customerName"] = "MUSTERPLANUNG · Fiktiver Beispielkunde";
    meta["customerStreet"] = "Beispielstandort ohne Kundenbezug";
    meta["customerCity"] = "Deutschland";
    meta["date"] = "2026-09-13";
    meta["projectNo"] = "DEMO-" + std::to_string(index + 1);
    project["installer"] = exampleInstaller();
    // These sections would belong to the source project and not to the plant laid out below.
    // Erasing a key that is absent changes nothing.
    for (const char* key : {"electrical", "batterySelection", "variant", "materialExtras"}) project.erase(key);
    project["offerItems"] = Json::array();

    const LocalProjection projection = initLocalProjection({kOriginLat, kOriginLng});
    Json points = Json::array();
    // The corners go around the rectangle, for the first row (0,0), (10,0), (10,7), (0,7), so the
    // outline does not cross itself. The first corner is not repeated.
    for (const LocalPoint corner : {LocalPoint{0, 0}, LocalPoint{row.width, 0}, LocalPoint{row.width, row.depth},
                                    LocalPoint{0, row.depth}}) {
        const LatLng p = projection.toLatLng(corner);
        points.push_back(Json::array({p.lat, p.lng}));
    }
    Json planner = defaultPlannerSection();
    planner["orientation"] = "portrait";
    RoofFaceOptions options;
    options.name = row.name;
    options.tilt = Json(row.tilt);
    options.azimuth = Json(0);
    options.mounting = row.mounting;
    Json roof = newRoofFace(points, options);
    // Set before the recompute, so the layout is calculated with the row's own gap.
    roof["rowGap"] = row.rowGap;
    planner["roofs"] = Json::array({std::move(roof)});
    planner = recomputePlannerLayout(std::move(planner));
    // Replaces the whole document, so the reference meta taken above must not be used after this
    // line.
    project = adoptLayoutIntoProject(project, planner);

    Json& location = project["location"];
    const Json irradiation =
        referenceMonthlyIrradiation(referenceData, readNumber(jsonAt(location, "lat")), readNumber(jsonAt(location, "lon")));
    for (const auto& [key, value] : irradiation.items()) location[key] = value;

    double power = 0;
    const Json& surfaces = jsonAt(project["system"], "surfaces");
    // Without a surface list the power stays 0, and inverter size and investment become 0 with it.
    // With 10 kWp they become 9 kW and 12000.
    if (surfaces.is_array())
        for (const Json& surface : surfaces) power = sumSurfaceKwp(power, surface);
    Json& system = project["system"];
    system["commissioningDate"] = "2026-11-01";
    system["inverterKw"] = 0.9 * power;
    Json& consumption = project["consumption"];
    consumption["annualKwh"] = row.annualKwh;
    consumption["heatPump"]["enabled"] = false;
    consumption["ev"]["enabled"] = false;
    Json& battery = project["battery"];
    battery["enabled"] = true;
    battery["usableKwh"] = row.usableKwh;
    battery["powerKw"] = row.powerKw;
    Json& economics = project["economics"];
    economics["invest"] = std::round(1200 * power);
    economics["investBattery"] = row.investBattery;

    // The edited document goes through opening again, and prices are confirmed on that opened copy
    // because it is the one returned.
    Json opened = documents.openProjectDocument(project);
    confirmPriceReview(opened);
    return opened;
}

Json runExampleCalculation(const Json& input) {
    const Json& referenceData = jsonAt(input, "data");
    const Json& indexValue = jsonAt(input, "index");
    // A missing index or a fraction such as 1.5 fails with the same message as an index out of
    // range.
    requireCondition(indexValue.is_number_integer(), kUnknownExampleProject);
    const Json project = buildExampleProject(referenceData, indexValue.get<int>());
    const CalculationEngine engine(referenceData);
    Json withStorage = calculateEnergyBalance(engine, project);
    const Json variant = deriveVariant(project, "demo", "Ohne Speicher", true);
    Json withoutStorage = calculateEnergyBalance(engine, variant);
    return Json::array({std::move(withStorage), std::move(withoutStorage)});
}

}  // namespace vantero
