#include "document/schema_version.hpp"

#include <stdexcept>

namespace vantero {

namespace {

const Json kEmptyList = Json::array();

// The sections the rule reads into must be objects, and the lists it
// searches must be lists; another shape is a broken document.
const Json& section(const Json& parent, std::string_view key) {
    const Json& v = jsonAt(parent, key);
    if (!v.is_null() && !v.is_object()) {
        throw std::runtime_error("Projektdatei: \"" + std::string(key) + "\" hat eine ungültige Form.");
    }
    return v;
}

const Json& list(const Json& parent, std::string_view key) {
    const Json& v = jsonAt(parent, key);
    if (v.is_null()) return kEmptyList;
    if (!v.is_array()) {
        throw std::runtime_error("Projektdatei: \"" + std::string(key) + "\" muss eine Liste sein.");
    }
    return v;
}

const Json& entry(const Json& item) {
    if (!item.is_object()) throw std::runtime_error("Projektdatei: Listeneintrag hat eine ungültige Form.");
    return item;
}

template <typename Pred>
bool anyEntry(const Json& listValue, Pred pred) {
    for (const auto& item : listValue) {
        if (pred(entry(item))) return true;
    }
    return false;
}

bool hasKey(const Json& object, std::string_view key) { return object.is_object() && object.contains(key); }

bool optimizationSource(const Json& o) {
    return textIs(jsonAt(o, "azimuthSource"), "optimization") || textIs(jsonAt(o, "tiltSource"), "optimization");
}

bool roofNeedsVersion6(const Json& roof) {
    if (isPresent(roof, "pairAzimuth") || optimizationSource(roof)) return true;
    const Json& settings = section(roof, "mountingSettings");
    if (settings.is_null()) return false;
    for (const auto& [key, value] : settings.items()) {
        const Json& s = entry(value);
        if (isPresent(s, "pairAzimuth") || optimizationSource(s)) return true;
    }
    return false;
}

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
    const Json& planner = section(project, "planner");
    return anyEntry(list(planner, "roofs"), [](const Json& roof) { return roofHasTable(roof); });
}

bool usesPvResponse(const Json& project) {
    const auto has = [](const Json& o) { return isPresent(o, "pvResponse"); };
    return anyEntry(list(section(project, "system"), "surfaces"), has) ||
           anyEntry(list(section(project, "planner"), "roofs"), has);
}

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
    const Json& location = section(p, "location");
    const Json& system = section(p, "system");
    const Json& planner = section(p, "planner");
    const Json& battery = section(p, "battery");
    const Json& economics = section(p, "economics");
    const Json& consumption = section(p, "consumption");
    const Json& ggv = section(p, "ggv");
    const Json& design = section(p, "electricalDesign");
    const Json& groundSite = section(p, "groundSite");
    const Json& groundPark = section(p, "groundPark");
    const Json& roofs = list(planner, "roofs");
    const Json& surfaces = list(system, "surfaces");
    const Json& obstacles = list(planner, "obstacles");
    const Json& units = list(ggv, "units");
    const Json& weather = section(location, "weather");
    const Json& measured = section(consumption, "measured");
    const Json& pvResponse = section(system, "pvResponse");

    const auto roofHas = [&](std::string_view key) {
        return anyEntry(roofs, [key](const Json& r) { return isPresent(r, key); });
    };
    const auto unitHas = [&](std::string_view key) {
        return anyEntry(units, [key](const Json& u) { return isPresent(u, key); });
    };

    int v = 0;
    const auto need = [&v](int version, bool condition) {
        if (condition && version > v) v = version;
    };
    need(29, isPresent(section(design, "singleLine"), "plannedGeneration"));
    need(28, isPresent(p, "quoteRoundtrip"));
    need(27, usesSeparateDcLimits(p));
    need(26, isPresent(p, "yieldUncertainty"));
    need(25, isPresent(p, "mountingExchange"));
    need(24, isPresent(consumption, "timeline") || unitHas("measured") || unitHas("vehicle"));
    need(23, isPresent(system, "electricalYield"));
    need(22, isPresent(design, "backup"));
    need(21, isPresent(p, "inverterRequirements"));
    need(20, usesPvResponse(p) || isPresent(location, "weatherYears") || numberIs(jsonAt(weather, "version"), 2));
    need(19, numberIs(jsonAt(pvResponse, "version"), 2));
    need(18, isPresent(system, "pvResponse") || isPresent(p, "analysisWorkspace") ||
                 isPresent(measured, "intervalKwh") || isPresent(consumption, "management") ||
                 isPresent(design, "studies") ||
                 anyEntry(list(design, "cables"), [](const Json& c) { return isPresent(c, "segments"); }));
    need(17, isPresent(groundSite, "agri") || roofHas("tracker") || isPresent(groundPark, "market") ||
                 textIs(jsonAt(section(groundPark, "contract"), "kind"), "market"));
    need(16, isPresent(p, "groundPark"));
    need(15, isPresent(planner, "terrain"));
    need(14, usesModuleTables(p));
    need(13, isGroundProject(p) || isPresent(p, "groundSite"));
    need(12, numberIs(jsonAt(design, "version"), 2));
    need(11, textIs(jsonAt(planner, "shadingModel"), "scene3d") || numberIs(jsonAt(planner, "layoutVersion"), 3) ||
                 isPresent(p, "electricalDesign") || roofHas("bifacial") ||
                 anyEntry(surfaces, [](const Json& s) { return isPresent(s, "bifacial"); }));
    need(10, hasKey(economics, "priceReview"));
    need(9, isPresent(consumption, "measured") || isPresent(planner, "maxKwp"));
    need(8, unitHas("ev"));
    need(7, roofHas("dormerKind") || roofHas("parentRoofId") ||
                anyEntry(obstacles, [](const Json& o) { return isPresent(o, "roofId"); }));
    need(6, anyEntry(roofs, roofNeedsVersion6));
    need(5, isPresent(p, "ggv") || isPresent(p, "integratedStorage"));
    need(4, textIs(jsonAt(system, "installationType"), "balcony") || numberIs(jsonAt(system, "phases"), 1) ||
                textIs(jsonAt(battery, "coupling"), "dc") || jsonAt(economics, "unpaidExport") == true ||
                jsonAt(section(p, "phaseComparison"), "enabled") == true);
    need(3, roofHas("manualLayout") || isPresent(p, "materialExtras"));
    need(2, isPresent(p, "variant") || isPresent(location, "weather") || jsonAt(planner, "shadingEnabled") == true);
    return v;
}

void raiseSchemaVersion(Json& project) {
    const int needed = requiredSchemaVersion(project);
    if (needed == 0) return;
    if (readNumber(jsonAt(project, "schemaVersion"), 0.0) < needed) project["schemaVersion"] = needed;
}

}  // namespace vantero
