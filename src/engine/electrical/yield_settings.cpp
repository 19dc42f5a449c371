/*
 * Validates the electricalYield block of a project in two stages. The form stage checks types and
 * ranges for any block that is not null; the project stage runs only in strict mode with the yield
 * enabled and compares the block with the adopted string design. That second stage moves from
 * confirmation and device ids through the design rules and product fingerprints to the wiring, the
 * cables and the module power. Its order matters, because later steps read values that earlier
 * ones have checked. Design rules and product data come in through ElectricalDesignChecks.
 */
#include "engine/electrical/yield_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/electrical/device_profiles.hpp"
#include "engine/electrical/optimizer_settings.hpp"
#include "engine/electrical/settings_checks.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

using settings::at;
using settings::checkRange;
using settings::kIncompleteDesign;
using settings::present;

namespace {

constexpr double kResistanceMax = 100.0;

// Looks at the block alone, not at the rest of the project. resistanceRequired is set only when
// the yield is really to be calculated; until then a null resistance is accepted as an open entry.
void validateForm(const Json& y, bool resistanceRequired) {
    for (const char* key : {"moduleId", "inverterId", "thermalSource", "lossSource"}) {
        settings::checkText(at(y, key), key, 2000);
    }
    checkRange(at(y, "u0"), "Faiman u0", 1.0, 100.0);
    checkRange(at(y, "u1"), "Faiman u1", 0.0, 100.0);
    checkRange(at(y, "deltaT"), "Zell-/Modultemperaturdifferenz bei 1000 W/m²", 0.0, 20.0);
    checkRange(at(y, "residualLoss"), "Weitere DC-Verluste", 0.0, 0.5);
    checkRange(at(y, "batteryDevice"), "Hybridgerät", 0.0, 100.0, true);
    const Json& batteryVoltage = at(y, "batteryVoltage");
    // The voltage is optional at this stage. requireBatteryAndCables() demands it once a
    // DC-coupled battery is enabled.
    if (!batteryVoltage.is_null()) {
        checkRange(batteryVoltage, "DC-Zwischenkreisspannung bei Batteriebetrieb", 1.0, 2000.0);
    }

    const Json& resistances = at(y, "stringResistance");
    settings::require(resistances.is_object() && resistances.size() <= 1000, "Stringleitungswiderstände ungültig.");
    for (const auto& entry : resistances.items()) {
        const Json& value = entry.value();
        if (value.is_null() && !resistanceRequired) continue;
        checkRange(value, "String-Schleifenwiderstand Ω", 0.0, kResistanceMax);
    }

    if (present(y, "module")) validateModuleCellNetwork(at(y, "module"));
    if (present(y, "inverter")) validateInverterCurve(at(y, "inverter"));
}

// A whole number from 0 to 2^31 − 1, else false.
bool readIndex(const Json& value, std::uint64_t& out) {
    if (!value.is_number()) return false;
    const double v = readNumber(value);
    // The range test is written as a negation so that NaN fails too, since comparisons with NaN
    // are false. 3.0 is read as 3, 3.5 fails the trunc() test and 2147483648 fails the upper
    // bound.
    if (!(v >= 0.0 && v <= 2147483647.0) || v != std::trunc(v)) return false;
    out = static_cast<std::uint64_t>(v);
    return true;
}

// The roof takes the upper 32 bits and the module the lower 32: roof 2, module 5 gives 2 ·
// 4294967296 + 5 = 8589934597. The bound in readIndex() keeps both parts within their halves, so
// different pairs never share a key.
std::uint64_t packPosition(std::uint64_t roof, std::uint64_t module) { return (roof << 32) | module; }

// Marks every string whose id is not a text or repeats an earlier one.
std::vector<char> invalidStringIds(const Json& strings) {
    std::vector<char> invalid(strings.size(), 0);
    // The views point into the id texts held by strings, which must not change while this list is
    // in use.
    std::vector<std::pair<std::string_view, std::size_t>> ids;
    ids.reserve(strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const Json& id = at(strings[i], "id");
        if (id.is_string()) {
            ids.emplace_back(id.get_ref<const std::string&>(), i);
        } else {
            invalid[i] = 1;
        }
    }
    // Pairs sort by text and then by index, so equal ids become neighbours with the earliest
    // first. Ids a, b, a sort to (a,0), (a,2), (b,1), and only index 2 is marked.
    std::sort(ids.begin(), ids.end());
    for (std::size_t k = 1; k < ids.size(); ++k) {
        if (ids[k].first == ids[k - 1].first) invalid[ids[k].second] = 1;
    }
    return invalid;
}

// Which string surface owns each laid module, and whether a string wired it.
class ModuleOwners {
public:
    explicit ModuleOwners(const Json& groups) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::uint64_t roof = 0;
            if (!readIndex(at(groups[g], "roofIndex"), roof)) continue;
            const Json& indices = at(groups[g], "moduleIndices");
            if (!indices.is_array()) continue;
            // Counts the listed entries before they are read. One that readIndex() turns away gets
            // no owner and can never be wired, so laidCount() stays above wiredCount() and the
            // closing comparison in requireStringWiring() fails.
            laid_ += indices.size();
            for (const Json& index : indices) {
                std::uint64_t module = 0;
                if (readIndex(index, module)) owners_.push_back({packPosition(roof, module), g});
            }
        }
        // Sorting by position allows the binary search in wire(). The stable sort keeps surface
        // order among equal positions, so a module listed on surfaces 0 and 1 is found as
        // belonging to surface 0.
        std::stable_sort(owners_.begin(), owners_.end(),
                         [](const Owner& a, const Owner& b) { return a.position < b.position; });
        // The flags run parallel to owners_ by index, so they are set up after the sort and
        // owners_ must not be reordered later.
        wired_.assign(owners_.size(), 0);
    }

    // Wires the module when it lies on that surface and is still free.
    bool wire(std::uint64_t position, std::size_t group) {
        // A position that is not laid, lies on another surface or is already wired returns false
        // and changes nothing. Each success uses up one owner entry, so wiredCount_ cannot exceed
        // the number of laid modules.
        auto it = std::lower_bound(owners_.begin(), owners_.end(), position,
                                   [](const Owner& o, std::uint64_t p) { return o.position < p; });
        if (it == owners_.end() || it->position != position || it->group != group) return false;
        char& flag = wired_[static_cast<std::size_t>(it - owners_.begin())];
        if (flag) return false;
        flag = 1;
        ++wiredCount_;
        return true;
    }

    std::size_t wiredCount() const { return wiredCount_; }
    std::size_t laidCount() const { return laid_; }

private:
    struct Owner {
        std::uint64_t position;
        std::size_t group;
    };
    std::vector<Owner> owners_;
    std::vector<char> wired_;
    std::size_t wiredCount_ = 0;
    std::size_t laid_ = 0;
};

// Holds references into the project's electrical record, not copies, so it must not outlive the
// project or be used across a change to it.
struct DesignParts {
    const Json& electrical;
    const Json& module;
    const Json& selected;
};

// Park and roof designs take separate paths twice: first for the device list, then for the design
// rules. A park needs one device entry per unit and a matching input fingerprint, while a roof
// design must have no device list at all.
void requireDeviceAssignment(const Json& project, const Json& y, const DesignParts& d,
                             const ElectricalDesignChecks& checks, const Json& catalog) {
    const bool park = at(at(project, "groundPark"), "enabled") == Json(true);
    if (park) {
        settings::require(!isYieldOptimizerEnabled(project),
                          "Parkoptimierer benötigen eine eigene Freigabe je Gerätegruppe; gemeinsames "
                          "Dach-Optimiererprofil hier abwählen.");
        const Json& devices = at(d.selected, "devices");
        // The type tests come first, so the unit count is read only when it is a number. Three
        // units need exactly three device entries; otherwise the fingerprint below is not even
        // computed.
        const bool devicesFit = devices.is_array() && at(d.selected, "units").is_number() &&
                                readNumber(at(d.selected, "units")) == static_cast<double>(devices.size());
        settings::require(
            devicesFit && textIs(at(d.electrical, "parkFingerprint"),
                                 checks.fingerprintParkStringInputs(project, d.module, at(y, "parkEquipment"),
                                                                    at(d.electrical, "options"))),
            "Parkgeräte, Kennlinien oder Flächenzuordnung geändert. Parkstrings neu zuordnen.");
    } else {
        settings::require(!present(d.selected, "devices"), "Gerätegruppen nur im Parkbetrieb verwenden.");
    }
    settings::require(at(at(project, "phaseComparison"), "enabled") != Json(true),
                      "Phasenvergleich benötigt eigene verschaltete Gerätevarianten; pauschalen Phasenvergleich "
                      "ausschalten.");
    settings::require(readNumber(at(at(project, "system"), "specificYieldOverride")) == 0.0,
                      "Ein pauschaler Ertragsersatz überschreibt die elektrische Rechnung. Ertragsersatz entfernen.");

    // The adopted design must still come out of the design rules.
    if (park) {
        // The park assignment is worked out again from the current inputs, and the canonical texts
        // of both selections are compared. A stored selection that differs from the fresh result
        // is refused even when its fingerprint fits.
        const Json fresh =
            checks.assignParkStrings(project, d.module, at(y, "parkEquipment"), at(d.electrical, "options"));
        settings::require(canonicalJson(at(fresh, "selected")) == canonicalJson(d.selected),
                          "Park-Stringzuordnung stimmt nicht mit den geprüften Geräte-/Flächengrenzen überein. Neu "
                          "zuordnen.");
    } else {
        // No result is used here; the call is made for its checks, so a refusal can reach the
        // caller only as an exception.
        checks.applyStringDesignProposal(project, d.electrical, d.selected, catalog,
                                         at(d.electrical, "loadLimitAccepted") == Json(true));
    }
}

// Visits the strings once and checks each one's device, tracker, surface and modules in that
// order, because each index must be in range before it opens the next array. The module owners and
// tracker counts build up over all strings, so the final completeness test has to wait for the end
// of the loop.
void requireStringWiring(const DesignParts& d, const Json& inverterData, const Json& surfaces,
                         const ElectricalDesignChecks& checks) {
    const Json& unitsValue = at(d.selected, "units");
    // Checked before the cast because the count sizes the vectors below and limits the device
    // index: with 3 units, devices 0 to 2 are accepted.
    checkRange(unitsValue, "Gerätezahl", 1.0, 100.0, true);
    const auto units = static_cast<std::size_t>(readNumber(unitsValue));
    const Json& strings = at(d.selected, "strings");
    settings::require(strings.is_array() && !strings.empty() && strings.size() <= 1000, "Aktuelle Strings fehlen.");

    const std::vector<char> invalidIds = invalidStringIds(strings);
    const Json& devices = at(d.selected, "devices");
    std::vector<Json> deviceData(devices.is_array() ? units : 0);
    std::vector<std::vector<std::uint32_t>> stringsPerTracker(units);
    const std::size_t surfaceCount = surfaces.is_array() ? surfaces.size() : 0;
    ModuleOwners owners(surfaces.is_array() ? surfaces : Json::array());

    for (std::size_t i = 0; i < strings.size(); ++i) {
        const Json& string = strings[i];
        settings::require(!invalidIds[i], "Stringkennung doppelt oder ungültig.");
        const Json& deviceValue = at(string, "device");
        checkRange(deviceValue, "Gerätezuordnung", 0.0, static_cast<double>(units) - 1.0, true);
        const auto device = static_cast<std::size_t>(readNumber(deviceValue));

        const Json* data = &inverterData;
        if (devices.is_array()) {
            settings::require(device < devices.size(), kIncompleteDesign);
            // Null marks a device whose data has not been fetched, so it is loaded at its first
            // string and reused for later ones. The vector is not resized in the loop, which keeps
            // the pointer taken below valid.
            if (deviceData[device].is_null()) {
                deviceData[device] = checks.requireReleasedElectricalData(at(devices[device], "inverter"));
            }
            data = &deviceData[device];
        }
        const Json& trackers = at(*data, "trackers");
        const std::size_t trackerCount = trackers.is_array() ? trackers.size() : 0;
        const Json& trackerValue = at(string, "tracker");
        // Without trackers the range becomes 0 to −1, which no value fits, so the tracker list is
        // never indexed when empty. The surface index below is guarded in the same way.
        checkRange(trackerValue, "MPPT-Zuordnung", 0.0, static_cast<double>(trackerCount) - 1.0, true);
        const auto tracker = static_cast<std::size_t>(readNumber(trackerValue));

        const Json& groupValue = at(string, "group");
        checkRange(groupValue, "Flächenzuordnung", 0.0, static_cast<double>(surfaceCount) - 1.0, true);
        const auto group = static_cast<std::size_t>(readNumber(groupValue));
        const Json& surface = surfaces[group];

        const Json& roofIndex = at(string, "roofIndex");
        const Json& indices = at(string, "moduleIndices");
        settings::require(roofIndex.is_number() && jsonEquals(roofIndex, at(surface, "roofIndex")) &&
                              indices.is_array() && !indices.empty(),
                          "String gehört zu einer anderen Dachfläche.");
        std::uint64_t roof = 0;
        const bool roofValid = readIndex(roofIndex, roof);
        for (const Json& index : indices) {
            std::uint64_t module = 0;
            // wire() marks the module as it checks it, so it stands last and runs only for
            // readable indices. A module named by two strings passes for the first and is refused
            // for the second.
            settings::require(roofValid && readIndex(index, module) && owners.wire(packPosition(roof, module), group),
                              "Modul fehlt oder ist mehrfach verschaltet.");
        }

        std::vector<std::uint32_t>& perTracker = stringsPerTracker[device];
        if (perTracker.size() < trackerCount) perTracker.resize(trackerCount, 0);
        ++perTracker[tracker];
        // The string is counted before the comparison: a tracker with 2 inputs accepts the second
        // string (2 <= 2) and refuses the third (3 <= 2 is false).
        settings::require(perTracker[tracker] <= readNumber(at(trackers[tracker], "inputs")),
                          "Mehr Strings als freigegebene Trackeranschlüsse.");
    }
    // A module is wired at most once and only if laid, so equal counts mean that none is left
    // over. With 20 laid and 19 wired the design is refused.
    settings::require(owners.wiredCount() == owners.laidCount(), "Nicht jedes belegte Modul wurde verschaltet.");
}

void requireBatteryAndCables(const Json& project, const Json& y, const DesignParts& d) {
    const Json& battery = at(project, "battery");
    if (at(battery, "enabled") == Json(true) && textIs(at(battery, "coupling"), "dc")) {
        // The hybrid device is a zero-based index, so with 2 units only 0 and 1 pass.
        settings::require(
            readNumber(at(y, "batteryDevice")) < readNumber(at(d.selected, "units")) && present(y, "batteryVoltage"),
            "Hybridgerät und belegte Zwischenkreisspannung für den Batteriebetrieb angeben.");
    }

    const Json& strings = at(d.selected, "strings");
    const Json& resistances = at(y, "stringResistance");
    std::vector<std::string_view> keys;
    keys.reserve(resistances.size());
    for (const auto& entry : resistances.items()) keys.emplace_back(entry.key());
    std::sort(keys.begin(), keys.end());
    // Equal counts alone are not enough: strings A and B with resistances for A and C also count
    // two each. As string ids and object keys are both unique, equal counts plus a hit for every
    // id prove an exact match.
    bool complete = keys.size() == strings.size();
    for (std::size_t i = 0; complete && i < strings.size(); ++i) {
        // get_ref needs a text id. requireStringWiring() has refused other ids by then, so it has
        // to run before this function.
        complete = std::binary_search(keys.begin(), keys.end(),
                                      std::string_view(at(strings[i], "id").get_ref<const std::string&>()));
    }
    settings::require(complete,
                      "Für jeden aktuellen String den belegten Schleifenwiderstand eintragen (0 nur als bestätigte "
                      "Annahme).");
}

void validateAgainstProject(const Json& project, const Json& y, const ElectricalDesignChecks& checks,
                            const Json& catalog) {
    settings::require(at(y, "confirmed") == Json(true) && present(y, "module") && present(y, "inverter") &&
                          settings::isFilledText(at(y, "thermalSource")) && settings::isFilledText(at(y, "lossSource")),
                      "Modulnetz, Wechselrichterkennlinie, Temperaturmodell und verbleibende Verluste belegen und "
                      "bestätigen.");
    settings::require(checks.isElectricalSelectionCurrent(project),
                      "Aktuelle Zuordnung aller Module zu Strings und MPPTs erforderlich.");

    const Json& electrical = at(project, "electrical");
    const DesignParts d{electrical, at(electrical, "module"), at(electrical, "selected")};
    settings::require(d.module.is_object() && d.selected.is_object(), kIncompleteDesign);
    settings::require(jsonEquals(at(d.module, "id"), at(y, "moduleId")) &&
                          jsonEquals(at(at(d.selected, "inverter"), "id"), at(y, "inverterId")),
                      "Kennlinien gehören zu anderen Geräten. Geräteprofile neu zuordnen.");
    settings::require(present(at(project, "location"), "weather"),
                      "Elektrische Jahresrechnung benötigt Stundenwetter mit Temperatur und Wind.");

    requireDeviceAssignment(project, y, d, checks, catalog);

    const Json& inverter = at(d.selected, "inverter");
    const Json moduleData = checks.requireReleasedElectricalData(d.module);
    const Json inverterData = checks.requireReleasedElectricalData(inverter);
    // An equal id does not show that the product data is unchanged. The fingerprints are computed
    // from the products in the design and compared with those stored in the block, so a product
    // edited under the same id is noticed here.
    settings::require(textIs(at(y, "moduleFingerprint"), checks.fingerprintProduct(d.module)) &&
                          textIs(at(y, "inverterFingerprint"), checks.fingerprintProduct(inverter)),
                      "Gerätedaten wurden geändert. Kennlinienzuordnung erneut prüfen und bestätigen.");
    const Json surfaces = checks.collectStringSurfaces(project, moduleData);

    requireStringWiring(d, inverterData, surfaces, checks);
    requireBatteryAndCables(project, y, d);

    const double wp = readNumber(at(at(d.module, "electrical"), "wp"));
    const double power = checks.moduleStcPowerW(at(y, "module"));
    // The limit holds in both directions. For a 400 W module, 410 W gives a deviation of 0.025 and
    // passes, while 415 W gives 0.0375 and is refused. A rated power of zero yields infinity or
    // NaN, which fails the comparison as well.
    settings::require(std::abs(power / wp - 1.0) <= 0.03,
                      "Kennlinienleistung bei STC weicht mehr als 3 % vom ausgewählten Modul ab. Parameter/Modell "
                      "prüfen.");
}

}  // namespace

void validateElectricalYieldSettings(const Json& project, bool strict, const Json& catalog) {
    validateElectricalYieldSettings(project, strict, standardElectricalDesignChecks(), catalog);
}

void validateElectricalYieldSettings(const Json& project, bool strict, const ElectricalDesignChecks& checks,
                                     const Json& catalog) {
    const Json& y = at(at(project, "system"), "electricalYield");
    // Without a block there is nothing to check, and the optimizer settings are not looked at from
    // here either.
    if (y.is_null()) return;
    validateYieldOptimizerSettings(project, strict, checks);
    settings::require(y.is_object() && numberIs(at(y, "version"), 1) && at(y, "enabled").is_boolean() &&
                          at(y, "confirmed").is_boolean(),
                      "Elektrische Jahresrechnung: Format ungültig.");
    settings::require(readNumber(at(project, "schemaVersion")) >= 23,
                      "Elektrische Jahresrechnung benötigt Projektformat 23.");
    // A disabled block, or a call that is not strict, ends after the form check. Open resistances,
    // a missing confirmation or an outdated string design are therefore accepted until a strict
    // check with the yield enabled.
    const bool calculating = strict && at(y, "enabled") == Json(true);
    validateForm(y, calculating);
    if (!calculating) return;
    validateAgainstProject(project, y, checks, catalog);
}

// The enabled flag alone picks the text. Neither the battery nor the validity of the settings is
// examined, so the caller has to know that a DC-coupled battery is present.
std::string describeDcBatteryModel(const Json& project) {
    if (at(at(at(project, "system"), "electricalYield"), "enabled") == Json(true)) {
        return "DC-Speicher: PV-Überschuss lädt vor der AC-Begrenzung. PV und Batterie teilen sich den zugeordneten "
               "Hybridwechselrichter mit seiner spannungs-/leistungsabhängigen Kennlinie. Speicher- und "
               "Wechselrichterverluste werden getrennt bilanziert. Keine Netzladung im Hybridmodell.";
    }
    return "DC-Speicher: PV-Überschuss kann vor der gemeinsamen AC-Grenze laden. PV und Batterie teilen sich die "
           "Wechselrichterleistung. Die Energien werden nach pauschalen Anlagenverlusten bilanziert; kein "
           "gerätespezifisches Wirkungsgradmodell und keine Netzladung.";
}

}  // namespace vantero
