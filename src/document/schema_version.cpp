/*
 * Derives the format version a project needs from the features found in it. requiredSchemaVersion
 * fetches the sections, tests each feature and keeps the highest version whose condition holds;
 * raiseSchemaVersion writes that number back if the stored one is lower. The helpers section, list
 * and anyEntry throw on a wrong shape and name the dotted path, while the DC limit checks treat a
 * wrong shape as the feature being absent. A new feature needs its own need line, and
 * kLatestSchemaVersion must keep matching the highest one.
 */
#include "document/schema_version.hpp"

#include <stdexcept>

namespace vantero {

namespace {

// Lives at file scope so that list can return a reference to it when the key is missing; callers
// then loop over zero entries.
const Json kEmptyList = Json::array();

// The sections the rule reads into must be objects, and the lists it
// searches must be lists; another shape is a broken document, named by its
// dotted path.
const Json& section(const Json& parent, std::string_view key, const std::string& path) {
    // A missing section is passed on as null, not refused, and callers go on reading keys from it.
    const Json& v = jsonAt(parent, key);
    if (!v.is_null() && !v.is_object()) throwShapeError(path);
    return v;
}

const Json& list(const Json& parent, std::string_view key, const std::string& path) {
    const Json& v = jsonAt(parent, key);
    if (v.is_null()) return kEmptyList;
    if (!v.is_array()) throwListShapeError(path);
    return v;
}

// True when pred holds for an entry of the list at path; every entry looked
// at must be an object.
template <typename Pred>
bool anyEntry(const Json& listValue, const std::string& path, Pred pred) {
    // The search stops at the first match, so a malformed entry behind it goes unnoticed. Entry 2
    // of the roofs would be reported as "planner.roofs.2".
    for (std::size_t k = 0; k < listValue.size(); ++k) {
        const Json& item = listValue[k];
        if (!item.is_object()) throwShapeError(path + "." + std::to_string(k));
        if (pred(item, k)) return true;
    }
    return false;
}

// Tests only that the key exists: a key stored with the value null counts too.
bool hasKey(const Json& object, std::string_view key) { return object.is_object() && object.contains(key); }

bool optimizationSource(const Json& o) {
    return textIs(jsonAt(o, "azimuthSource"), "optimization") || textIs(jsonAt(o, "tiltSource"), "optimization");
}

// A roof needs version 6 through its own fields or through one of its mounting settings. The
// roof's own fields come first, so a match there returns before the shape of mountingSettings is
// checked. The index serves only to name the path in an error.
bool roofNeedsVersion6(const Json& roof, std::size_t index) {
    if (isPresent(roof, "pairAzimuth") || optimizationSource(roof)) return true;
    const std::string path = "planner.roofs." + std::to_string(index) + ".mountingSettings";
    const Json& settings = section(roof, "mountingSettings", path);
    if (settings.is_null()) return false;
    for (const auto& [key, value] : settings.items()) {
        if (!value.is_object()) throwShapeError(path + "." + key);
        if (isPresent(value, "pairAzimuth") || optimizationSource(value)) return true;
    }
    return false;
}

// The limit may sit on the inverter as a whole or on a single tracker; one tracker that has the
// key is enough.
bool inverterHasSeparateDcLimits(const Json& inverter) {
    const Json& electrical = jsonAt(inverter, "electrical");
    if (!electrical.is_object()) return false;
    if (electrical.contains("maxDcKw")) return true;
    const Json& trackers = jsonAt(electrical, "trackers");
    if (!trackers.is_array()) return false;
    for (const auto& t : trackers) {
        if (t.is_object() && t.contains("maxDcKw")) return true;
    }
    return false;
}

}  // namespace

bool isGroundProject(const Json& project) {
    return textIs(jsonAt(jsonAt(project, "system"), "installationType"), "ground");
}

bool roofHasTable(const Json& roof) { return hasKey(roof, "table"); }

bool usesModuleTables(const Json& project) {
    const Json& planner = section(project, "planner", "planner");
    return anyEntry(list(planner, "roofs", "planner.roofs"), "planner.roofs",
                    [](const Json& roof, std::size_t) { return roofHasTable(roof); });
}

// Looks at surfaces and roofs only. The system-wide pvResponse is tested separately in
// requiredSchemaVersion and leads to versions 18 and 19.
bool usesPvResponse(const Json& project) {
    const auto has = [](const Json& o, std::size_t) { return isPresent(o, "pvResponse"); };
    return anyEntry(list(section(project, "system", "system"), "surfaces", "system.surfaces"), "system.surfaces", has) ||
           anyEntry(list(section(project, "planner", "planner"), "roofs", "planner.roofs"), "planner.roofs", has);
}

// Covers both the single selected inverter and the inverters in the device list. Wrong shapes give
// false here, so this test never names a path.
bool usesSeparateDcLimits(const Json& project) {
    const Json& selected = jsonAt(jsonAt(project, "electrical"), "selected");
    if (!selected.is_object()) return false;
    if (inverterHasSeparateDcLimits(jsonAt(selected, "inverter"))) return true;
    const Json& devices = jsonAt(selected, "devices");
    if (!devices.is_array()) return false;
    for (const auto& device : devices) {
        if (inverterHasSeparateDcLimits(jsonAt(device, "inverter"))) return true;
    }
    return false;
}

int requiredSchemaVersion(const Json& p) {
    // Fetching the sections up front means a wrongly shaped one throws even if no feature in it
    // would have counted.
    const Json& location = section(p, "location", "location");
    const Json& system = section(p, "system", "system");
    const Json& planner = section(p, "planner", "planner");
    const Json& battery = section(p, "battery", "battery");
    const Json& economics = section(p, "economics", "economics");
    const Json& consumption = section(p, "consumption", "consumption");
    const Json& ggv = section(p, "ggv", "ggv");
    const Json& design = section(p, "electricalDesign", "electricalDesign");
    const Json& groundSite = section(p, "groundSite", "groundSite");
    const Json& groundPark = section(p, "groundPark", "groundPark");
    const Json& roofs = list(planner, "roofs", "planner.roofs");
    const Json& surfaces = list(system, "surfaces", "system.surfaces");
    const Json& obstacles = list(planner, "obstacles", "planner.obstacles");
    const Json& units = list(ggv, "units", "ggv.units");
    const Json& weather = section(location, "weather", "location.weather");
    const Json& measured = section(consumption, "measured", "consumption.measured");
    const Json& pvResponse = section(system, "pvResponse", "system.pvResponse");

    const auto roofHas = [&](std::string_view key) {
        return anyEntry(roofs, "planner.roofs", [key](const Json& r, std::size_t) { return isPresent(r, key); });
    };
    const auto unitHas = [&](std::string_view key) {
        return anyEntry(units, "ggv.units", [key](const Json& u, std::size_t) { return isPresent(u, key); });
    };

    int v = 0;
    // Keeps the maximum, so the order of the calls cannot change the result, only which shape
    // error is thrown first. The condition is evaluated before need is entered, so lower checks
    // still run after a higher version is found. With planner.maxKwp and a unit that has "ev",
    // need(9) sets 9, and need(8) and need(5) leave it there.
    const auto need = [&v](int version, bool condition) {
        if (condition && version > v) v = version;
    };
    need(29, isPresent(section(design, "singleLine", "electricalDesign.singleLine"), "plannedGeneration"));
    need(28, isPresent(p, "quoteRoundtrip"));
    need(27, usesSeparateDcLimits(p));
    need(26, isPresent(p, "yieldUncertainty"));
    need(25, isPresent(p, "mountingExchange"));
    need(24, isPresent(consumption, "timeline") || unitHas("measured") || unitHas("vehicle"));
    need(23, isPresent(system, "electricalYield"));
    need(22, isPresent(design, "backup"));
    need(21, isPresent(p, "inverterRequirements"));
    // A pvResponse on a surface or roof needs 20 whatever its version; on the system alone it
    // needs 18, or 19 when its version is 2.
    need(20, usesPvResponse(p) || isPresent(location, "weatherYears") || numberIs(jsonAt(weather, "version"), 2));
    need(19, numberIs(jsonAt(pvResponse, "version"), 2));
    need(18, isPresent(system, "pvResponse") || isPresent(p, "analysisWorkspace") ||
                 isPresent(measured, "intervalKwh") || isPresent(consumption, "management") ||
                 isPresent(design, "studies") ||
                 anyEntry(list(design, "cables", "electricalDesign.cables"), "electricalDesign.cables",
                          [](const Json& c, std::size_t) { return isPresent(c, "segments"); }));
    // A groundPark by itself needs 16; a market entry or a contract of kind "market" lifts it to
    // 17.
    need(17, isPresent(groundSite, "agri") || roofHas("tracker") || isPresent(groundPark, "market") ||
                 textIs(jsonAt(section(groundPark, "contract", "groundPark.contract"), "kind"), "market"));
    need(16, isPresent(p, "groundPark"));
    need(15, isPresent(planner, "terrain"));
    need(14, usesModuleTables(p));
    need(13, isGroundProject(p) || isPresent(p, "groundSite"));
    need(12, numberIs(jsonAt(design, "version"), 2));
    need(11, textIs(jsonAt(planner, "shadingModel"), "scene3d") || numberIs(jsonAt(planner, "layoutVersion"), 3) ||
                 isPresent(p, "electricalDesign") || roofHas("bifacial") ||
                 anyEntry(surfaces, "system.surfaces", [](const Json& s, std::size_t) { return isPresent(s, "bifacial"); }));
    need(10, hasKey(economics, "priceReview"));
    need(9, isPresent(consumption, "measured") || isPresent(planner, "maxKwp"));
    need(8, unitHas("ev"));
    need(7, roofHas("dormerKind") || roofHas("parentRoofId") ||
                anyEntry(obstacles, "planner.obstacles", [](const Json& o, std::size_t) { return isPresent(o, "roofId"); }));
    // roofNeedsVersion6 takes the entry and its index, just as anyEntry calls its predicate, so it
    // is passed directly.
    need(6, anyEntry(roofs, "planner.roofs", roofNeedsVersion6));
    need(5, isPresent(p, "ggv") || isPresent(p, "integratedStorage"));
    // Comparing with true accepts only the JSON boolean; a text "true" or the number 1 does not
    // count.
    need(4, textIs(jsonAt(system, "installationType"), "balcony") || numberIs(jsonAt(system, "phases"), 1) ||
                textIs(jsonAt(battery, "coupling"), "dc") || jsonAt(economics, "unpaidExport") == true ||
                jsonAt(section(p, "phaseComparison", "phaseComparison"), "enabled") == true);
    need(3, roofHas("manualLayout") || isPresent(p, "materialExtras"));
    need(2, isPresent(p, "variant") || isPresent(location, "weather") || jsonAt(planner, "shadingEnabled") == true);
    return v;
}

void raiseSchemaVersion(Json& project) {
    // Computed before anything is written, so a shape error leaves the project untouched.
    const int needed = requiredSchemaVersion(project);
    if (needed == 0) return;
    // A missing schemaVersion reads as 0 and is therefore set. With 12 stored and 9 needed, 12
    // stays.
    if (readNumber(jsonAt(project, "schemaVersion"), 0.0) < needed) project["schemaVersion"] = needed;
}

}  // namespace vantero
