/*
 * Keeps planned strings tied to the roof layout they were drawn up for. applyPlannedGenerationEdit
 * checks an edited record and, if it is switched on, stamps it with a hash of the layout; the
 * caller has to store the returned copy. Later queries read the stored record over its defaults,
 * and currentPlan accepts it only when it is switched on, passes the checks again and carries the
 * hash of the present layout. resolvePlannedGeneration and checkPlannedStrings both go through
 * currentPlan, so they agree on when a plan is stale.
 */
#include "electrician_plan/planned_generation.hpp"

#include <algorithm>
#include <cmath>

#include "document/count_text.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/planned_generation_record.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

// Static, so that roofSurfaces can return a reference that outlives the call.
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
    // Must come before the clamp, which passes NaN through to a cast with undefined behaviour.
    // Infinity also becomes 0 rather than the bound; 2.9 becomes 2.
    if (!std::isfinite(number)) return 0;
    return static_cast<long long>(std::trunc(std::clamp(number, -1e15, 1e15)));
}

// A surface without a module list has 0 modules, so checkStringsAgainstLayout refuses any module
// number on it.
std::size_t surfaceModuleCount(const Json& surface) {
    const Json& modules = jsonAt(surface, "modules");
    return modules.is_array() ? modules.size() : 0;
}

// get_ref throws when the value is not a string, so the record has to pass
// validatePlannedGenerationRecord before this is called.
const std::string& moduleText(const Json& planned) {
    return jsonAt(planned, "modules").get_ref<const std::string&>();
}

const char* const kStaleSentence =
    "Geplante Verschaltung im Schaltplan passt nicht mehr zur Belegung. Zuordnung prüfen und erneut übernehmen.";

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
    // A stored value that is not an object leaves the defaults, which are switched off.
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
    // The canonical JSON of {spec, surfaces, moduleId, moduleCount,
    // modulePowerWp} written member by member in canonical key order, so the
    // surfaces with all their module positions are not copied first.
    std::string text = "{\"moduleCount\":";
    // The text must stay the same byte for byte for an unchanged layout. Renaming or reordering a
    // member, or adding one, changes each hash, and plans stamped earlier would then count as
    // stale.
    text += canonicalJson(jsonAt(system, "moduleCount"));
    text += ",\"moduleId\":";
    text += canonicalJson(jsonAt(jsonAt(project, "planner"), "moduleId"));
    text += ",\"modulePowerWp\":";
    text += canonicalJson(jsonAt(system, "modulePowerWp"));
    text += ",\"spec\":";
    text += canonicalJson(jsonAt(roof, "spec"));
    text += ",\"surfaces\":";
    text += canonicalJson(jsonAt(roof, "surfaces"));
    text += '}';
    return sha256Hex(text);
}

namespace {

// validatePlannedStrings; with indices, also the module indices of every
// string in list order, so callers need not parse the texts again.
void checkStringsAgainstLayout(const Json& project, const Json& record, std::vector<std::vector<int>>* indices) {
    // Comes first because the loop below reads the fields of each string without checking their
    // types.
    validatePlannedGenerationRecord(record);
    requireCondition(!isGroundParkProject(project),
                     "Geplante Einzelstrings sind für Dachanlagen vorgesehen. Den Freiflächenpark im Parkplaner "
                     "verschalten.");
    const Json& surfaces = roofSurfaces(project);
    // One flag per module of each surface used so far, over the whole record.
    std::vector<std::vector<bool>> used(surfaces.size());
    for (const Json& planned : jsonAt(record, "strings")) {
        const long long r = wholeNumber(jsonAt(planned, "roofIndex"));
        // The range is checked while the number is still signed; after the cast a -1 would be a
        // huge index. roofIndex counts from 0, unlike device and mppt.
        requireCondition(r >= 0 && r < static_cast<long long>(surfaces.size()),
                         "Dachfläche des geplanten Strings fehlt.");
        const Json& surface = surfaces[static_cast<std::size_t>(r)];
        const std::size_t m = surfaceModuleCount(surface);
        std::vector<bool>& taken = used[static_cast<std::size_t>(r)];
        // The flags are sized when a surface is first used and kept for later strings on it, which
        // is how a module shared by two strings is noticed.
        if (taken.size() != m) taken.assign(m, false);
        std::vector<int> parsed = parseModuleNumbers(moduleText(planned));
        for (const int i : parsed) {
            const auto index = static_cast<std::size_t>(i);
            // The sentences are built only for a broken rule: this loop runs
            // once per module of the layout.
            if (index >= m) {
                throw FormatError("Modul " + std::to_string(i + 1) + " fehlt auf " +
                                  valueText(jsonAt(surface, "name")) + ".");
            }
            // Also catches a module repeated within one string. For roofIndex 1 and index 4 the
            // sentence names "Modul 2.5".
            if (taken[index]) {
                throw FormatError("Modul " + std::to_string(r + 1) + "." + std::to_string(i + 1) +
                                  " ist mehreren Strings zugeordnet.");
            }
            taken[index] = true;
        }
        // One entry is added per string, empty or not, so that position n here belongs to string n
        // of the record.
        if (indices) indices->push_back(std::move(parsed));
    }
}

// isRoofStampCurrent, handing out the read record and the strings' module
// indices when it holds.
bool currentPlan(const Json& project, Json& record, std::vector<std::vector<int>>& indices) {
    record = readPlannedGeneration(project);
    const Json& enabled = jsonAt(record, "enabled");
    if (!enabled.is_boolean() || !enabled.get<bool>()) return false;
    try {
        checkStringsAgainstLayout(project, record, &indices);
    } catch (const FormatError&) {
        return false;
    }
    const Json& stamp = jsonAt(record, "roofStamp");
    // The hash covers all surfaces, so it is computed last, once the record has passed the other
    // tests.
    return stamp.is_string() && stamp.get_ref<const std::string&>() == computeRoofLayoutStamp(project);
}

}  // namespace

void validatePlannedStrings(const Json& project, const Json& record) {
    checkStringsAgainstLayout(project, record, nullptr);
}

bool isRoofStampCurrent(const Json& project) {
    Json record;
    std::vector<std::vector<int>> indices;
    return currentPlan(project, record, indices);
}

std::optional<Json> resolvePlannedGeneration(const Json& project) {
    Json record;
    std::vector<std::vector<int>> indices;
    if (!currentPlan(project, record, indices)) return std::nullopt;
    const Json& surfaces = roofSurfaces(project);
    Json resolved = Json::object();
    resolved["sldPlanned"] = true;
    resolved["units"] = wholeNumber(jsonAt(record, "units"));
    resolved["inverter"] = Json::object({{"name", jsonAt(record, "inverterName")}});
    Json strings = Json::array();
    std::size_t n = 0;
    for (const Json& planned : jsonAt(record, "strings")) {
        const long long r = wholeNumber(jsonAt(planned, "roofIndex"));
        // Pairs each string with its parsed indices by position, relying on
        // checkStringsAgainstLayout having filled the list in the same order.
        std::vector<int>& moduleIndices = indices[n++];
        Json entry = Json::object();
        entry["id"] = jsonAt(planned, "id");
        // The record counts devices and trackers from 1, the resolved form from 0: device 1 with
        // mppt 2 becomes device 0, tracker 1.
        entry["device"] = wholeNumber(jsonAt(planned, "device")) - 1;
        entry["tracker"] = wholeNumber(jsonAt(planned, "mppt")) - 1;
        entry["roofIndex"] = r;
        entry["surface"] = jsonAt(surfaces[static_cast<std::size_t>(r)], "name");
        // Taken before the move below, after which the vector's size can no longer be relied on.
        const std::size_t length = moduleIndices.size();
        entry["moduleIndices"] = std::move(moduleIndices);
        entry["length"] = length;
        strings.push_back(std::move(entry));
    }
    resolved["strings"] = std::move(strings);
    return resolved;
}

std::vector<std::string> checkPlannedStrings(const Json& project) {
    Json record;
    std::vector<std::vector<int>> indices;
    if (!currentPlan(project, record, indices)) {
        // currentPlan answers false both for a switched-off record and for a stale one; this
        // second test tells them apart, so that only the stale one gives a sentence.
        if (!isPlannedGenerationEnabled(project)) return {};
        return {kStaleSentence};
    }
    // What the resolved record gives, without building its index lists.
    std::vector<std::string> sentences = {
        "Gerät und Strings sind als geplante Verschaltung übernommen. Elektrische Auslegung, Heißspannung, "
        "Stromgrenzen und Herstellerfreigaben bleiben separat zu prüfen."};
    long long assigned = 0;
    // Lengths can simply be added, since the check has already refused modules used twice.
    for (const std::vector<int>& moduleIndices : indices) assigned += static_cast<long long>(moduleIndices.size());
    const long long total = wholeNumber(jsonAt(jsonAt(project, "system"), "moduleCount"));
    // Guards the conversion to an unsigned count. With 30 modules in the project and 28 assigned,
    // the sentence speaks of 2.
    if (assigned < total) {
        sentences.push_back(countText(static_cast<std::size_t>(total - assigned), "Modul ist", "Module sind") +
                            " noch keinem geplanten String zugeordnet.");
    }
    const long long units = wholeNumber(jsonAt(record, "units"));
    // Names each inverter without a string: with 3 units and strings on devices 1 and 3, only
    // "Wechselrichter 2" is reported.
    for (long long k = 1; k <= units; ++k) {
        bool planned = false;
        for (const Json& entry : jsonAt(record, "strings")) planned = planned || wholeNumber(jsonAt(entry, "device")) == k;
        if (!planned) sentences.push_back("Wechselrichter " + std::to_string(k) + ": Strings noch zu planen.");
    }
    return sentences;
}

Json applyPlannedGenerationEdit(const Json& project, const Json& edited) {
    requireCondition(edited.is_object(), "Geplante Verschaltung im Schaltplan ungültig.");
    Json copy = deepCopyJson(edited);
    // The field rules apply to a switched-off record too; only the comparison with the roof is
    // skipped for it.
    validatePlannedGenerationRecord(copy);
    const Json& enabled = jsonAt(copy, "enabled");
    if (enabled.is_boolean() && enabled.get<bool>()) {
        validatePlannedStrings(project, copy);
        // Set after the checks and over whatever stamp the edited record brought along, so a new
        // stamp is given only to strings that fit the present layout.
        copy["roofStamp"] = computeRoofLayoutStamp(project);
    }
    return copy;
}

}  // namespace vantero
