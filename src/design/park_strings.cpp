/*
 * Cuts the modules of a ground park's surfaces into strings as its blocks ask, and seats those
 * strings on the trackers of each block's inverters. assignParkStrings checks options, module,
 * park and equipment, then goes block by block: it cuts the strings, lets a GroupSearch place them
 * depth-first within the voltage, current and power limits, and writes device and string records.
 * The count of modules taken per surface runs on across the blocks, so block order decides which
 * modules a string gets. The result carries a fingerprint of its inputs, which can be recomputed
 * later to see whether they changed.
 */
#include "design/park_strings.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "design/design_options.hpp"
#include "design/electrical_inputs.hpp"
#include "design/module_groups.hpp"
#include "design/module_temperatures.hpp"
#include "design/product_checks.hpp"
#include "engine/electrical/device_profiles.hpp"

namespace vantero {

namespace {

constexpr const char* kInvalidParkData = "Parkdaten ungültig.";

double num(const Json& object, const char* key) { return readNumber(jsonAt(object, key)); }

// A list or nothing; anything else is ill-typed park data.
const Json& listOrEmpty(const Json& value) {
    // Static because a reference to it is returned and must outlive the call.
    static const Json kEmpty = Json::array();
    if (value.is_null()) return kEmpty;
    requireCondition(value.is_array(), kInvalidParkData);
    return value;
}

// Cuts towards zero and turns negative, NaN and infinite input into 0: 3.9 gives 3, -2 gives 0.
// The finite test has to precede the cast, which is undefined for NaN and infinity.
long wholePart(double value) { return std::isfinite(value) && value > 0.0 ? static_cast<long>(value) : 0; }

// wp is in watts while the inverter's power limits are in kW; GroupSearch::power() does the
// conversion.
struct ModuleValues {
    ModuleTemperatures t;
    double wp, maxSystemVoltage, maxReverseCurrent;
};

ModuleValues deriveModuleValues(const Json& electrical, const Json& options) {
    return ModuleValues{moduleTemperatures(electrical, options), num(electrical, "wp"),
                        num(electrical, "maxSystemVoltage"), num(electrical, "maxReverseCurrent")};
}

// One string cut from a surface. group is the index of that surface in the list from
// collectStringSurfaces, not the inverter group (block) the string belongs to.
struct ParkString {
    std::size_t group;
    long length;
    Json moduleIndices;
};

// Limits of one tracker. maxI, maxIsc and maxPvKw bound the sum of its parallel strings, inputI
// and inputIsc a single string. readInverterLimits fills the fields by position, so their order
// here must match the order there.
struct Tracker {
    double minV, maxV, inputs, maxI, maxIsc, inputI, inputIsc, maxPvKw;
};

// Limits of one device. maxPvKw here bounds the sum over its trackers, in addition to the maxPvKw
// of each tracker.
struct InverterLimits {
    double maxDcVoltage, startVoltage, maxPvKw;
    std::vector<Tracker> trackers;
};

// What tryPlace compares to tell slots apart: tracker position, power already on the unit, and
// number and kind of strings in the slot. The unit number is left out on purpose of the
// comparison, so like slots on different units share a key.
struct SlotKey {
    std::size_t tracker;
    double unitSum;
    std::size_t count;
    std::size_t group;
    long length;
    bool operator==(const SlotKey&) const = default;
};

// Depth-first placement of one group's strings on its tracker slots.
class GroupSearch {
public:
    // Slots are numbered unit by unit: slot = unit * trackerCount_ + tracker. The arguments are
    // kept as references, so strings, module and inverter must outlive the search and stay
    // unchanged while it is in use.
    GroupSearch(const std::vector<ParkString>& strings, const ModuleValues& module, const InverterLimits& inverter,
                long units)
        : strings_(strings), module_(module), inverter_(inverter), trackerCount_(inverter.trackers.size()),
          slots_(static_cast<std::size_t>(units) * inverter.trackers.size()),
          unitSums_(static_cast<std::size_t>(units), 0.0) {}

    // The first complete placement in slot order, found without recursion:
    // a group may hold tens of thousands of strings and the search runs on
    // save workers with small stacks.
    bool run() {
        const std::size_t count = strings_.size();
        // With no strings there is nothing to place, so this succeeds only for zero units; a unit
        // without a string is a refusal.
        if (count == 0) return everyUnitCarries();
        std::vector<Frame> frames(count);
        std::size_t depth = 0;
        enter(frames[0]);
        while (true) {
            Frame& frame = frames[depth];
            // A string still placed here means the search came back from a deeper string that
            // found no slot. It must leave its slot before the next one is tried, or it would
            // stand in two.
            if (frame.placed) {
                unplace(depth, frame.slot);
                frame.placed = false;
            }
            bool descended = false;
            while (!descended && frame.nextSlot < slots_.size()) {
                // Advanced before the attempt, so that a refused slot is not tried again in this
                // step.
                const std::size_t slot = frame.nextSlot++;
                if (!tryPlace(depth, slot, frame.tried)) continue;
                frame.placed = true;
                frame.slot = slot;
                // The last string fits, but the placement counts only if no unit stays empty. With
                // two strings, two units and one two-input tracker each, both strings first land
                // in slot 0; unit 1 is empty, so string 1 is taken back and goes to slot 1.
                if (depth + 1 == count) {
                    if (everyUnitCarries()) return true;
                    unplace(depth, slot);
                    frame.placed = false;
                    continue;
                }
                ++depth;
                enter(frames[depth]);
                descended = true;
            }
            if (descended) continue;
            // The first string has run out of slots, so no placement was found.
            if (depth == 0) return false;
            // The string above keeps its place for now; the next pass takes it back and goes on
            // from its nextSlot.
            --depth;
        }
    }
    // Per slot the indices into the strings given to the constructor, in port order. Meaningful
    // after run() has returned true; after false the strings have been taken back.
    const std::vector<std::vector<std::size_t>>& slots() const { return slots_; }
    std::size_t trackerCount() const { return trackerCount_; }

private:
    // The search state of one string: the next slot to try, the keys tried
    // in this step and where the string stands now.
    struct Frame {
        std::size_t nextSlot = 0;
        std::vector<SlotKey> tried;
        bool placed = false;
        std::size_t slot = 0;
    };

    // Every step that still has a string to place counts against the budget.
    void enter(Frame& frame) {
        // Counts arrivals at a string, not the slots tried for it. steps_ is never reset, so one
        // GroupSearch serves one run().
        requireCondition(++steps_ <= kParkSearchStepBudget, kParkSearchBudgetRefusal);
        frame.nextSlot = 0;
        // A string reached again stands under other placements, so keys from its earlier visit no
        // longer apply.
        frame.tried.clear();
        frame.placed = false;
    }

    bool everyUnitCarries() const {
        return std::all_of(unitSums_.begin(), unitSums_.end(), [](double sum) { return sum > 0.0; });
    }

    // Places string i in the slot unless an equivalent slot was tried in
    // this step or the slot's limits refuse it.
    bool tryPlace(std::size_t i, std::size_t slot, std::vector<SlotKey>& tried) {
        std::vector<std::size_t>& placed = slots_[slot];
        const std::size_t unit = slot / trackerCount_;
        // An empty slot gets group 0 and length 0. That cannot be mistaken for a slot holding
        // strings of surface 0, because the count differs.
        SlotKey key{slot % trackerCount_, unitSums_[unit], placed.size(), 0, 0};
        if (!placed.empty()) {
            key.group = strings_[placed.front()].group;
            key.length = strings_[placed.front()].length;
        }
        // With two empty units of two trackers, slots 0 and 2 have the same key, so once slot 0
        // has failed for this string slot 2 is skipped.
        if (std::find(tried.begin(), tried.end(), key) != tried.end()) return false;
        // Remembered before the limits are checked, so a refusal also rules out later slots with
        // the same key.
        tried.push_back(key);
        const ParkString& x = strings_[i];
        const double n = static_cast<double>(x.length);
        const double p = power(x);
        if (!fits(x, n, p, inverter_.trackers[key.tracker], placed, unitSums_[unit])) return false;
        placed.push_back(i);
        unitSums_[unit] += p;
        return true;
    }

    // Removes the last entry of the slot, which is string i only because strings are taken back in
    // the reverse order of their placement.
    void unplace(std::size_t i, std::size_t slot) {
        slots_[slot].pop_back();
        unitSums_[slot / trackerCount_] -= power(strings_[i]);
    }

    // kW of one string: 20 modules of 450 W give 9.0.
    double power(const ParkString& x) const { return module_.wp * static_cast<double>(x.length) / 1000.0; }

    // Tests string x as the next parallel string beside the k already in the slot. The tracker
    // limits see k + 1 strings, the reverse current limit only the k others that can feed back
    // into x: with k = 1 and 15 A, the tracker carries 30 A and x must withstand 15 A. The same
    // iscHot is held against both the operating and the short-circuit limits.
    bool fits(const ParkString& x, double n, double p, const Tracker& t, const std::vector<std::size_t>& placed,
              double unitSum) const {
        const double k = static_cast<double>(placed.size());
        const double current = module_.t.iscHot;
        if (!placed.empty()) {
            const ParkString& first = strings_[placed.front()];
            // Parallel strings must come from one surface and have equal length. This also makes
            // (k + 1) * p below the true power of the tracker.
            if (first.group != x.group || first.length != x.length) return false;
        }
        return module_.t.vocCold * n <= std::min(inverter_.maxDcVoltage, module_.maxSystemVoltage) &&
               module_.t.vocHot * n >= inverter_.startVoltage && module_.t.vmpHot * n >= t.minV &&
               module_.t.vmpCold * n <= t.maxV && k + 1.0 <= t.inputs && (k + 1.0) * current <= t.maxI &&
               (k + 1.0) * current <= t.maxIsc && current <= t.inputI && current <= t.inputIsc &&
               k * current <= module_.maxReverseCurrent && (k + 1.0) * p <= t.maxPvKw &&
               unitSum + p <= inverter_.maxPvKw;
    }

    const std::vector<ParkString>& strings_;
    const ModuleValues& module_;
    const InverterLimits& inverter_;
    std::size_t trackerCount_;
    std::vector<std::vector<std::size_t>> slots_;
    std::vector<double> unitSums_;
    int steps_ = 0;
};

InverterLimits readInverterLimits(const Json& electrical) {
    InverterLimits limits{num(electrical, "maxDcVoltage"), num(electrical, "startVoltage"),
                          num(electrical, "maxPvKw"), {}};
    for (const Json& t : listOrEmpty(jsonAt(electrical, "trackers"))) {
        limits.trackers.push_back(Tracker{num(t, "minV"), num(t, "maxV"), num(t, "inputs"), num(t, "maxI"),
                                          num(t, "maxIsc"), num(t, "inputI"), num(t, "inputIsc"),
                                          num(t, "maxPvKw")});
    }
    return limits;
}

// The one usable equipment record of a group, or null.
const Json* equipmentFor(const Json& equipment, const Json& id) {
    // A second record with the same id makes the match ambiguous and gives null, as does a record
    // whose inverter or curve is not an object.
    const Json* found = nullptr;
    for (const Json& record : equipment) {
        if (!record.is_object() || !jsonEquals(jsonAt(record, "id"), id)) continue;
        if (found) return nullptr;
        found = &record;
    }
    if (found && (!jsonAt(*found, "inverter").is_object() || !jsonAt(*found, "curve").is_object())) return nullptr;
    return found;
}

// A name that is not text becomes empty, so that building a refusal message cannot itself fail on
// it.
std::string groupName(const Json& block) {
    const Json& name = jsonAt(block, "name");
    return name.is_string() ? name.get<std::string>() : std::string();
}

std::string numberWord(std::size_t n) { return std::to_string(n); }

}  // namespace

Json assignParkStrings(const Json& project, const Json& module, const Json& parkEquipment, const Json& options) {
    validateDesignOptions(options);
    const Json moduleElectrical = requireReleasedElectricalData(module);
    Json groups = collectStringSurfaces(project, moduleElectrical);
    const Json& park = jsonAt(project, "groundPark");
    const Json& enabled = jsonAt(park, "enabled");
    requireCondition(enabled.is_boolean() && enabled.get<bool>(), "Parkbetrieb zuerst einrichten.");

    const Json& blocks = jsonAt(park, "blocks");
    requireCondition(blocks.is_array() && parkEquipment.is_array(), kInvalidParkData);
    // One record per block, with ids that differ pairwise. Two records that both lack an id
    // compare equal and are refused too.
    bool distinct = parkEquipment.size() == blocks.size();
    for (std::size_t a = 0; distinct && a < parkEquipment.size(); ++a) {
        for (std::size_t b = a + 1; distinct && b < parkEquipment.size(); ++b) {
            distinct = !jsonEquals(jsonAt(parkEquipment[a], "id"), jsonAt(parkEquipment[b], "id"));
        }
    }
    requireCondition(distinct, "Jede Parkgruppe benötigt genau einen Gerätedatensatz.");

    const ModuleValues values = deriveModuleValues(moduleElectrical, options);
    // Modules already used per surface, shared by the blocks. It acts as a cursor into
    // moduleIndices, so no module is handed out twice.
    std::vector<std::size_t> taken(groups.size(), 0);
    Json devices = Json::array();
    Json strings = Json::array();
    double acKw = 0.0;

    for (const Json& block : blocks) {
        const std::string name = groupName(block);
        const Json* record = equipmentFor(parkEquipment, jsonAt(block, "id"));
        requireCondition(record != nullptr, "Gerätedaten für " + name + " fehlen.");
        const Json& inverter = jsonAt(*record, "inverter");
        const Json inverterElectrical = requireReleasedElectricalData(inverter);
        validateInverterCurve(jsonAt(*record, "curve"));
        const double inverterAcKw = num(inverterElectrical, "acKw");
        // The block was planned with unitAcKw; a device of another AC power would no longer match
        // it. The tolerance only absorbs rounding of the stored decimals.
        requireCondition(num(inverterElectrical, "phases") == 3.0 &&
                             std::abs(inverterAcKw - num(block, "unitAcKw")) < 1e-8,
                         "Gerätedaten und AC-Leistung der Parkgruppe widersprechen sich.");
        requireCondition(num(block, "dcLoss") == 0.0,
                         "Pauschalen DC-Verlust der Parkgruppe auf 0 setzen: Leitungsverluste werden mit den "
                         "tatsächlichen Strings gerechnet.");

        std::vector<ParkString> cut;
        for (const Json& allocation : listOrEmpty(jsonAt(block, "allocations"))) {
            const double surface = num(allocation, "surface");
            const long n = wholePart(num(allocation, "modulesPerString"));
            // Checked as a double before the cast to an index; NaN fails the comparison and is
            // refused as well.
            requireCondition(surface >= 0.0 && surface < static_cast<double>(groups.size()),
                             "Parkfläche nicht vorhanden.");
            const auto s = static_cast<std::size_t>(surface);
            const Json& indices = listOrEmpty(jsonAt(groups[s], "moduleIndices"));
            const long count = wholePart(num(allocation, "strings"));
            for (long c = 0; c < count; ++c) {
                // On a surface of 40 modules, two strings of 15 take positions 0 to 14 and 15 to
                // 29; a third would need 45 and is refused.
                requireCondition(taken[s] + static_cast<std::size_t>(n) <= indices.size(),
                                 "Parkgruppe belegt Module mehrfach.");
                Json run = Json::array();
                for (long m = 0; m < n; ++m) run.push_back(indices[taken[s] + static_cast<std::size_t>(m)]);
                taken[s] += static_cast<std::size_t>(n);
                cut.push_back(ParkString{s, n, std::move(run)});
            }
        }
        // Sorted after cutting, so the modules of each string still follow the allocation order
        // and only the search order changes. Stable, so strings of equal length keep their order
        // and the same input gives the same assignment.
        std::stable_sort(cut.begin(), cut.end(),
                         [](const ParkString& a, const ParkString& b) { return a.length > b.length; });

        const long units = wholePart(num(block, "units"));
        const InverterLimits limits = readInverterLimits(inverterElectrical);
        // The search refers to cut, values and limits, and its slots hold indices into cut; cut
        // must not be reordered from here on.
        GroupSearch search(cut, values, limits, units);
        requireCondition(search.run(), "Parkgruppe " + name + kParkGroupFitRefusal);

        // Turns a unit number within this block into an index into the devices of the whole park.
        const std::size_t devicesBefore = devices.size();
        for (long unit = 0; unit < units; ++unit) {
            devices.push_back(Json{{"blockId", Json(jsonAt(block, "id"))},
                                   {"inverter", Json(inverter)},
                                   {"curve", Json(jsonAt(*record, "curve"))},
                                   {"indexInBlock", unit}});
            acKw += inverterAcKw;
        }
        const std::string blockId = jsonAt(block, "id").is_string() ? jsonAt(block, "id").get<std::string>()
                                                                     : canonicalJson(jsonAt(block, "id"));
        const std::size_t trackers = search.trackerCount();
        // With three units of two trackers, slot 5 is unit 2, tracker 1, so its first string gets
        // the id ending "-WR3-M2-S1". Ids count from 1, the device, tracker and port fields from
        // 0.
        for (std::size_t slot = 0; slot < search.slots().size(); ++slot) {
            const auto& placed = search.slots()[slot];
            for (std::size_t port = 0; port < placed.size(); ++port) {
                const ParkString& x = cut[placed[port]];
                const Json& group = groups[x.group];
                const double n = static_cast<double>(x.length);
                strings.push_back(Json{
                    {"group", x.group},
                    {"length", x.length},
                    {"moduleIndices", x.moduleIndices},
                    {"roofIndex", Json(jsonAt(group, "roofIndex"))},
                    {"surface", Json(jsonAt(group, "name"))},
                    {"id", blockId + "-WR" + numberWord(slot / trackers + 1) + "-M" +
                               numberWord(slot % trackers + 1) + "-S" + numberWord(port + 1)},
                    {"device", devicesBefore + slot / trackers},
                    {"tracker", slot % trackers},
                    {"port", port},
                    {"vocCold", values.t.vocCold * n},
                    {"vmpHot", values.t.vmpHot * n},
                    {"vmpCold", values.t.vmpCold * n},
                    {"isc", values.t.iscHot},
                    {"imp", values.t.iscHot},
                });
            }
        }
    }

    // The cutting loop refuses taking too many modules; this refuses leaving any over. Together
    // they tie the strings to exactly the modules of the surfaces.
    for (std::size_t s = 0; s < groups.size(); ++s) {
        requireCondition(taken[s] == listOrEmpty(jsonAt(groups[s], "moduleIndices")).size(),
                         "Parkzuordnung lässt belegte Module unverschaltet.");
    }
    // Blocks may be absent or have zero units and no strings. The check must precede
    // devices.front().
    requireCondition(!devices.empty(), "Keine Parkgeräte.");

    // The inverter and the unit count are read before devices is moved into the result.
    // selected.inverter is that of the first device only; blocks with other inverters are found
    // through devices.
    Json firstInverter = Json(devices.front()["inverter"]);
    const std::size_t unitCount = devices.size();
    return Json{{"fingerprint", serializeElectricalInputs(project)},
                {"module", Json(module)},
                {"options", Json(options)},
                {"groups", std::move(groups)},
                {"parkFingerprint", fingerprintParkStringInputs(project, module, parkEquipment, options)},
                {"selected", Json{{"inverter", std::move(firstInverter)},
                                  {"devices", std::move(devices)},
                                  {"units", unitCount},
                                  {"acKw", acKw},
                                  {"strings", std::move(strings)}}}};
}

// The module enters with its fingerprint fields only, so a new price leaves the assignment
// current. The equipment records enter whole, so any change in them alters the fingerprint.
std::string fingerprintParkStringInputs(const Json& project, const Json& module, const Json& parkEquipment,
                                        const Json& options) {
    return fingerprint(Json{{"planning", serializeElectricalInputs(project)},
                            {"blocks", Json(jsonAt(jsonAt(project, "groundPark"), "blocks"))},
                            {"module", productFingerprintFields(module)},
                            {"equipment", Json(parkEquipment)},
                            {"options", Json(options)}});
}

}  // namespace vantero
