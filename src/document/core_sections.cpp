/*
 * Applies the value rules for the main sections of a project and throws at the first one broken,
 * without changing the project. Small helpers wrap range, text and choice checks; the section
 * validators build on them, and validateCoreSections runs those in a fixed order. Some rules reach
 * across sections, such as weather against the manual yield or a measured profile against extra
 * consumers. The strict flag tightens the location, system and phase comparison rules. The adopted
 * roof record and the offer sums have their own entry points, which validateCoreSections does not
 * call.
 */
#include "document/core_sections.hpp"

#include <array>
#include <cmath>
#include <stdexcept>

#include "consumption/measured_load_profile.hpp"
#include "document/company_logo.hpp"
#include "document/field_labels.hpp"
#include "document/format_error.hpp"
#include "document/planner_validation.hpp"
#include "document/range_rules.hpp"
#include "document/site_weather.hpp"
#include "engine/energy/invest_sums.hpp"
#include "layout/polygon_validation.hpp"

namespace vantero {

namespace {

void range(const Json& value, const std::string& label, double min, double max) {
    requireNumberInRange(value, label, Json(min), Json(max));
}

void wholeRange(const Json& value, const std::string& label, double min, double max) {
    requireNumberInRange(value, label, Json(min), Json(max), true);
}

// The field's last path step within its section ("system.losses" →
// "losses"); the whole path is the label, which names the field.
std::string_view pathKey(const char* path) {
    const std::string_view p(path);
    // Without a dot rfind returns npos, and npos + 1 wraps to 0, so a path of one step is its own
    // key.
    return p.substr(p.rfind('.') + 1);
}

void rangeKey(const Json& section, const char* path, double min, double max) {
    const Json& value = jsonAt(section, pathKey(path));
    // The label text is built only for a refusal: these run on every check.
    const double v = readNumber(value, std::nan(""));
    // Any comparison with NaN is false, so a value that yields no number cannot pass here and goes
    // on to the full check, which words the refusal.
    if (value.is_number() && v >= min && v <= max) return;
    range(value, path, min, max);
}

// For fields that may be absent. A field checked with plain rangeKey has to be there, since a
// missing value does not pass as a number.
void rangeKeyWhenPresent(const Json& section, const char* path, double min, double max) {
    if (isPresent(section, pathKey(path))) rangeKey(section, path, min, max);
}

void textAtPath(const Json& section, const char* path) {
    const Json& value = jsonAt(section, pathKey(path));
    // Shortcut for the usual case, with length counted in UTF-16 units. Its limit must not exceed
    // the one requireTextMaxLength applies by default, or longer text would slip through here.
    if (value.is_string() && utf16Length(value.get_ref<const std::string&>()) <= 500) return;
    requireTextMaxLength(value, path);
}

std::string choiceSentence(const std::string& path) {
    return refusalFieldName(path) + ": Auswahl ungültig.";
}

// A sub-object the rules read into; another kind of value there is a broken
// document, not a broken rule.
const Json& subObject(const Json& parent, std::string_view key, const char* path) {
    const Json& v = jsonAt(parent, key);
    // A missing section passes as null, and callers then read its fields as missing too.
    if (!v.is_null() && !v.is_object()) throwShapeError(path);
    return v;
}

const Json& textOrEmpty(const Json& value) {
    // Static because a reference is returned; a local value would be gone by the time the caller
    // reads it.
    static const Json empty = "";
    return value.is_null() ? empty : value;
}

// A missing field, null, the number 1 and the text "true" all count as not set.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

bool isOneOf(const Json& value, std::initializer_list<std::string_view> options) {
    if (!value.is_string()) return false;
    for (const auto o : options) {
        if (value.get_ref<const std::string&>() == o) return true;
    }
    return false;
}

// The reference data names its entries either as object keys or as list
// entries with a `key`.
bool namesEntry(const Json& table, const Json& name) {
    if (!name.is_string()) return false;
    const auto& key = name.get_ref<const std::string&>();
    // With an object the entry's name is the key itself; with a list each entry is searched for a
    // matching `key` field.
    if (table.is_object()) return table.contains(key);
    if (table.is_array()) {
        for (const auto& entry : table) {
            if (textIs(jsonAt(entry, "key"), key)) return true;
        }
    }
    return false;
}

bool isLowerHex64(const Json& value) {
    if (!value.is_string()) return false;
    const auto& t = value.get_ref<const std::string&>();
    if (t.size() != 64) return false;
    for (const char c : t) {
        // Upper-case digits are refused, so a fingerprint has just one accepted spelling.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

void requireSchemaVersion(const Json& project, int version, const std::string& sentence) {
    // A project without a version reads as 0 and fails any rule that asks for a later format. The
    // comparison is "at least", so newer formats keep passing.
    requireCondition(readNumber(jsonAt(project, "schemaVersion"), 0.0) >= version, sentence);
}

void validateMetaAndInstaller(const Json& project) {
    const Json& meta = jsonAt(project, "meta");
    for (const char* path : {"meta.title", "meta.customerName", "meta.customerStreet", "meta.customerCity",
                             "meta.projectNo"}) {
        textAtPath(meta, path);
    }
    requireIsoDate(jsonAt(meta, "date"), "Berichtsdatum", true);
    const Json& installer = jsonAt(project, "installer");
    for (const char* path : {"installer.name", "installer.contact", "installer.phone", "installer.email",
                             "installer.web", "installer.street", "installer.city"}) {
        textAtPath(installer, path);
    }
    validateLogoDataUrl(jsonAt(installer, "logo"));
}

// Checks stored weather against the coordinates before the coordinates' own ranges, so a data set
// that belongs to another place is reported first.
void validateLocationSection(const Json& project, bool strict) {
    const Json& location = jsonAt(project, "location");
    const Json& lat = jsonAt(location, "lat");
    const Json& lon = jsonAt(location, "lon");
    if (isPresent(location, "weatherYears")) {
        requireSchemaVersion(project, 20, "Mehrjahreswetter benötigt Projektformat 20.");
        validateWeatherYears(jsonAt(location, "weatherYears"), lat, lon);
        // Weather over several years is there to show how the yield varies. A fixed specific yield
        // would override that variation, so the two exclude each other; 0 means no manual yield.
        requireCondition(readNumber(jsonAt(jsonAt(project, "system"), "specificYieldOverride")) == 0.0,
                         "Manuelle Ertragsvorgabe entfernen: sie würde die Wetterstreuung überschreiben.");
    }
    const Json& weather = subObject(location, "weather", "location.weather");
    if (numberIs(jsonAt(weather, "version"), 2)) {
        requireSchemaVersion(project, 20, "Historisches Wetterjahr benötigt Projektformat 20.");
    }
    if (!weather.is_null()) {
        validateWeatherDataset(weather);
        requireCondition(weatherMatchesLocation(weather, lat, lon),
                         "Wetterdaten passen nicht mehr zum Projektstandort. Neu zuordnen.");
        const Json& ghi = jsonAt(location, "ghiMonthly");
        const std::array<double, 12> monthly = monthlyGhiFromWeather(weather);
        // The size test comes first because the loop indexes twelve entries, and the loop stops at
        // the first month that differs. With 100.0 computed from the weather, a stored 100.00005
        // passes and 100.0002 is refused.
        bool matches = ghi.is_array() && ghi.size() == 12;
        for (std::size_t m = 0; matches && m < 12; ++m) {
            matches = std::fabs(readNumber(ghi[m]) - monthly[m]) < 0.0001;
        }
        requireCondition(matches, "Monatswerte passen nicht zum gespeicherten Wetterdatensatz.");
    }
    // Without strict, a project whose coordinates are still null is accepted. A coordinate that is
    // present must lie within the range in either mode.
    if (strict || !lat.is_null()) range(lat, "Breitengrad", 47.0, 55.2);
    if (strict || !lon.is_null()) range(lon, "Längengrad", 5.5, 15.5);
    requireTextMaxLength(jsonAt(location, "city"), "Ort");
    const Json& ghi = jsonAt(location, "ghiMonthly");
    requireCondition(ghi.is_array() && ghi.size() == 12, "Zwölf Strahlungswerte erwartet.");
    // The monthly values are required even when no weather data set is stored, and this loop is
    // then the only check on their size.
    for (const auto& value : ghi) range(value, "Monatsstrahlung", 0.0, 350.0);
}

void validateSystemSection(const Json& project, bool strict) {
    const Json& system = jsonAt(project, "system");
    const Json& planner = subObject(project, "planner", "planner");
    const Json& surfaces = jsonAt(system, "surfaces");
    // At least one surface is required, so an empty list is refused here.
    requireCondition(surfaces.is_array() && !surfaces.empty() && surfaces.size() <= 20,
                     "1 bis 20 Dachflächen erforderlich.");
    for (std::size_t index = 0; index < surfaces.size(); ++index) {
        const Json& surface = surfaces[index];
        // Tested before the fields are read, so a surface that is no object is reported with its
        // position as a broken document.
        if (!surface.is_object()) throwShapeError("system.surfaces." + std::to_string(index));
        if (isPresent(surface, "bifacial")) {
            const Json& bifacial = surface["bifacial"];
            validateBifacialSettings(bifacial, strict);
            // Bifacial settings are validated whenever they are present, but the demands on other
            // sections apply only while they are switched on. Those are the 3D shading model,
            // shading enabled and a manual yield of 0, since a fixed yield would leave the extra
            // gain undefined.
            if (isTrue(jsonAt(bifacial, "enabled"))) {
                requireCondition(textIs(jsonAt(planner, "shadingModel"), "scene3d") &&
                                     isTrue(jsonAt(planner, "shadingEnabled")),
                                 "Bifaziale Module benötigen die aktivierte 3D-Verschattung.");
                requireCondition(readNumber(jsonAt(system, "specificYieldOverride")) == 0.0,
                                 "Manuelle Ertragsvorgabe bei bifazialer Simulation entfernen; sonst wäre der "
                                 "Mehrertrag uneindeutig.");
            }
        }
        requireTextMaxLength(textOrEmpty(jsonAt(surface, "name")), "Dachname");
        range(jsonAt(surface, "kwp"), "Anlagenleistung", 0.0, 1000.0);
        range(jsonAt(surface, "tilt"), "Dachneigung", 0.0, 90.0);
        range(jsonAt(surface, "azimuth"), "Ausrichtung", -180.0, 180.0);
        // Module count and power are optional per surface, while the system-wide values below are
        // required.
        if (isPresent(surface, "modules")) wholeRange(surface["modules"], "Module", 0.0, 5000.0);
        if (isPresent(surface, "moduleWp")) range(surface["moduleWp"], "Modulleistung", 1.0, 2000.0);
    }
    wholeRange(jsonAt(system, "moduleCount"), "Modulanzahl", 0.0, 5000.0);
    range(jsonAt(system, "modulePowerWp"), "Modulleistung", 1.0, 2000.0);
    requireIsoDate(jsonAt(system, "commissioningDate"), "Inbetriebnahme", !strict);
    requireYearInRange(jsonAt(system, "commissioningYear"), "Inbetriebnahmejahr", 2024.0, 2100.0);
    // Losses and degradation are fractions, not percentages: 0.14 passes, 14 is refused.
    rangeKey(system, "system.losses", 0.0, 0.4);
    rangeKey(system, "system.degradation", 0.0, 0.03);
    rangeKey(system, "system.inverterKw", 0.0, 1000.0);
    rangeKey(system, "system.specificYieldOverride", 0.0, 2000.0);
    // Only these two fields of the group may be absent; the four above them are required.
    rangeKeyWhenPresent(system, "system.moduleFactor", 0.0, 1.0);
    rangeKeyWhenPresent(system, "system.albedo", 0.0, 1.0);
    requireCondition(jsonAt(system, "feedInLimit").is_boolean(), "Einspeisebegrenzung ungültig.");
    const Json& phases = jsonAt(system, "phases");
    requireCondition(numberIs(phases, 1) || numberIs(phases, 3), "Ein- oder dreiphasiger Anschluss erwartet.");
    requireCondition(isOneOf(jsonAt(system, "installationType"), {"rooftop", "ground", "balcony"}),
                     "Anlagenart ungültig.");
    requireCondition(isOneOf(jsonAt(system, "balconyConnection"), {"unknown", "household", "energy", "fixed"}),
                     "Anschlussart ungültig.");
    range(jsonAt(system, "maxInverterKva"), "Maximale Wechselrichter-Scheinleistung", 0.0, 1000.0);
}

void validatePhaseComparison(const Json& project, bool strict) {
    const Json& comparison = jsonAt(project, "phaseComparison");
    requireCondition(comparison.is_object() && jsonAt(comparison, "enabled").is_boolean(),
                     "Phasenvergleich ungültig.");
    const bool enabled = isTrue(comparison["enabled"]);
    for (const char* key : {"singlePhaseKw", "threePhaseKw"}) {
        const Json& kw = jsonAt(comparison, key);
        range(kw, "AC-Leistung im Phasenvergleich", 0.0, 1000.0);
        // A power of 0 is tolerated while the comparison is off or the check is not strict, so a
        // half-filled form can still be accepted. With both set, a comparison needs two positive
        // values.
        if (enabled && strict) {
            requireCondition(readNumber(kw) > 0.0, "Für den Phasenvergleich beide AC-Leistungen eingeben.");
        }
    }
    range(jsonAt(comparison, "singlePhaseInvest"), "PV-Investition im Phasenvergleich", 0.0, 10000000.0);
    range(jsonAt(comparison, "threePhaseInvest"), "PV-Investition im Phasenvergleich", 0.0, 10000000.0);
}

void validateConsumptionSection(const Json& project, const Json& referenceData) {
    const Json& consumption = jsonAt(project, "consumption");
    range(jsonAt(consumption, "annualKwh"), "Jahresverbrauch", 0.0, 10000000.0);
    const bool hasMeasured = isPresent(consumption, "measured");
    // A stored measurement is checked even when another profile is selected, so switching to it
    // later finds checked data.
    if (hasMeasured) {
        requireSchemaVersion(project, 9, "Gemessener Lastgang benötigt Projektformat 9.");
        validateMeasuredLoadProfile(consumption["measured"]);
    }
    const Json& profile = jsonAt(consumption, "profile");
    const bool measuredProfile = textIs(profile, "measured");
    // The name "measured" needs no entry in the reference data, but it does need a stored
    // measurement to stand on.
    requireCondition(namesEntry(jsonAt(referenceData, "profiles"), profile) || (measuredProfile && hasMeasured),
                     "Lastprofil ungültig.");
    // A measured total already contains every consumer of the building, so a modelled heat pump or
    // car on top would be counted twice. The section reads go through subObject because the device
    // checks come only further down.
    if (measuredProfile) {
        const bool extra = isTrue(jsonAt(subObject(consumption, "heatPump", "consumption.heatPump"), "enabled")) ||
                           isTrue(jsonAt(subObject(consumption, "ev", "consumption.ev"), "enabled")) ||
                           isTrue(jsonAt(subObject(project, "ggv", "ggv"), "enabled"));
        requireCondition(!extra,
                         "Ein gemessener Gesamtlastgang enthält alle Verbraucher; zusätzliche Wärmepumpen-, "
                         "E-Auto- und GGV-Profile deaktivieren.");
    }
    for (const char* key : {"heatPump", "ev"}) {
        const Json& device = jsonAt(consumption, key);
        // Proves that both devices exist as objects. The direct access by key below relies on
        // this, because operator[] on a const object requires the key to be there.
        if (!device.is_object() || !jsonAt(device, "enabled").is_boolean()) {
            throw FormatError("Verbraucher " + refusalFieldName(std::string("consumption.") + key) + " ungültig.");
        }
    }
    const Json& heatPump = consumption["heatPump"];
    // The figures of a device are checked even while it is switched off, so stored values stay
    // within range for the moment it is turned on. The same holds for the car below, including its
    // charging window.
    range(jsonAt(heatPump, "annualKwh"), "Wärmepumpe", 0.0, 10000000.0);
    range(jsonAt(heatPump, "dhwShare"), "Warmwasseranteil", 0.0, 1.0);
    const Json& ev = consumption["ev"];
    rangeKey(ev, "consumption.ev.kmPerYear", 0.0, 1000000.0);
    rangeKey(ev, "consumption.ev.kwhPer100km", 0.0, 100.0);
    rangeKey(ev, "consumption.ev.homeShare", 0.0, 1.0);
    requireCondition(namesEntry(jsonAt(referenceData, "evChargingWindows"), jsonAt(ev, "mode")),
                     "Ladefenster ungültig.");
}

void validateStorageSections(const Json& project) {
    // The selection is optional as a whole, whereas the battery section below is always checked.
    if (isPresent(project, "batterySelection")) {
        const Json& selection = project["batterySelection"];
        requireCondition(selection.is_object(), "Speicherkombination ungültig.");
        for (const char* key : {"inverterId", "batteryId", "inverterFirmware", "batteryFirmware", "verificationNote"}) {
            requireTextMaxLength(textOrEmpty(jsonAt(selection, key)), std::string("Speicherauswahl ") + key, 2000);
        }
        requireTextMaxLength(textOrEmpty(jsonAt(selection, "ruleStamp")), "Speicherauswahl ruleStamp", 100000);
        requireCondition(jsonAt(selection, "conditionsConfirmed").is_boolean(), "Bedingungsprüfung fehlt.");
        const Json& units = jsonAt(selection, "units");
        // A missing unit count stands for one inverter, so null is replaced before the range test;
        // 0 and 5 are refused.
        wholeRange(units.is_null() ? Json(1) : units, "Wechselrichteranzahl der Speicherauswahl", 1.0, 4.0);
    }
    const Json& battery = jsonAt(project, "battery");
    requireCondition(jsonAt(battery, "enabled").is_boolean(), "Speicherwahl ungültig.");
    requireCondition(isOneOf(jsonAt(battery, "coupling"), {"ac", "dc"}), "Speicheranbindung ungültig.");
    // The lower limit depends on the switch: 0.05 kWh is refused for an enabled battery and
    // accepted for a disabled one. Reading `enabled` by key is possible because its type was
    // checked above.
    range(jsonAt(battery, "usableKwh"), "Speichergröße", isTrue(battery["enabled"]) ? 0.1 : 0.0, 10000.0);
    range(jsonAt(battery, "powerKw"), "Speicherleistung", 0.0, 10000.0);
    // Efficiency is a fraction between 0.5 and 1.0; a value of 90 meant as a percentage is
    // refused.
    range(jsonAt(battery, "roundTripEff"), "Speicherwirkungsgrad", 0.5, 1.0);
    range(jsonAt(battery, "annualDegradation"), "Speicheralterung", 0.0, 0.1);
}

void validateEconomicsSection(const Json& project) {
    const Json& economics = jsonAt(project, "economics");
    // Uses contains, so a stored null is also put through this check instead of being passed over
    // as absent.
    if (economics.contains("priceReview")) {
        requireSchemaVersion(project, 10, "Preisstatus benötigt Projektformat 10.");
        const Json& review = economics["priceReview"];
        // Empty text means that no confirmation is stored; otherwise the value must have the form
        // of a 64-digit fingerprint. Whether it matches the current prices is not compared here.
        requireCondition(textIs(review, "") || isLowerHex64(review), "Preisbestätigung ungültig.");
    }
    // Three states are allowed: yes, no, and null for a question not yet answered.
    const Json& included = jsonAt(economics, "batteryIncludedInPvPrice");
    requireCondition(included.is_null() || included.is_boolean(), "Speicher-Paketpreis ungültig.");
    for (const char* path : {"economics.invest", "economics.investBattery", "economics.investOther",
                             "economics.opexFixed", "economics.inverterCost", "economics.batteryReplaceCost"}) {
        rangeKeyWhenPresent(economics, path, 0.0, 10000000.0);
    }
    // The upper limit belongs to the unit of each field: loanRate is a fraction, so 0.03 passes
    // and 3 is refused, while electricityPrice may reach 200. The lower limit is 0 throughout. A
    // field added here becomes required, because the loop uses rangeKey.
    const struct {
        const char* path;
        double max;
    } rates[] = {{"economics.opexRate", 0.1},         {"economics.opexInflation", 0.1},
                 {"economics.electricityPrice", 200.0}, {"economics.feedInTariffManual", 100.0},
                 {"economics.postEegValue", 100.0},     {"economics.discountRate", 0.2},
                 {"economics.loanShare", 1.0},          {"economics.loanRate", 0.2},
                 {"economics.co2Factor", 2.0}};
    for (const auto& r : rates) rangeKey(economics, r.path, 0.0, r.max);
    for (const char* key : {"fullFeedIn", "manualTariffEnabled", "unpaidExport"}) {
        // The sentence is built only when the check fails. Passing the loop also proves that the
        // three keys exist, which the direct access below depends on.
        if (!jsonAt(economics, key).is_boolean()) throw FormatError(choiceSentence(std::string("economics.") + key));
    }
    requireCondition(!(isTrue(economics["fullFeedIn"]) && isTrue(economics["unpaidExport"])),
                     "Unvergüteter Überschuss und Volleinspeisung sind nicht gleichzeitig möglich.");
    const Json& horizon = jsonAt(economics, "horizon");
    // Only these three horizons are accepted; a value in between, such as 22, is refused.
    requireCondition(numberIs(horizon, 20) || numberIs(horizon, 25) || numberIs(horizon, 30), "Zeitraum ungültig.");
    requireCondition(isOneOf(jsonAt(economics, "priceBasis"), {"gross", "net"}), "Preisbasis ungültig.");
    // Replacement years may be 0, while a loan has to run for at least one year.
    wholeRange(jsonAt(economics, "inverterYear"), "economics.inverterYear", 0.0, 30.0);
    wholeRange(jsonAt(economics, "batteryReplaceYear"), "economics.batteryReplaceYear", 0.0, 30.0);
    wholeRange(jsonAt(economics, "loanYears"), "Kreditlaufzeit", 1.0, 30.0);
}

void validateScenarios(const Json& scenarios) {
    requireCondition(scenarios.is_array() && scenarios.size() == 3, "Drei Szenarien erwartet.");
    std::vector<std::string> seen;
    for (const auto& scenario : scenarios) {
        const Json& key = jsonAt(scenario, "key");
        bool valid = isOneOf(key, {"konservativ", "mittel", "optimistisch"});
        // The && must keep `valid` on the left: it stops get_ref from being called on a key that
        // is not text. Three entries, three permitted names and no repeats together mean that each
        // scenario occurs exactly once, in any order.
        for (const auto& s : seen) valid = valid && key.get_ref<const std::string&>() != s;
        requireCondition(valid, "Szenarioschlüssel ungültig.");
        seen.push_back(key.get<std::string>());
        requireTextMaxLength(jsonAt(scenario, "label"), "Szenario", 80);
        range(jsonAt(scenario, "priceIncrease"), "Strompreissteigerung", -0.2, 0.2);
        range(jsonAt(scenario, "yieldFactor"), "Ertragsfaktor", 0.0, 2.0);
        range(jsonAt(scenario, "negPriceShare"), "Negativpreise", 0.0, 1.0);
    }
}

// The order decides which refusal is reported when several sections are broken. Reference data is
// needed only for the names of load profiles and charging windows.
void validateCoreSections(const Json& project, const Json& referenceData, bool strict) {
    validateMetaAndInstaller(project);
    validateLocationSection(project, strict);
    validateSystemSection(project, strict);
    validatePhaseComparison(project, strict);
    validateConsumptionSection(project, referenceData);
    validateStorageSections(project);
    validateEconomicsSection(project);
    validateScenarios(jsonAt(project, "scenarios"));
}

void validateAdoptedRoofRecord(const Json& roof) {
    // The snapshot follows the same rule as the company logo: empty, or an embedded image within
    // the same length limit. A missing one counts as empty.
    validateLogoDataUrl(textOrEmpty(jsonAt(roof, "snapshot")));
    requireTextMaxLength(textOrEmpty(jsonAt(roof, "attribution")), "Bildnachweis", 2000);
    const Json& surfaces = jsonAt(roof, "surfaces");
    // An empty list passes here, unlike in the system section, which asks for at least one
    // surface.
    requireCondition(surfaces.is_array() && surfaces.size() <= 20, "Dachbericht ungültig.");
    for (const auto& surface : surfaces) {
        validatePolygonCoordinates(jsonAt(surface, "polygon"));
        const Json& modules = jsonAt(surface, "modules");
        requireCondition(modules.is_array() && modules.size() <= 5000, "Modulbelegung ungültig.");
        for (const auto& module : modules) {
            // The length is fixed first, since entries 2 and 3 are read by index below. These two
            // are the dimensions and must be above 0, while the other two may be negative.
            requireCondition(module.is_array() && module.size() == 4, "Modulrechteck ungültig.");
            for (const auto& coordinate : module) range(coordinate, "Modulkoordinate", -100000.0, 100000.0);
            requireCondition(readNumber(module[2]) > 0.0 && readNumber(module[3]) > 0.0,
                             "Positive Modulabmessungen erforderlich.");
        }
        const Json& obstacles = jsonAt(surface, "obstacles");
        // A missing list is treated as a broken document rather than a broken rule, hence the
        // other exception type. An empty list is accepted.
        if (!obstacles.is_array()) throw DocumentShapeError("Dachbericht: Sperrflächen fehlen.");
        for (const auto& obstacle : obstacles) validatePolygonCoordinates(obstacle);
    }
}

void validateOfferSums(const Json& project) {
    const Json& items = jsonAt(project, "offerItems");
    const Json noItems = Json::array();
    // Both branches are const Json objects, so this binds a reference and copies no list. noItems
    // has to be a named variable to outlive the expression.
    const Json& list = items.is_null() ? noItems : items;
    if (!list.is_array()) throw FormatError("Angebotspositionen müssen eine Liste sein.");
    // Without items there is nothing to compare, so the investment amounts stand as they were
    // entered.
    if (list.empty()) return;
    const Json& economics = jsonAt(project, "economics");
    // Kept in a named variable because items() refers to the object it is called on, which must
    // live as long as the loop.
    const Json sums = sumItemsByInvestCategory(list);
    for (const auto& [key, sum] : sums.items()) {
        // The tolerance absorbs rounding below half a cent: 100.004 against 100 passes, 100.01
        // does not.
        requireCondition(std::fabs(readNumber(jsonAt(economics, key)) - readNumber(sum)) < 0.005,
                         "Positionssummen passen nicht zur Investition.");
    }
    bool hasBattery = false;
    for (const auto& item : list) hasBattery = hasBattery || textIs(jsonAt(item, "category"), "battery");
    // One battery item is enough to require an enabled battery and to rule out full feed-in, under
    // which no surplus would be left to store for the household.
    if (hasBattery) {
        requireCondition(isTrue(jsonAt(jsonAt(project, "battery"), "enabled")) &&
                             !isTrue(jsonAt(economics, "fullFeedIn")),
                         "Speicherposition passt nicht zur Anlagenkonfiguration.");
    }
}

}  // namespace vantero
