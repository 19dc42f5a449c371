/*
 * Checks the operating rules stored in a project and supplies the starting values for new rules
 * and loads. The validation runs in two stages: form, ranges and each flexible load are checked in
 * both modes, then strict mode goes on to compare enabled rules with the rest of the project. Each
 * check throws on failure, so later lines rely on the earlier ones, for example when they compute
 * with numbers whose type and range have already passed.
 */
#include "consumption/operating_rules.hpp"

#include "consumption/range_check.hpp"

namespace vantero {

using consumption_detail::checkRange;
using consumption_detail::checkText;
using consumption_detail::isBlankValue;
using consumption_detail::isTrue;
using consumption_detail::require;

namespace {

double num(const Json& object, const char* key) { return readNumber(jsonAt(object, key)); }

// 0 means no tariff. 24 and 96 are one day in hours or quarter hours, 8,760 and 35,040 are 365
// such days.
bool isTariffLength(std::size_t n) { return n == 0 || n == 24 || n == 96 || n == 8760 || n == 35040; }

void validateFlexibleLoad(const Json& load) {
    require(load.is_object(), "Verschiebbarer Verbrauchsanteil ungültig.");
    const Json& name = jsonAt(load, "name");
    // is_string has to stand before get_ref, which throws its own type error on other values. The
    // length counts UTF-16 units, so a character outside the basic plane counts as two.
    require(name.is_string() && utf16Length(name.get_ref<const std::string&>()) <= 150,
            "Verbraucher: Text mit höchstens 150 Zeichen erforderlich.");
    const Json& source = jsonAt(load, "source");
    require(source.is_string() && utf16Length(source.get_ref<const std::string&>()) <= 1000,
            "Betriebsnachweis: Text mit höchstens 1.000 Zeichen erforderlich.");
    const Json& kind = jsonAt(load, "kind");
    require(textIs(kind, "ev") || textIs(kind, "heatPump") || textIs(kind, "other"), "Verbraucherart ungültig.");
    checkRange(jsonAt(load, "energyKwh"), "Verschiebbarer Tagesanteil kWh", 0.0, 10000.0);
    checkRange(jsonAt(load, "powerKw"), "Verfügbare Leistung kW", 0.01, 10000.0);
    checkRange(jsonAt(load, "start"), "Startstunde", 0.0, 23.0, true);
    checkRange(jsonAt(load, "end"), "Endstunde", 1.0, 24.0, true);
    const double start = num(load, "start");
    const double end = num(load, "end");
    // The window can't run past midnight: 22 to 6 is refused, 18 to 24 passes.
    require(end > start, "Zeitfenster innerhalb eines Tages erforderlich.");
    // The energy has to fit at full power: 11 kW from 8 to 12 allows at most 44 kWh.
    require(num(load, "energyKwh") <= num(load, "powerKw") * (end - start),
            "Tagesenergie passt nicht in das Leistungs-/Zeitfenster.");
}

}  // namespace

void validateOperatingRules(const Json& project, bool strict) {
    const Json& consumption = jsonAt(project, "consumption");
    const Json& rules = jsonAt(consumption, "management");
    // A project without operating rules passes in both modes.
    if (rules.is_null()) return;
    require(rules.is_object() && numberIs(jsonAt(rules, "version"), 1) && jsonAt(rules, "enabled").is_boolean() &&
                jsonAt(rules, "confirmed").is_boolean(),
            "Betriebsregeln ungültig.");
    require(readNumber(jsonAt(project, "schemaVersion")) >= 18, "Betriebsregeln benötigen Projektformat 18.");
    checkText(jsonAt(rules, "source"), "Tarif-/Betriebsquelle", 1500);
    checkRange(jsonAt(rules, "peakTargetKw"), "peakTargetKw", 0.0, 1000000.0);
    checkRange(jsonAt(rules, "reserveKwh"), "reserveKwh", 0.0, 10000.0);
    checkRange(jsonAt(rules, "dischargeAboveCt"), "dischargeAboveCt", -1000.0, 1000.0);
    checkRange(jsonAt(rules, "peakEuroKw"), "peakEuroKw", 0.0, 10000.0);

    const Json& prices = jsonAt(rules, "pricesCt");
    require(prices.is_array() && isTariffLength(prices.size()),
            "24/96 Tages- oder 8.760/35.040 Jahrestarife erforderlich.");
    for (const Json& price : prices) checkRange(price, "Bezugspreis ct/kWh", -1000.0, 1000.0);

    const Json& loads = jsonAt(rules, "flexLoads");
    require(loads.is_array() && loads.size() <= 12, "Höchstens zwölf verschiebbare Verbrauchsanteile.");
    for (const Json& load : loads) validateFlexibleLoad(load);

    // Rules that are switched off are never held against the rest of the project, so unfinished
    // entries don't block a calculation.
    if (!strict || !isTrue(jsonAt(rules, "enabled"))) return;
    require(isTrue(jsonAt(rules, "confirmed")) && !isBlankValue(jsonAt(rules, "source")),
            "Tarif, Betriebsregeln und verschiebbare Verbrauchsanteile mit Quelle bestätigen.");
    require(!isTrue(jsonAt(jsonAt(project, "groundPark"), "enabled")) &&
                !isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn")),
            "Diese Betriebsregeln gelten für Eigenverbrauch ohne Parkvermarktung.");
    // Only quarter-hour tariffs need quarter-hour consumption, from the enabled timeline or from a
    // measured profile with intervalKwh. Hourly tariffs and an empty list skip this.
    if (prices.size() == 96 || prices.size() == 35040) {
        const bool timeline = isTrue(jsonAt(jsonAt(consumption, "timeline"), "enabled"));
        const bool measuredQuarters = textIs(jsonAt(consumption, "profile"), "measured") &&
                                      isPresent(jsonAt(consumption, "measured"), "intervalKwh");
        require(timeline || measuredQuarters,
                "Viertelstundentarife benötigen einen Viertelstundenlastgang oder die ausdrücklich aktivierte "
                "Viertelstundenplanung.");
    }
    const Json& battery = jsonAt(project, "battery");
    require(num(rules, "reserveKwh") <= num(battery, "usableKwh"), "Reserve überschreitet die Nutzkapazität.");
    // The two grid charging values are checked only here, so with gridCharging off they may hold
    // anything.
    if (isTrue(jsonAt(rules, "gridCharging"))) {
        checkRange(jsonAt(rules, "gridChargeBelowCt"), "Netzladung unter ct/kWh", -1000.0, 1000.0);
        checkRange(jsonAt(rules, "gridTargetFraction"), "Ziel-Ladezustand bei Netzladung", 0.0, 1.0);
        // Equal thresholds are refused as well. Charging below 10 ct and discharging above 25 ct
        // passes, and no price can then call for both.
        require(num(rules, "gridChargeBelowCt") < num(rules, "dischargeAboveCt"),
                "Netzladung und Entladung benötigen getrennte Preisschwellen.");
        require(textIs(jsonAt(battery, "coupling"), "ac"), "Netzladung benötigt einen ausdrücklich AC-gekoppelten Speicher.");
    }
    if (isTrue(jsonAt(jsonAt(project, "ggv"), "enabled"))) {
        require(loads.empty(), "GGV: Verbraucher an den Teilnehmerzählern verschieben, nicht im Gesamtprofil.");
    }
}

// These values pass the lenient check in a project of format 18 or later. Both price thresholds
// start at 0, so switching on grid charging in enabled rules needs them set apart first.
Json defaultOperatingRules() {
    Json rules = Json::object();
    rules["version"] = 1;
    rules["enabled"] = false;
    rules["confirmed"] = false;
    rules["source"] = "";
    rules["peakTargetKw"] = 0;
    rules["reserveKwh"] = 0;
    rules["dischargeAboveCt"] = 0;
    rules["peakEuroKw"] = 0;
    rules["pricesCt"] = Json::array();
    rules["flexLoads"] = Json::array();
    rules["gridCharging"] = false;
    rules["gridChargeBelowCt"] = 0;
    rules["gridTargetFraction"] = 0.5;
    return rules;
}

// The power of 0 lies below the 0.01 kW minimum, so a new load fails validation until a power is
// entered.
Json newFlexibleLoad() {
    Json load = Json::object();
    load["name"] = "";
    load["kind"] = "ev";
    load["energyKwh"] = 0;
    load["powerKw"] = 0;
    load["start"] = 0;
    load["end"] = 24;
    load["source"] = "";
    return load;
}

}  // namespace vantero
