#include "electrician_plan/planned_generation.hpp"

#include <algorithm>
#include <cmath>

#include "document/trim_text.hpp"
#include "electrician_plan/planned_generation_record.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

const Json& emptyList() {
    static const Json list = Json::array();
    return list;
}

// roof.surfaces of the adopted layout; anything but a list counts as none.
const Json& roofSurfaces(const Json& project) {
    const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
    return surfaces.is_array() ? surfaces : emptyList();
}

// readNumber cut toward zero; held within what a count can mean, so a
// broken value cannot overflow the conversion.
long long wholeNumber(const Json& value) {
    const double number = readNumber(value);
    if (!std::isfinite(number)) return 0;
    return static_cast<long long>(std::trunc(std::clamp(number, -1e15, 1e15)));
}

std::size_t surfaceModuleCount(const Json& surface) {
    const Json& modules = jsonAt(surface, "modules");
    return modules.is_array() ? modules.size() : 0;
}

const std::string& moduleText(const Json& planned) {
    return jsonAt(planned, "modules").get_ref<const std::string&>();
}

const char* const kStaleSentence =
    "Geplante SLD-Verschaltung passt nicht mehr zur Belegung. Zuordnung prüfen und erneut übernehmen.";

}  // namespace

Json defaultPlannedGeneration() {
    return Json::object({{"version", 1},
                         {"enabled", false},
                         {"inverterName", ""},
                         {"units", 1},
                         {"strings", Json::array()},
                         {"roofStamp", ""}});
}

Json readPlannedGeneration(const Json& project) {
    Json record = defaultPlannedGeneration();
    const Json& stored = jsonAt(jsonAt(jsonAt(project, "electricalDesign"), "singleLine"), "plannedGeneration");
    if (stored.is_object()) assignEntries(record, stored);
    return record;
}

bool isPlannedGenerationEnabled(const Json& project) {
    const Json record = readPlannedGeneration(project);
    const Json& enabled = jsonAt(record, "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

std::string computeRoofLayoutStamp(const Json& project) {
    const Json& roof = jsonAt(project, "roof");
    const Json& system = jsonAt(project, "system");
    Json input = Json::object();
    input["spec"] = jsonAt(roof, "spec");
    input["surfaces"] = jsonAt(roof, "surfaces");
    input["moduleId"] = jsonAt(jsonAt(project, "planner"), "moduleId");
    input["moduleCount"] = jsonAt(system, "moduleCount");
    input["modulePowerWp"] = jsonAt(system, "modulePowerWp");
    return fingerprint(input);
}

void validatePlannedStrings(const Json& project, const Json& record) {
    validatePlannedGenerationRecord(record);
    requireCondition(!isGroundParkProject(project),
                     "Geplante Einzelstrings sind für Dachanlagen vorgesehen. Den Freiflächenpark im Parkplaner "
                     "verschalten.");
    const Json& surfaces = roofSurfaces(project);
    // One flag per module of each surface used so far, over the whole record.
    std::vector<std::vector<bool>> used(surfaces.size());
    for (const Json& planned : jsonAt(record, "strings")) {
        const long long r = wholeNumber(jsonAt(planned, "roofIndex"));
        requireCondition(r >= 0 && r < static_cast<long long>(surfaces.size()),
                         "Dachfläche des geplanten Strings fehlt.");
        const Json& surface = surfaces[static_cast<std::size_t>(r)];
        const std::size_t m = surfaceModuleCount(surface);
        std::vector<bool>& taken = used[static_cast<std::size_t>(r)];
        if (taken.size() != m) taken.assign(m, false);
        for (const int i : parseModuleNumbers(moduleText(planned))) {
            const auto index = static_cast<std::size_t>(i);
            requireCondition(index < m, "Modul " + std::to_string(i + 1) + " fehlt auf " +
                                            valueText(jsonAt(surface, "name")) + ".");
            requireCondition(!taken[index], "Modul " + std::to_string(r + 1) + "." + std::to_string(i + 1) +
                                                " ist mehreren Strings zugeordnet.");
            taken[index] = true;
        }
    }
}

bool isRoofStampCurrent(const Json& project) {
    if (!isPlannedGenerationEnabled(project)) return false;
    const Json record = readPlannedGeneration(project);
    try {
        validatePlannedStrings(project, record);
    } catch (const FormatError&) {
        return false;
    }
    const Json& stamp = jsonAt(record, "roofStamp");
    return stamp.is_string() && stamp.get_ref<const std::string&>() == computeRoofLayoutStamp(project);
}

std::optional<Json> resolvePlannedGeneration(const Json& project) {
    if (!isRoofStampCurrent(project)) return std::nullopt;
    const Json record = readPlannedGeneration(project);
    const Json& surfaces = roofSurfaces(project);
    Json resolved = Json::object();
    resolved["sldPlanned"] = true;
    resolved["units"] = wholeNumber(jsonAt(record, "units"));
    resolved["inverter"] = Json::object({{"name", jsonAt(record, "inverterName")}});
    Json strings = Json::array();
    for (const Json& planned : jsonAt(record, "strings")) {
        const long long r = wholeNumber(jsonAt(planned, "roofIndex"));
        const std::vector<int> indices = parseModuleNumbers(moduleText(planned));
        Json entry = Json::object();
        entry["id"] = jsonAt(planned, "id");
        entry["device"] = wholeNumber(jsonAt(planned, "device")) - 1;
        entry["tracker"] = wholeNumber(jsonAt(planned, "mppt")) - 1;
        entry["roofIndex"] = r;
        entry["surface"] = jsonAt(surfaces[static_cast<std::size_t>(r)], "name");
        entry["moduleIndices"] = indices;
        entry["length"] = indices.size();
        strings.push_back(std::move(entry));
    }
    resolved["strings"] = std::move(strings);
    return resolved;
}

std::vector<std::string> checkPlannedStrings(const Json& project) {
    if (!isPlannedGenerationEnabled(project)) return {};
    const std::optional<Json> resolved = resolvePlannedGeneration(project);
    if (!resolved) return {kStaleSentence};
    std::vector<std::string> sentences = {
        "Gerät und Strings sind als geplante Verschaltung übernommen. Elektrische Auslegung, Heißspannung, "
        "Stromgrenzen und Herstellerfreigaben bleiben separat zu prüfen."};
    long long assigned = 0;
    const Json& strings = (*resolved)["strings"];
    for (const Json& entry : strings) assigned += entry["length"].get<long long>();
    const long long total = wholeNumber(jsonAt(jsonAt(project, "system"), "moduleCount"));
    if (assigned < total) {
        sentences.push_back(std::to_string(total - assigned) + " Module sind noch keinem geplanten String zugeordnet.");
    }
    const long long units = (*resolved)["units"].get<long long>();
    for (long long k = 1; k <= units; ++k) {
        bool planned = false;
        for (const Json& entry : strings) planned = planned || entry["device"].get<long long>() == k - 1;
        if (!planned) sentences.push_back("Wechselrichter " + std::to_string(k) + ": Strings noch zu planen.");
    }
    return sentences;
}

Json applyPlannedGenerationEdit(const Json& project, const Json& edited) {
    requireCondition(edited.is_object(), "Geplante SLD-Verschaltung ungültig.");
    Json copy = deepCopyJson(edited);
    validatePlannedGenerationRecord(copy);
    const Json& enabled = jsonAt(copy, "enabled");
    if (enabled.is_boolean() && enabled.get<bool>()) {
        validatePlannedStrings(project, copy);
        copy["roofStamp"] = computeRoofLayoutStamp(project);
    }
    return copy;
}

}  // namespace vantero
