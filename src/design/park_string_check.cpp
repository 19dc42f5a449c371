/*
 * Tells whether the park's strings can be assigned to its inverters and, after a refusal, which
 * limit they meet. checkParkStrings runs assignParkStrings without storing the result; on an
 * exception it passes the refusal's text to parkStringLimit, which recognises two refusals by
 * their wording and works the limit out again from the group's data. Both ways lead through
 * brokenGroupLimit, with a more general sentence when no single limit is broken. The project is
 * only read; trial searches run on copies.
 */
#include "design/park_string_check.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <utility>

#include "design/electrical_inputs.hpp"
#include "design/electrical_yield_settings.hpp"
#include "design/module_temperatures.hpp"
#include "design/park_equipment.hpp"
#include "design/park_strings.hpp"
#include "design/product_checks.hpp"
#include "document/count_text.hpp"
#include "document/error_sentence.hpp"
#include "document/figure_text.hpp"
#include "parks/ground_park.hpp"

namespace vantero {

// Named, not anonymous: unity batches share one translation unit.
namespace park_check {

double numberAt(const Json& object, const char* key) { return readNumber(jsonAt(object, key)); }

// Cuts fractions off, so 2.9 counts as 2; zero, negative, NaN and infinite values give 0. The test
// must come before the cast, because converting NaN or infinity to an integer type is undefined.
std::size_t wholeCount(double value) { return std::isfinite(value) && value > 0.0 ? static_cast<std::size_t>(value) : 0; }

std::string nameText(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string quotedName(const std::string& name) { return "„" + name + "“"; }

const Json& parkBlocks(const Json& project) {
    // Static, because the function returns a reference that must outlive the call; callers can
    // loop without testing for a missing list.
    static const Json kEmpty = Json::array();
    const Json& blocks = jsonAt(jsonAt(project, "groundPark"), "blocks");
    return blocks.is_array() ? blocks : kEmpty;
}

const Json& allocationsOf(const Json& block) {
    static const Json kEmpty = Json::array();
    const Json& allocations = jsonAt(block, "allocations");
    return allocations.is_array() ? allocations : kEmpty;
}

struct StringKind {
    std::size_t surface;
    std::size_t length;
    std::size_t count;
};

// One entry per allocation in stored order, neither merged nor filtered: two allocations may share
// surface and length, and a count of 0 stays in. Callers that look at lengths or shapes skip the
// zero counts themselves.
std::vector<StringKind> stringKinds(const Json& block) {
    std::vector<StringKind> kinds;
    for (const Json& allocation : allocationsOf(block)) {
        kinds.push_back(StringKind{wholeCount(numberAt(allocation, "surface")), wholeCount(numberAt(allocation, "modulesPerString")),
                                   wholeCount(numberAt(allocation, "strings"))});
    }
    return kinds;
}

std::size_t stringCount(const std::vector<StringKind>& kinds) {
    std::size_t total = 0;
    for (const StringKind& kind : kinds) total += kind.count;
    return total;
}

std::string voltsText(double value) { return figureWithUnit(value, Figure::Voltage); }
std::string ampsText(double value) { return figureWithUnit(value, Figure::Current); }
std::string kwText(double value) { return figureWithUnit(value, Figure::PowerKw); }
std::string kwpText(double value) { return figureWithUnit(value, Figure::PeakPowerKwp); }
std::string unitsText(std::size_t n) { return countText(n, "Wechselrichter", "Wechselrichter"); }
std::string stringsText(std::size_t n) { return countText(n, "String", "Strings"); }
std::string trackersText(std::size_t n) { return countText(n, "MPP-Tracker", "MPP-Tracker"); }

// One tracker's limits as read by numberAt. A value that is not a number arrives as 0 and so acts
// as a limit of zero, not as no limit.
struct TrackerLimits {
    double minV, maxV, inputs, maxI, maxIsc, inputI, inputIsc, maxPvKw;
};

std::vector<TrackerLimits> trackerLimits(const Json& inverterElectrical) {
    std::vector<TrackerLimits> list;
    const Json& trackers = jsonAt(inverterElectrical, "trackers");
    if (!trackers.is_array()) return list;
    for (const Json& t : trackers) {
        list.push_back(TrackerLimits{numberAt(t, "minV"), numberAt(t, "maxV"), numberAt(t, "inputs"), numberAt(t, "maxI"),
                                     numberAt(t, "maxIsc"), numberAt(t, "inputI"), numberAt(t, "inputIsc"), numberAt(t, "maxPvKw")});
    }
    return list;
}

// Strings one tracker takes by its inputs and currents: the same rules the
// search applies to the k-th string, k counted from 0.
std::size_t trackerCapacity(const TrackerLimits& t, double current, double maxReverseCurrent) {
    // Without a positive current the divisions below have no meaning, so the inputs alone decide;
    // the negated test also catches NaN.
    if (!(current > 0.0)) return wholeCount(t.inputs);
    // The reverse current into one string comes from the others in parallel, hence the + 1: k
    // strings need (k − 1) × current within the module's limit. With 4 inputs, 10 A per string,
    // maxI 25, maxIsc 40 and a reverse limit of 20 the terms are 4, 2, 4 and 3, so the tracker
    // takes 2.
    double cap = std::min({std::floor(t.inputs), std::floor(t.maxI / current), std::floor(t.maxIsc / current),
                           std::floor(maxReverseCurrent / current) + 1.0});
    return wholeCount(cap);
}

// The first limit of the group's device that its strings break, checked the
// way a string is tried on a tracker: the single string first, then what
// the group's units hold together; none when each holds on its own.
std::optional<std::string> brokenGroupLimit(const Json& block, const Json& moduleElectrical,
                                            const Json& inverterElectrical, const Json& options) {
    const std::string name = quotedName(nameText(jsonAt(block, "name")));
    const ModuleTemperatures t = moduleTemperatures(moduleElectrical, options);
    const double wp = numberAt(moduleElectrical, "wp");
    const double maxReverse = numberAt(moduleElectrical, "maxReverseCurrent");
    // The string must respect both the inverter and the module, so the lower voltage limit
    // applies.
    const double dcMax = std::min(numberAt(inverterElectrical, "maxDcVoltage"), numberAt(moduleElectrical, "maxSystemVoltage"));
    const double start = numberAt(inverterElectrical, "startVoltage");
    const double unitPvKw = numberAt(inverterElectrical, "maxPvKw");
    const std::vector<TrackerLimits> limits = trackerLimits(inverterElectrical);
    const std::vector<StringKind> kinds = stringKinds(block);
    const std::size_t unitCount = wholeCount(numberAt(block, "units"));
    const std::size_t total = stringCount(kinds);
    const std::string prefix = "Erreichte Grenze: ";

    // Checked before the electrical limits, since no choice of string length helps when there are
    // fewer strings than devices.
    if (unitCount > total) {
        return prefix + "jedes Gerät braucht mindestens einen String – " + name + " hat " + unitsText(unitCount) +
               ", aber " + stringsText(total) + ".";
    }
    // Must stay ahead of the messages below, which read limits.front().
    if (limits.empty()) return prefix + "der Wechselrichter von " + name + " hat keine MPP-Tracker.";
    const double current = t.iscHot;
    // Each length in use is tested once, longest first, so a limit that several lengths break is
    // reported for the longest one.
    std::set<std::size_t, std::greater<>> lengths;
    for (const StringKind& kind : kinds) {
        if (kind.count > 0) lengths.insert(kind.length);
    }
    for (const std::size_t length : lengths) {
        const double n = static_cast<double>(length);
        const std::string series = countText(length, "Modul", "Module") + " in Reihe";
        // Module voltage rises as the cell gets colder, so the cold open-circuit voltage is the
        // highest case: 24 modules of 45 V give 1080 V and break a limit of 1000 V. The start
        // voltage below is tested against the hot value for the opposite reason.
        if (t.vocCold * n > dcMax) {
            return prefix + "höchste DC-Spannung – " + series + " ergeben kalt " + voltsText(t.vocCold * n) +
                   ", zulässig sind " + voltsText(dcMax) + ".";
        }
        if (t.vocHot * n < start) {
            return prefix + "Startspannung – " + series + " ergeben heiß " + voltsText(t.vocHot * n) +
                   ", der Wechselrichter startet ab " + voltsText(start) + ".";
        }
        // One and the same tracker must cover both ends, the hot and the cold MPP voltage; two
        // trackers that each cover one end do not count. The message quotes the first tracker's
        // range, even where the trackers differ.
        const bool window = std::any_of(limits.begin(), limits.end(), [&](const TrackerLimits& l) {
            return t.vmpHot * n >= l.minV && t.vmpCold * n <= l.maxV;
        });
        if (!window) {
            return prefix + "MPP-Spannungsbereich – " + series + " liegen bei " + voltsText(t.vmpHot * n) + " bis " +
                   voltsText(t.vmpCold * n) + ", der MPP-Tracker arbeitet von " + voltsText(limits.front().minV) + " bis " +
                   voltsText(limits.front().maxV) + ".";
        }
        // From Wp to kWp: 20 modules of 500 Wp make a string of 10 kWp. It must fit a single
        // tracker and also the device's own PV limit.
        const double p = wp * n / 1000.0;
        const bool power = std::any_of(limits.begin(), limits.end(),
                                       [&](const TrackerLimits& l) { return p <= l.maxPvKw && p <= unitPvKw; });
        if (!power) {
            double most = 0.0;
            // The most any tracker takes is its own limit capped by the device's, and the best of
            // these is quoted because no tracker passed.
            for (const TrackerLimits& l : limits) most = std::max(most, std::min(l.maxPvKw, unitPvKw));
            return prefix + "PV-Leistung je MPP-Tracker – ein String aus " + countText(length, "Modul", "Modulen") +
                   " hat " + kwpText(p) + ", ein Tracker nimmt höchstens " + kwText(most) + ".";
        }
    }
    // Independent of string length, since modules in series carry the same current; hence it
    // stands outside the loop. One tracker has to meet all four current limits together.
    const bool input = std::any_of(limits.begin(), limits.end(), [&](const TrackerLimits& l) {
        return current <= l.inputI && current <= l.inputIsc && current <= l.maxI && current <= l.maxIsc;
    });
    if (!input) {
        const TrackerLimits& l = limits.front();
        return prefix + "Eingangsstrom – ein String führt " + ampsText(current) + ", ein Trackereingang erlaubt " +
               ampsText(std::min({l.inputI, l.inputIsc, l.maxI, l.maxIsc})) + ".";
    }
    // Adds up what the trackers of one device hold, each tracker by its own limits, and their PV
    // power for the check after this one.
    std::size_t perUnit = 0;
    double trackerKw = 0.0;
    for (const TrackerLimits& l : limits) {
        perUnit += trackerCapacity(l, current, maxReverse);
        trackerKw += l.maxPvKw;
    }
    // Assumes the best possible spread over the devices: with 4 strings per device and 3 devices,
    // 12 strings pass and 13 are refused. Passing it does not prove that a distribution exists.
    if (total > perUnit * unitCount) {
        return prefix + "Stringeingänge – " + name + " hat " + stringsText(total) + ", an " +
               countText(unitCount, "Wechselrichter", "Wechselrichtern") + " passen höchstens " +
               stringsText(perUnit * unitCount) + " (Eingänge, Trackerstrom und Modulrückstrom).";
    }
    double kwp = 0.0;
    for (const StringKind& kind : kinds) {
        kwp += wp * static_cast<double>(kind.length) * static_cast<double>(kind.count) / 1000.0;
    }
    // Whichever is lower binds: three trackers of 40 kW under a device limit of 100 kW give 100,
    // not 120.
    const double perDevice = std::min(unitPvKw, trackerKw);
    if (kwp > perDevice * static_cast<double>(unitCount)) {
        return prefix + "PV-Leistung je Wechselrichter – " + name + " hat " + kwpText(kwp) + ", zulässig sind " +
               figureText(static_cast<double>(unitCount), Figure::Count) + " × " + kwText(perDevice) + ".";
    }
    // Distinct pairs of surface and length. A tracker takes strings of one pair only, so each pair
    // needs at least one tracker of its own: 2 devices with 3 trackers offer 6 slots, and a
    // seventh pair cannot be placed.
    std::set<std::pair<std::size_t, std::size_t>> shapes;
    for (const StringKind& kind : kinds) {
        if (kind.count > 0) shapes.emplace(kind.surface, kind.length);
    }
    const std::size_t slots = unitCount * limits.size();
    if (shapes.size() > slots) {
        return prefix + "ein MPP-Tracker nimmt Strings einer Teilfläche und einer Länge – " + name + " hat " +
               countText(shapes.size(), "Stringart", "Stringarten") + ", aber " + trackersText(slots) + ".";
    }
    return std::nullopt;
}

// Falls back to the interplay sentence when every limit holds alone, because the refusal may come
// from the combination of trackers and devices.
std::string groupLimit(const Json& block, const Json& moduleElectrical, const Json& inverterElectrical,
                       const Json& options) {
    if (std::optional<std::string> broken = brokenGroupLimit(block, moduleElectrical, inverterElectrical, options)) {
        return *broken;
    }
    return "Erreichte Grenze: Zusammenspiel der Tracker- und Geräteleistung – jede Grenze hält für sich, die "
           "Strings von " + quotedName(nameText(jsonAt(block, "name"))) +
           " lassen sich aber nicht vollständig verteilen. Stringanzahl oder Stringlänge anpassen.";
}

// The result points into the given list, so that list must outlive it; null means no entry or no
// list.
const Json* equipmentOf(const Json& equipment, const Json& id) {
    if (!equipment.is_array()) return nullptr;
    for (const Json& record : equipment) {
        if (jsonEquals(jsonAt(record, "id"), id)) return &record;
    }
    return nullptr;
}

bool endsWithText(const std::string& text, const std::string& tail) {
    // The size test comes first, as the unsigned subtraction would wrap for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Finds the group to name by running the assignment again for one group at a time, in block order,
// and stops at the first whose own search ends on the budget. This can cost one more search per
// group.
std::string budgetLimit(const Json& project, const Json& module, const Json& equipment, const Json& options) {
    const std::string budget = "Erreichte Grenze: " + figureText(kParkSearchStepBudget, Figure::Count) +
                               " Suchschritte je Wechselrichtergruppe";
    for (const Json& block : parkBlocks(project)) {
        // The group alone: its own search meets the budget or not.
        Json trial = project;
        trial["groundPark"]["blocks"] = Json::array({block});
        Json own = Json::array();
        if (const Json* record = equipmentOf(equipment, jsonAt(block, "id"))) own.push_back(*record);
        try {
            // Only the exception matters; a found assignment is dropped and the loop moves on.
            assignParkStrings(trial, module, own, options);
        } catch (const std::exception& error) {
            // A refusal for another reason says nothing about the budget, so the group is passed
            // over. Exceptions from the data reads below leave this function and end in
            // parkStringLimit's catch.
            if (errorSentence(error) != kParkSearchBudgetRefusal) continue;
            const Json inverter = requireReleasedElectricalData(jsonAt(own[0], "inverter"));
            // A count or power the group's devices cannot hold at all also
            // ends the search on its budget: that limit is the one met.
            if (std::optional<std::string> broken =
                    brokenGroupLimit(block, requireReleasedElectricalData(module), inverter, options)) {
                return *broken;
            }
            const std::size_t slots = wholeCount(numberAt(block, "units")) * trackerLimits(inverter).size();
            return budget + " – " + quotedName(nameText(jsonAt(block, "name"))) + " verteilt " +
                   stringsText(stringCount(stringKinds(block))) + " auf " + trackersText(slots) + ".";
        }
    }
    // Reached when no group meets the budget on its own; the sentence then names no group.
    return budget + ".";
}

}  // namespace park_check

std::vector<std::string> parkGroupLines(const Json& project) {
    using namespace park_check;
    std::vector<std::string> lines;
    for (const Json& block : parkBlocks(project)) {
        const std::vector<StringKind> kinds = stringKinds(block);
        std::size_t modules = 0;
        for (const StringKind& kind : kinds) modules += kind.length * kind.count;
        // A missing power is shown as open, where reading it as a number would show 0 kW.
        const Json& unitAcKw = jsonAt(block, "unitAcKw");
        const std::string power = unitAcKw.is_number() ? kwText(readNumber(unitAcKw)) : "AC-Leistung offen";
        lines.push_back(nameText(jsonAt(block, "name")) + " · " + figureText(static_cast<double>(wholeCount(numberAt(block, "units"))), Figure::Count) + " × " +
                        power + " · " + stringsText(stringCount(kinds)) + " · " +
                        countText(modules, "Modul", "Module"));
    }
    return lines;
}

// The stored stamp is compared with a new fingerprint over the module and options kept in the
// assignment and the equipment in the current settings. assignParkStringsInto stores the equipment
// list it searched with under that same key. Inputs that make the calculation throw count as not
// current.
bool isParkAssignmentCurrent(const Json& project) {
    using namespace park_check;
    try {
        const Json& electrical = jsonAt(project, "electrical");
        const Json& stamp = jsonAt(electrical, "parkFingerprint");
        if (!stamp.is_string()) return false;
        const Json settings = currentElectricalYieldSettings(project);
        return stamp.get<std::string>() == fingerprintParkStringInputs(project, jsonAt(electrical, "module"),
                                                                       jsonAt(settings, "parkEquipment"),
                                                                       jsonAt(electrical, "options"));
    } catch (const std::exception&) {
        return false;
    }
}

std::string parkAssignmentLine(const Json& project) {
    using namespace park_check;
    const Json& electrical = jsonAt(project, "electrical");
    // Asked first, because isParkAssignmentCurrent returns false both for a missing stamp and for
    // an outdated one, and the two get different lines.
    if (!jsonAt(electrical, "parkFingerprint").is_string()) return kParkStringsNotAssigned;
    if (!isParkAssignmentCurrent(project)) return kParkStringsStale;
    const Json& selected = jsonAt(electrical, "selected");
    const Json& list = jsonAt(selected, "strings");
    return unitsText(wholeCount(numberAt(selected, "units"))) + " · " + stringsText(list.is_array() ? list.size() : 0) + " · " +
           kwText(numberAt(selected, "acKw")) + " AC zugeordnet.";
}

std::optional<std::string> parkStringLimit(const Json& project, const Json& module, const Json& equipment,
                                           const Json& options, const std::string& refusal) {
    using namespace park_check;
    try {
        if (refusal == kParkSearchBudgetRefusal) return budgetLimit(project, module, equipment, options);
        const std::string head = "Parkgruppe ";
        if (refusal.rfind(head, 0) != 0 || !endsWithText(refusal, kParkGroupFitRefusal)) return std::nullopt;
        // The refusal carries the group only as text: what remains between the head and the fixed
        // tail is its name. Both constants must therefore match the wording the assignment throws,
        // or no limit is found.
        const std::string name =
            refusal.substr(head.size(), refusal.size() - head.size() - std::string(kParkGroupFitRefusal).size());
        for (const Json& block : parkBlocks(project)) {
            if (nameText(jsonAt(block, "name")) != name) continue;
            const Json* record = equipmentOf(equipment, jsonAt(block, "id"));
            if (!record) return std::nullopt;
            return groupLimit(block, requireReleasedElectricalData(module),
                              requireReleasedElectricalData(jsonAt(*record, "inverter")), options);
        }
    } catch (const std::exception&) {
        // Data the assignment refused before its search: no limit to name.
    }
    return std::nullopt;
}

ParkStringCheck checkParkStrings(const Json& project) {
    using namespace park_check;
    ParkStringCheck check;
    // Declared outside the try so the handler can pass on whatever was read before the exception;
    // after an early refusal they still hold their empty start values.
    Json module;
    Json equipment = Json::array();
    Json options = Json::object();
    try {
        validateGroundPark(project);
        const Json settings = currentElectricalYieldSettings(project);
        module = jsonAt(settings, "parkModule");
        requireCondition(module.is_object(), "Parkmodul auswählen.");
        equipment = workingParkEquipment(project, settings);
        options = workingParkOptions(settings);
        const Json result = assignParkStrings(project, module, equipment, options);
        const Json& selected = jsonAt(result, "selected");
        // Set only after the search has returned, so a refusal never reaches it.
        check.fits = true;
        check.sentence = "Zuordnung möglich: " + unitsText(wholeCount(numberAt(selected, "units"))) + " · " +
                         stringsText(jsonAt(selected, "strings").size()) + " · " + kwText(numberAt(selected, "acKw")) +
                         " AC.";
    } catch (const std::exception& error) {
        check.sentence = errorSentence(error);
        check.limit = parkStringLimit(project, module, equipment, options, check.sentence);
    }
    return check;
}

// Equal keys mean equal inputs as collected here, whatever the key order in the project, since the
// text is canonical.
std::string parkStringCheckKey(const Json& project) {
    using namespace park_check;
    Json key = Json::object();
    try {
        key["inputs"] = serializeElectricalInputs(project);
    } catch (const std::exception& error) {
        // The error sentence takes the place of the inputs, so a project that cannot be serialized
        // still gets a key, and a different error gives a different one.
        key["inputs"] = errorSentence(error);
    }
    key["park"] = jsonAt(project, "groundPark");
    const Json& yield = jsonAt(jsonAt(project, "system"), "electricalYield");
    for (const char* part : {"parkModule", "parkEquipment", "parkOptions"}) key[part] = jsonAt(yield, part);
    return canonicalJson(key);
}

}  // namespace vantero
