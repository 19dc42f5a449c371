/*
 * Turns the JSON of an adopted design into flat, index-linked tables that the hourly calculation
 * can walk without further key lookups. Devices come first, then the optimizer's module keys, then
 * the strings; a string creates its tracker when it is the first to use it, and gives each new
 * module the next ordinal. The order matters, because strings refer to devices by index and look
 * modules up among the optimizer keys. Inverters, profiles and block ids are kept as pointers into
 * the project document, so that document must outlive the plan.
 */
#include "engine/electrical/electrical_plan.hpp"

#include <cmath>
#include <limits>
#include <set>

#include "engine/electrical/settings_checks.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

namespace {

using settings::at;
using settings::checkRange;

double number(const Json& object, std::string_view key) { return readNumber(at(object, key)); }

// Anything but a JSON number, null for example, comes back empty, so callers can tell a limit that
// is absent from a limit of zero.
std::optional<double> optionalNumber(const Json& object, std::string_view key) {
    const Json& value = at(object, key);
    if (!value.is_number()) return std::nullopt;
    return readNumber(value);
}

// Cuts toward zero instead of rounding: 2.9 becomes 2.
long long whole(const Json& value) { return static_cast<long long>(std::trunc(readNumber(value))); }

// Must spell a key exactly as moduleKeys does, since the match is by text: roof 0 with module 5
// gives "0:5".
std::string moduleKeyText(long long roof, long long module) {
    return std::to_string(roof) + ":" + std::to_string(module);
}

const Json& trackerList(const Json& inverter) { return at(inverter, "trackers"); }

}  // namespace

ElectricalPlan readElectricalPlan(const Json& project) {
    ElectricalPlan plan;
    const Json& system = at(project, "system");
    const Json& yield = at(system, "electricalYield");
    const Json& selected = at(at(project, "electrical"), "selected");
    const Json& groups = at(selected, "devices");
    const bool grouped = groups.is_array();
    const long long units = whole(at(selected, "units"));
    // With device groups there must be at least one group per unit, because the loop below indexes
    // groups by unit number; surplus groups are ignored.
    settings::require(units >= 1 && (!grouped || groups.size() >= static_cast<std::size_t>(units)),
                      settings::kIncompleteDesign);

    // Static, so that the reference bound to it in the ungrouped case stays valid.
    static const Json noGroup = Json::object();
    for (long long j = 0; j < units; ++j) {
        const Json& group = grouped ? groups[static_cast<std::size_t>(j)] : noGroup;
        // Without groups every unit shares the one selected inverter and, below, the one profile
        // of the yield settings, so three units give three equal entries.
        const Json& inverter = grouped ? at(at(group, "inverter"), "electrical") : at(at(selected, "inverter"), "electrical");
        const Json& profile = grouped ? at(group, "curve") : at(yield, "inverter");
        plan.inverters.push_back(&inverter);
        plan.profiles.push_back(&profile);
        plan.blockIds.push_back(grouped ? &at(group, "blockId") : nullptr);
        DevicePlan device;
        device.maxDcKw = optionalNumber(inverter, "maxDcKw");
        const Json& curves = at(profile, "curves");
        device.idleVoltageV = curves.is_array() && !curves.empty() ? number(curves[0], "voltage") : 0.0;
        plan.network.devices.push_back(device);
    }

    const Json* optimizer = isYieldOptimizerEnabled(project) ? readYieldOptimizerSettings(project) : nullptr;
    std::set<std::string> optimizedKeys;
    if (optimizer) {
        if (textIs(at(*optimizer, "mode"), "fixedBus")) plan.network.fixedBusV = number(*optimizer, "fixedVoltage");
        const Json& keys = at(*optimizer, "moduleKeys");
        if (keys.is_array())
            for (const Json& key : keys)
                if (key.is_string()) optimizedKeys.insert(key.get<std::string>());
        // The set drops repeated keys, so a module listed twice counts once.
        plan.optimizerModules = optimizedKeys.size();
    }
    plan.network.residualLoss = number(yield, "residualLoss");

    const Json& strings = at(selected, "strings");
    settings::require(strings.is_array() && !strings.empty(), settings::kIncompleteDesign);
    const Json& surfaces = at(system, "surfaces");
    const double surfaceCount = surfaces.is_array() ? static_cast<double>(surfaces.size()) : 0.0;
    const Json& resistances = at(yield, "stringResistance");
    std::map<std::pair<long long, long long>, std::size_t> trackerIndex;
    for (const Json& s : strings) {
        // The index checks run before the values are cast and used as subscripts. With 3 units the
        // device may be 0, 1 or 2.
        checkRange(at(s, "device"), "Gerätezuordnung", 0.0, static_cast<double>(units) - 1.0, true);
        const auto device = static_cast<std::size_t>(number(s, "device"));
        const Json& inverter = *plan.inverters[device];
        const Json& trackers = trackerList(inverter);
        const double trackerCount = trackers.is_array() ? static_cast<double>(trackers.size()) : 0.0;
        checkRange(at(s, "tracker"), "MPPT-Zuordnung", 0.0, trackerCount - 1.0, true);
        checkRange(at(s, "group"), "Flächenzuordnung", 0.0, surfaceCount - 1.0, true);
        const auto trackerNumber = static_cast<std::size_t>(number(s, "tracker"));

        const auto key = std::make_pair(static_cast<long long>(device), static_cast<long long>(trackerNumber));
        auto found = trackerIndex.find(key);
        if (found == trackerIndex.end()) {
            const Json& record = trackers[trackerNumber];
            TrackerPlan t;
            t.device = device;
            t.minV = number(record, "minV");
            t.maxV = std::min(number(record, "maxV"), number(inverter, "maxDcVoltage"));
            t.maxI = number(record, "maxI");
            const std::optional<double> dcKw = optionalNumber(record, "maxDcKw");
            const std::optional<double> pvKw = optionalNumber(record, "maxPvKw");
            // maxDcKw wins over maxPvKw when both are given: 15 and 20 kW give 15000 W. Infinity
            // lets later comparisons run without a special case for a missing limit.
            t.maxPowerW = dcKw ? 1000.0 * *dcKw : pvKw ? 1000.0 * *pvKw : std::numeric_limits<double>::infinity();
            t.inputI = number(record, "inputI");
            t.startVoltage = number(inverter, "startVoltage");
            // The size is read before the push below, so it is the index the new tracker is about
            // to get.
            found = trackerIndex.emplace(key, plan.network.trackers.size()).first;
            plan.network.trackers.push_back(t);
        }

        StringPlan string;
        string.tracker = found->second;
        const Json& id = at(s, "id");
        // A string without a text id has no entry to look up and is calculated without cable
        // resistance.
        string.resistanceOhm = id.is_string() ? readNumber(at(resistances, id.get<std::string>())) : 0.0;
        const long long roof = whole(at(s, "roofIndex"));
        const auto group = static_cast<std::size_t>(number(s, "group"));
        const Json& modules = at(s, "moduleIndices");
        settings::require(modules.is_array() && !modules.empty(), settings::kIncompleteDesign);
        for (const Json& m : modules) {
            const auto moduleKey = std::make_pair(roof, whole(m));
            // emplace keeps an existing entry, so a module named again keeps its ordinal. A new
            // one gets the current length of surfaceOf, and the pushes below must extend surfaceOf
            // and optimized together to keep both aligned with the ordinals.
            auto [entry, added] = plan.ordinals.emplace(moduleKey, plan.surfaceOf.size());
            if (added) {
                plan.surfaceOf.push_back(group);
                plan.optimized.push_back(optimizedKeys.count(moduleKeyText(roof, moduleKey.second)) ? 1 : 0);
            } else {
                // For a module named more than once, the surface of the last string applies.
                plan.surfaceOf[entry->second] = group;
            }
            string.modules.push_back(entry->second);
        }
        // Registers the string under its tracker by the index it receives in the next statement,
        // so these two lines must keep their order.
        plan.network.trackers[string.tracker].strings.push_back(plan.network.strings.size());
        plan.network.strings.push_back(std::move(string));
    }
    return plan;
}

}  // namespace vantero
