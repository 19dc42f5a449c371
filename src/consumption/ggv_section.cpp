/*
 * Builds, lists and checks the section of a project that shares one building supply among several
 * units. The section works in one of two modes: "building" derives equal units from a count and a
 * total, while "units" uses the entries stored in the section. listGgvUnits hides that difference
 * from its callers. Both public validators run the same rule sequence in validateSection and
 * differ in strictness and in how many units they visit; a unit's vehicle is handed to the
 * timeline validator inside a small made-up project, so its rules exist just once.
 */
#include "consumption/ggv_section.hpp"

#include <cmath>
#include <string>

#include "consumption/consumption_timeline.hpp"
#include "consumption/demand_helpers.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption/range_check.hpp"

namespace vantero {

using consumption_detail::checkRange;
using consumption_detail::isTrue;
using consumption_detail::require;

namespace {

// Caps both the stored list and the derived one. The unitCount range in validateSection repeats
// the 200 as a literal, so the two must change together.
constexpr int kMaxUnits = 200;

// The synthetic project on which a unit's vehicle is held to the vehicle
// rules of the timeline.
Json vehicleProject(const Json& vehicle) {
    // The other values are chosen so that just the vehicle can fail. enabled and confirmed are
    // true so that strict reaches the completeness rules, the flat profiles and the thermal block
    // are off so that no double-counting rule applies, and 24 is the lowest schemaVersion the
    // timeline check accepts.
    Json timeline = Json::object();
    timeline["version"] = 1;
    timeline["enabled"] = true;
    timeline["confirmed"] = true;
    timeline["source"] = jsonAt(vehicle, "source");
    timeline["vehicles"] = Json::array({vehicle});
    timeline["thermal"] = defaultThermalBlock();
    Json consumption = Json::object();
    consumption["profile"] = "h0";
    consumption["ev"] = Json::object({{"enabled", false}});
    consumption["heatPump"] = Json::object({{"enabled", false}});
    consumption["timeline"] = std::move(timeline);
    Json project = Json::object();
    project["schemaVersion"] = 24;
    project["consumption"] = std::move(consumption);
    return project;
}

void validateUnit(const Json& unit, const Json& units, std::size_t index, bool strict) {
    require(unit.is_object(), "GGV-Einheit ungültig.");
    const Json& id = jsonAt(unit, "id");
    require(id.is_string() && utf16Length(id.get_ref<const std::string&>()) <= 100,
            "Einheit-ID: Text mit höchstens 100 Zeichen erforderlich.");
    // Looks at the earlier units only, so in a full walk the second of two equal ids is the one
    // refused.
    for (std::size_t k = 0; k < index; ++k) require(!jsonEquals(jsonAt(units[k], "id"), id), "Doppelte GGV-Einheit.");
    const Json& name = jsonAt(unit, "name");
    require(name.is_string() && utf16Length(name.get_ref<const std::string&>()) <= 120,
            "Einheit: Text mit höchstens 120 Zeichen erforderlich.");
    require(jsonAt(unit, "participating").is_boolean(), "Teilnahme ungültig.");
    checkRange(jsonAt(unit, "annualKwh"), "Einzelverbrauch", 0.0, 10000000.0);
    checkRange(jsonAt(unit, "weight"), "Aufteilungsgewicht", 0.0, 100000.0);
    checkRange(jsonAt(unit, "retailPriceCt"), "Reststrompreis (ct/kWh)", 0.0, 500.0);

    const Json& ev = jsonAt(unit, "ev");
    const bool evOn = isTrue(jsonAt(ev, "enabled"));
    const Json& vehicle = jsonAt(unit, "vehicle");
    // A unit's charging may come from one source: its measured profile, its vehicle or its flat ev
    // block. The tests here and below refuse each combination of them.
    if (isPresent(unit, "measured")) {
        validateMeasuredLoadProfile(jsonAt(unit, "measured"));
        require(vehicle.is_null() && !evOn,
                "Einzelmessung enthält Wallboxverbrauch bereits. Zusätzliche Ladung abwählen.");
    }
    if (!vehicle.is_null()) {
        require(!evOn, "Pauschale und zeitgenaue Wallbox nicht gleichzeitig verwenden.");
        // strict is passed on, so a vehicle with empty values can be saved but not used in a
        // calculation.
        validateConsumptionTimeline(vehicleProject(vehicle), strict);
    }
    // The ev block may be absent, but once present its numbers and mode are checked even while it
    // is switched off.
    if (!ev.is_null()) {
        require(ev.is_object() && jsonAt(ev, "enabled").is_boolean(), "Wallbox-Eingaben ungültig.");
        checkRange(jsonAt(ev, "kmPerYear"), "Fahrleistung je Zähler", 0.0, 1000000.0);
        checkRange(jsonAt(ev, "kwhPer100km"), "Verbrauch inklusive Ladeverluste", 0.0, 100.0);
        checkRange(jsonAt(ev, "homeShare"), "Anteil Heimladung", 0.0, 1.0);
        const Json& mode = jsonAt(ev, "mode");
        require(textIs(mode, "daytime") || textIs(mode, "evening") || textIs(mode, "mixed"), "Ladefenster ungültig.");
    }
}

}  // namespace

Json defaultGgvSection(const Json& project) {
    Json section = Json::object();
    section["enabled"] = true;
    section["inputMode"] = "building";
    section["unitCount"] = 6;
    section["participantCount"] = 6;
    // Takes over the consumption already entered for the project as the building total.
    section["annualBuildingKwh"] = jsonAt(jsonAt(project, "consumption"), "annualKwh");
    section["dataQuality"] = "estimate";
    section["allocation"] = "dynamic";
    section["localPriceCt"] = nullptr;
    section["meterCostYear"] = nullptr;
    section["setupCost"] = 0;
    section["units"] = Json::array();
    Json checks = Json::object();
    // Each key needs a boolean from the start, since validateSection refuses a section that lacks
    // one. A key added to kGgvChecks must therefore also be added to stored sections.
    for (const GgvCheck& check : kGgvChecks) checks[check.key] = false;
    section["checks"] = std::move(checks);
    return section;
}

// In "units" mode the result is the section's own list and storage stays untouched; in "building"
// mode storage is overwritten and returned. The caller must keep both alive while using the
// reference.
const Json& listGgvUnits(const Json& section, const Json& project, Json& storage) {
    if (textIs(jsonAt(section, "inputMode"), "units")) return jsonAt(section, "units");
    const double unitCount = readNumber(jsonAt(section, "unitCount"));
    const double participants = readNumber(jsonAt(section, "participantCount"));
    // 18000 kWh over 6 units give 3000 kWh each. A unitCount of zero does no harm here, because
    // count then stays 0 and the share goes unused.
    const double share = readNumber(jsonAt(section, "annualBuildingKwh")) / unitCount;
    const Json& price = jsonAt(jsonAt(project, "economics"), "electricityPrice");
    // A fractional count (only before validation) is cut to whole units;
    // the count is held to the section's maximum so a broken document
    // cannot ask for millions of entries.
    int count = 0;
    // The limit is applied before the cast, since converting a double beyond the range of int is
    // undefined.
    if (std::isfinite(unitCount) && unitCount > 0.0) count = static_cast<int>(std::fmin(std::floor(unitCount), kMaxUnits));
    storage = Json::array();
    storage.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        Json unit = Json::object();
        unit["id"] = "unit-" + std::to_string(n);
        unit["name"] = "Wohneinheit " + std::to_string(n);
        unit["annualKwh"] = share;
        // The first units in the list take part: with 4 participants of 6, units 1 to 4 do.
        unit["participating"] = static_cast<double>(n) <= participants;
        unit["weight"] = 1;
        unit["retailPriceCt"] = price;
        storage.push_back(std::move(unit));
    }
    return storage;
}

Json listGgvUnits(const Json& section, const Json& project) {
    Json storage;
    const Json& units = listGgvUnits(section, project, storage);
    // The address tells whether the list was built in the local storage, which can be moved out,
    // or belongs to the section and has to be copied.
    return &units == &storage ? std::move(storage) : units;
}

namespace {

// onlyUnit restricts the unit walk to that unit (null: all of them); the
// rule order stays the same, so a single broken unit gives the same first
// refusal either way.
void validateSection(const Json& section, bool strict, const std::size_t* onlyUnit) {
    const Json& enabled = jsonAt(section, "enabled");
    require(enabled.is_boolean(), "GGV-Status ungültig.");
    // A disabled section is accepted whatever its other fields hold.
    if (!enabled.get<bool>()) return;
    const Json& mode = jsonAt(section, "inputMode");
    require(textIs(mode, "building") || textIs(mode, "units"), "GGV-Eingabeart ungültig.");
    const bool building = textIs(mode, "building");
    const Json& quality = jsonAt(section, "dataQuality");
    require(textIs(quality, "estimate") || textIs(quality, "bill"), "GGV-Datenherkunft ungültig.");
    const Json& allocation = jsonAt(section, "allocation");
    require(textIs(allocation, "static") || textIs(allocation, "dynamic"), "GGV-Aufteilung ungültig.");
    if (building) {
        checkRange(jsonAt(section, "unitCount"), "Wohneinheiten", 2.0, 200.0, true);
        // The upper limit is the unitCount checked just before, so that check has to stay first.
        checkRange(jsonAt(section, "participantCount"), "Teilnehmende Einheiten", 1.0,
                   readNumber(jsonAt(section, "unitCount")), true);
        checkRange(jsonAt(section, "annualBuildingKwh"), "Gebäudeverbrauch", 0.0, 10000000.0);
    }
    checkRange(jsonAt(section, "setupCost"), "Zusätzliche GGV-Einrichtung", 0.0, 10000000.0);
    const Json& localPrice = jsonAt(section, "localPriceCt");
    if (!localPrice.is_null()) checkRange(localPrice, "Gebäudestrompreis (ct/kWh)", 0.0, 500.0);
    const Json& meterCost = jsonAt(section, "meterCostYear");
    if (!meterCost.is_null())
        checkRange(meterCost, "Zusätzliche Mess-/Verwaltungskosten pro Jahr (€)", 0.0, 10000000.0);
    const Json& units = jsonAt(section, "units");
    require(units.is_array() && units.size() <= kMaxUnits, "GGV-Wohneinheiten ungültig.");
    // In "building" mode the stored units are not examined beyond the array and size test above.
    if (!building) {
        if (onlyUnit == nullptr) {
            for (std::size_t i = 0; i < units.size(); ++i) validateUnit(units[i], units, i, strict);
        } else if (*onlyUnit < units.size()) {
            validateUnit(units[*onlyUnit], units, *onlyUnit, strict);
        }
    }
    const Json& checks = jsonAt(section, "checks");
    bool checksOk = checks.is_object();
    for (const GgvCheck& check : kGgvChecks) checksOk = checksOk && isChecklistAnswer(checks, check.key);
    require(checksOk, "GGV-Prüfliste ungültig.");

    if (!strict) return;
    // The total is enough here, because the derived units share it equally and have a weight of 1.
    if (building) {
        require(readNumber(jsonAt(section, "annualBuildingKwh")) > 0.0, "Gebäudeverbrauch ergänzen oder schätzen.");
        return;
    }
    bool anyParticipant = false, anyDemand = false, anyWeight = false;
    for (const Json& unit : units) {
        if (!isParticipatingUnit(unit)) continue;
        anyParticipant = true;
        // Demand and weight may come from different participants; units that do not take part
        // count for neither.
        anyDemand = anyDemand || unitHasDemand(unit);
        anyWeight = anyWeight || unitHasWeight(unit);
    }
    require(anyParticipant && anyDemand, "Mindestens eine teilnehmende Einheit mit Verbrauch erforderlich.");
    // Weights matter for the static split alone, so a dynamic one passes with all weights at 0.
    if (textIs(allocation, "static")) require(anyWeight, "Aufteilungsgewichte für Teilnehmer ergänzen.");
}

}  // namespace

void validateGgvSection(const Json& section, bool strict) { validateSection(section, strict, nullptr); }

// Runs the lenient rules for the section's own fields and the one changed unit, which spares the
// walk over the whole list after each edit. It says nothing about the other units and does not
// replace the strict check before a calculation.
void validateGgvSectionAfterEdit(const Json& section, std::size_t changedUnit) {
    validateSection(section, false, &changedUnit);
}

}  // namespace vantero
