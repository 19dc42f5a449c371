/*
 * Freezes roof results as manual layouts and writes a planner's layout as text for comparison.
 * Both take the module rectangles from the plane part of each roof's result. A frozen layout also
 * carries the stamp of the roof and planner it was made from, so that a stamp computed later can
 * be compared with it.
 */
#include "layout/layout_signature.hpp"

#include "document/schema_version.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

namespace {

const Json& planeModulesOf(const Json& roof) { return jsonAt(jsonAt(jsonAt(roof, "result"), "plane"), "modules"); }

}  // namespace

Json freezeRoofLayout(const Json& roof, const Json& planner, Json modules) {
    Json manual = Json::object();
    manual["stamp"] = computeLayoutStamp(roof, planner);
    // The orientation still comes from the roof's result, even when the caller passes other
    // modules, so the two must fit together.
    manual["orientation"] = jsonAt(jsonAt(roof, "result"), "orientation");
    manual["modules"] = std::move(modules);
    return manual;
}

void pinCurrentLayoutsAsManual(Json& planner) {
    if (!planner.is_object() || !planner.contains("roofs") || !planner["roofs"].is_array()) return;
    Json& roofs = planner["roofs"];
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        if (!roofs[i].is_object()) continue;
        // The stamp ignores manual layouts, so pinning one roof leaves the
        // stamps of the others unchanged.
        Json manual = freezeRoofLayout(roofs[i], planner, planeModulesOf(roofs[i]));
        planner["roofs"][i]["manualLayout"] = std::move(manual);
    }
}

std::string layoutSignature(const Json& planner) {
    Json list = Json::array();
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            Json entry = Json::object();
            entry["mounting"] = jsonAt(roof, "mounting");
            entry["azimuth"] = surfaceAzimuth(roof);
            entry["tilt"] = jsonAt(roof, "tilt");
            if (roofHasTable(roof)) entry["table"] = roof["table"];
            entry["modules"] = planeModulesOf(roof);
            list.push_back(std::move(entry));
        }
    }
    // The roofs stay in planner order, so the same roofs in another order give another text. A
    // planner without a roofs array gives the text of an empty list.
    return canonicalJson(list);
}

bool isRoofLaidOut(const Json& roof) { return readNumber(jsonAt(jsonAt(roof, "result"), "count")) > 0.0; }

}  // namespace vantero
