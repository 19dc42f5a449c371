/*
 * Checks the electrical park record of a project, supplies an empty one and words the texts about
 * its limits. validateGroundPark works from the outside in: record shape and format version, the
 * entries of both lists, the totals over the groups, then contract, costs and, through
 * validateParkMarket, the hourly profile. A broken rule ends the run, so later steps build on
 * earlier ones; the totals, for instance, are summed over groups that have already been checked.
 * parkLimitRefusal applies the same limits to a record that may still be a draft, and returns a
 * text instead of throwing. Nothing is stored between calls.
 */
#include "parks/ground_park.hpp"

#include <set>
#include <string>

#include "design/park_inverter_power.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/range_rules.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "document/year_axis.hpp"

namespace vantero {

namespace {

// These sentences serve both validateGroundPark, which throws them as they are, and
// parkLimitRefusal, which adds the limits and, for units and power, the amount entered.
constexpr const char* kParkEntriesRefusal = "Elektrische Infrastruktur: höchstens vier Gruppen und vier Stationen.";
constexpr const char* kParkUnitsRefusal =
    "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt.";
constexpr const char* kParkAcRefusal = "Elektrische Infrastruktur: bestehende Grenze 1000 kW AC.";

// One row of a rule table: the field's key, the German label handed to the range check for its
// message, and the bounds in the field's own unit.
struct RangeRule {
    const char* key;
    const char* label;
    double min;
    double max;
};

// Optional numbers: null (or missing) means not entered yet.
void requireOptionalInRange(const Json& record, const RangeRule& rule, bool whole = false) {
    const Json& value = jsonAt(record, rule.key);
    if (!value.is_null()) requireNumberInRange(value, rule.label, Json(rule.min), Json(rule.max), whole);
}

// The caller owns ids and passes the same set for every entry of one list, which is how a repeated
// id is found.
void validateEntryIdentity(const Json& entry, std::set<std::string>& ids) {
    // Comes first because all that follows reads the entry by key.
    requireCondition(entry.is_object(), "Elektrische Infrastruktur: ungültiger Eintrag.");
    for (const char* key : {"id", "name", "model"}) {
        requireTextMaxLength(jsonAt(entry, key), std::string("Park ") + key, 180);
    }
    requireTextMaxLength(jsonAt(entry, "source"), "Park source", 2000);
    // get_ref raises its own type error on a value that is no string, so these two lines have to
    // stay behind the text checks above.
    const std::string& id = jsonAt(entry, "id").get_ref<const std::string&>();
    const std::string& name = jsonAt(entry, "name").get_ref<const std::string&>();
    // insert(...).second is false when the id is already in the set. Only ids must differ; two
    // entries may share a name as long as it is not blank.
    requireCondition(!id.empty() && ids.insert(id).second && !isBlankText(name),
                     "Elektrische Infrastruktur: eindeutige Kennungen und Namen erforderlich.");
}

// The rated power and both losses may stay null while the user is still planning, but the power
// factor must be a number from the start.
void validateStation(const Json& station) {
    requireTextMaxLength(jsonAt(station, "mvCableId"), "MS-Leitung", 180);
    requireOptionalInRange(station, {"ratedKva", "Elektrische Infrastruktur Trafoleistung", 0.01, 10000.0});
    requireNumberInRange(jsonAt(station, "powerFactor"), "Trafo cos φ", Json(0.8), Json(1.0));
    requireOptionalInRange(station, {"noLoadKw", "Elektrische Infrastruktur Trafoleerlaufverlust", 0.0, 100.0});
    requireOptionalInRange(station, {"loadLossKw", "Elektrische Infrastruktur Trafonennlastverlust", 0.0, 1000.0});
}

// Looks at one group by itself. Two groups of 3 inverters both pass here, and validateGroundPark
// then refuses the sum of 6. The station and cable ids are checked as texts only, not looked up in
// the station list.
void validateGroup(const Json& group) {
    requireNumberInRange(jsonAt(group, "units"), "Wechselrichteranzahl", Json(1.0), Json(4.0), true);
    requireOptionalInRange(group, {"unitAcKw", "Elektrische Infrastruktur AC-Leistung", 0.01, 1000.0});
    requireOptionalInRange(group, {"dcLoss", "Elektrische Infrastruktur DC-Verlust", 0.0, 0.2});
    requireTextMaxLength(jsonAt(group, "stationId"), "Trafostation", 180);
    requireTextMaxLength(jsonAt(group, "acCableId"), "AC-Leitung", 180);
    const Json& allocations = jsonAt(group, "allocations");
    requireCondition(allocations.is_array() && allocations.size() <= 20,
                     "Elektrische Infrastruktur: höchstens 20 Flächenzuordnungen je Gruppe.");
    // The set is new for each group, so a surface may feed several groups but appear only once
    // within one. Doubles are fit as keys because the range check admits whole numbers only before
    // the insert.
    std::set<double> surfaces;
    for (const Json& allocation : allocations) {
        requireCondition(allocation.is_object(), "Stringzuordnung ungültig.");
        const Json& surface = jsonAt(allocation, "surface");
        requireNumberInRange(surface, "Teilflächenindex", Json(0.0), Json(19.0), true);
        requireCondition(surfaces.insert(readNumber(surface)).second,
                         "Teilfläche innerhalb der Gruppe doppelt zugeordnet.");
        requireNumberInRange(jsonAt(allocation, "strings"), "Strings", Json(1.0), Json(5000.0), true);
        requireNumberInRange(jsonAt(allocation, "modulesPerString"), "Module je String", Json(1.0), Json(100.0),
                             true);
    }
}

// Runs the shared identity check and then the one for the kind of entry; stations selects which.
// The size limit holds for each list separately.
void validateEntries(const Json& park, const char* listKey, bool stations) {
    const Json& entries = jsonAt(park, listKey);
    requireCondition(entries.is_array() && entries.size() <= kParkMaxEntries, kParkEntriesRefusal);
    // A new set per call, so a group and a station may carry the same id.
    std::set<std::string> ids;
    for (const Json& entry : entries) {
        validateEntryIdentity(entry, ids);
        if (stations) {
            validateStation(entry);
        } else {
            validateGroup(entry);
        }
    }
}

void validateContract(const Json& contract) {
    const Json& kind = jsonAt(contract, "kind");
    // An unknown kind of contract is a valid answer, and the one a new record starts with.
    requireCondition(contract.is_object() && (textIs(kind, "unknown") || textIs(kind, "fixed") ||
                                              textIs(kind, "unpaid") || textIs(kind, "market")),
                     "Parkvertrag ungültig.");
    requireTextMaxLength(jsonAt(contract, "counterparty"), "Vertragspartner", 2000);
    requireTextMaxLength(jsonAt(contract, "reference"), "Vertragsreferenz", 2000);
    // The last argument asks for a whole number of years, so 12.5 is refused while null still
    // means open.
    requireOptionalInRange(contract, {"years", "Elektrische Infrastruktur Vertragsjahre", 1.0, 30.0}, true);
    requireOptionalInRange(contract, {"priceCt", "Vertragspreis", 0.0, 100.0});
    requireOptionalInRange(contract, {"afterCt", "Erlös nach Vertragsende", 0.0, 100.0});
    requireOptionalInRange(contract, {"feeCt", "Vermarktungsentgelt", 0.0, 100.0});
    // Unlike the prices above, the escalation may not be left open; a new record therefore holds
    // 0.0.
    requireNumberInRange(jsonAt(contract, "escalation"), "Vertragspreissteigerung", Json(-0.1), Json(0.2));
}

void validateCosts(const Json& costs) {
    // Every cost is optional and goes through the same loop. A further cost needs a row here and,
    // to appear in new records, an entry in defaultGroundPark.
    static constexpr RangeRule kCosts[] = {
        {"connectionInvest", "Zusätzliche Anschlusskosten", 0.0, 10000000.0},
        {"leaseAnnual", "Zusätzliche Pacht im 1. Jahr", 0.0, 10000000.0},
        {"careAnnual", "Zusätzliche Pflege im 1. Jahr", 0.0, 10000000.0},
        {"marketingAnnual", "Zusätzliches fixes Vermarktungsentgelt", 0.0, 10000000.0},
        {"decommissioning", "Rückbau am Ende", 0.0, 10000000.0},
        {"importPriceCt", "Bezugsstrom für Parkverluste", 0.0, 200.0},
    };
    requireCondition(costs.is_object(), "Parkkosten fehlen.");
    for (const RangeRule& rule : kCosts) requireOptionalInRange(costs, rule);
}

// A series is either empty, meaning not entered yet, or holds one value for each of the 365 × 24 =
// 8,760 hours. Anything between is refused.
void validateHourlySeries(const Json& market, const char* key, double min, double max) {
    const Json& series = jsonAt(market, key);
    requireCondition(series.is_array() && (series.empty() || series.size() == kHoursPerYear),
                     "Marktprofil: genau 8.760 Stunden erforderlich.");
    const std::string label = key;
    // The bounds are built once, before the loop, rather than again for thousands of values.
    const Json lower(min);
    const Json upper(max);
    for (const Json& value : series) requireNumberInRange(value, label, lower, upper);
}

void validateParkStorage(const Json& storage) {
    static constexpr RangeRule kStorage[] = {
        {"usableKwh", "Nutzbare Kapazität des Parkspeichers", 0.1, 10000.0},
        {"powerKw", "Lade-/Entladeleistung des Parkspeichers", 0.01, 1000.0},
        {"roundTripEff", "Zyklenwirkungsgrad des Parkspeichers", 0.5, 1.0},
        {"annualDegradation", "Jährliche Alterung des Parkspeichers", 0.0, 0.1},
        {"chargeBelowCt", "Ladeschwelle des Parkspeichers", -1000.0, 1000.0},
        {"dischargeAboveCt", "Entladeschwelle des Parkspeichers", -1000.0, 1000.0},
        {"standbyKw", "Bereitschaftsverbrauch des Parkspeichers", 0.0, 100.0},
        {"invest", "Investition des Parkspeichers", 0.0, 100000000.0},
        {"opexAnnual", "Jährliche Betriebskosten des Parkspeichers", 0.0, 100000000.0},
        {"replacementYear", "Tauschjahr des Parkspeichers", 0.0, 30.0},
        {"replacementCost", "Tauschkosten des Parkspeichers", 0.0, 100000000.0},
    };
    // The storage record must be there whenever a market record is, even if switched off. Its
    // figures are checked whatever enabled says, so switching it on later finds values within
    // range.
    requireCondition(storage.is_object() && jsonAt(storage, "enabled").is_boolean(), "Parkspeicherformat ungültig.");
    requireTextMaxLength(jsonAt(storage, "source"), "Parkspeicherquelle", 2000);
    for (const RangeRule& rule : kStorage) {
        // Only the replacement year has to be a whole number. The key is wrapped in a string_view
        // so that the texts are compared, not the pointers.
        requireOptionalInRange(storage, rule, std::string_view(rule.key) == "replacementYear");
    }
    const Json& charge = jsonAt(storage, "chargeBelowCt");
    const Json& discharge = jsonAt(storage, "dischargeAboveCt");
    // The two thresholds can be compared only once both are entered. Equal values are refused as
    // well: charging below 5 needs discharging above more than 5.
    if (!charge.is_null() && !discharge.is_null()) {
        requireCondition(readNumber(charge) < readNumber(discharge),
                         "Entladepreisgrenze muss über der Ladepreisgrenze liegen.");
    }
}

// Gregorian rule: 2024 is a leap year, 2100 is not, because it divides by 100 but not by 400. The
// cast needs a year already checked for its range, as validateParkMarket does.
bool isLeapYear(double year) {
    const long long y = static_cast<long long>(year);
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::string parkStructureLimitText() {
    // One figure fills both places in the sentence, since groups and stations share the same
    // limit.
    const std::string entries = figureText(static_cast<double>(kParkMaxEntries), Figure::Count);
    return "Die Parkstruktur nimmt höchstens " + figureText(kParkMaxInverterUnits, Figure::Count) +
           " Wechselrichter mit zusammen " + figureText(kParkMaxAcKw, Figure::Count) + " kW AC auf (in bis zu " +
           entries + " Gruppen, an bis zu " + entries + " Trafostationen).";
}

// Three answers: the plain comparison when no park is in use, advice to reduce DC power when the
// park is at its AC limit, and otherwise a larger inverter up to that limit. With 1000 kW as the
// limit, 999.996 kW counts as reached and 999.99 kW does not.
std::string largerInverterAdvice(const Json& project) {
    const Json& park = jsonAt(project, "groundPark");
    // A missing park, a missing switch and false all end here.
    if (jsonAt(park, "enabled") != Json(true)) {
        return "Vergleichen Sie eine Variante mit größerem Wechselrichter.";
    }
    // Within a hundredth of a kW the park counts as at its limit.
    if (sumParkInverterAcKw(park) >= kParkMaxAcKw - 0.005) {
        return "Ein größerer Wechselrichter ist hier nicht planbar: " + parkStructureLimitText() +
               " Der Park nutzt diese AC-Leistung bereits; vergleichen Sie stattdessen eine Belegung mit weniger "
               "DC-Leistung.";
    }
    return "Vergleichen Sie eine Variante mit größerem Wechselrichter, höchstens bis zur Grenze der Parkstruktur: " +
           parkStructureLimitText();
}

// Tests list sizes, then inverters, then AC power, and returns the first limit exceeded. It must
// cope with unchecked drafts: a list that is no array is passed over here and left for
// validateGroundPark to refuse.
std::string parkLimitRefusal(const Json& groundPark) {
    for (const char* list : {"blocks", "stations"}) {
        const Json& entries = jsonAt(groundPark, list);
        if (entries.is_array() && entries.size() > kParkMaxEntries) {
            return std::string(kParkEntriesRefusal) + " " + parkStructureLimitText();
        }
    }
    const double units = countParkInverterUnits(groundPark);
    // The limits themselves are allowed: 4 inverters pass, 5 are refused. The same holds for 1000
    // kW below.
    if (units > kParkMaxInverterUnits) {
        return std::string(kParkUnitsRefusal) + " " + parkStructureLimitText() + " Erfasst wären " +
               figureText(units, Figure::Count) + " Wechselrichter.";
    }
    const double acKw = sumParkInverterAcKw(groundPark);
    if (acKw > kParkMaxAcKw) {
        return std::string(kParkAcRefusal) + " " + parkStructureLimitText() + " Erfasst wären " +
               formatGermanNumberUpTo(acKw, 2) + " kW AC.";
    }
    return {};
}

// The values have to fit the validators of this record: figures not entered are null, which
// requireOptionalInRange accepts, texts are empty strings, and the escalation is a number. There
// is no market key, so validateParkMarket has nothing to check.
Json defaultGroundPark() {
    const std::string empty;
    return Json::object({{"version", 1},
                         {"enabled", false},
                         {"blocks", Json::array()},
                         {"stations", Json::array()},
                         {"collectorCableId", empty},
                         {"inputReview", empty},
                         {"contract", Json::object({{"kind", "unknown"},
                                                    {"counterparty", empty},
                                                    {"reference", empty},
                                                    {"years", nullptr},
                                                    {"priceCt", nullptr},
                                                    {"escalation", 0.0},
                                                    {"afterCt", nullptr},
                                                    {"feeCt", nullptr}})},
                         {"costs", Json::object({{"connectionInvest", nullptr},
                                                 {"leaseAnnual", nullptr},
                                                 {"careAnnual", nullptr},
                                                 {"marketingAnnual", nullptr},
                                                 {"decommissioning", nullptr},
                                                 {"importPriceCt", nullptr}})}});
}

// Groups of 1 and 2 inverters give 3. It does not look at enabled, so a park that is switched off
// is counted too. A missing or malformed list gives 0, because parkLimitRefusal also calls this
// for drafts.
double countParkInverterUnits(const Json& groundPark) {
    const Json& blocks = jsonAt(groundPark, "blocks");
    if (!blocks.is_array()) return 0.0;
    double units = 0.0;
    for (const Json& block : blocks) units += readNumber(jsonAt(block, "units"));
    return units;
}

void validateGroundPark(const Json& project) {
    const Json& park = jsonAt(project, "groundPark");
    if (park.is_null()) return;
    // Only the type of enabled matters here; a park that is switched off still has to meet all the
    // rules below.
    requireCondition(park.is_object() && numberIs(jsonAt(park, "version"), 1) && jsonAt(park, "enabled").is_boolean(),
                     "Elektrische Infrastruktur: Format ungültig.");
    const double schemaVersion = readNumber(jsonAt(project, "schemaVersion"));
    requireCondition(isGroundProject(project) && schemaVersion >= 16,
                     "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16.");
    requireTextMaxLength(jsonAt(park, "collectorCableId"), "Sammelleitung", 180);
    requireTextMaxLength(jsonAt(park, "inputReview"), "Parkprüfstand", 64);
    // The entries are checked before the totals, so the sums below run over proper lists with
    // whole inverter numbers from 1 to 4 per group.
    validateEntries(park, "blocks", false);
    validateEntries(park, "stations", true);
    requireCondition(countParkInverterUnits(park) <= kParkMaxInverterUnits, kParkUnitsRefusal);
    requireCondition(sumParkInverterAcKw(park) <= kParkMaxAcKw, kParkAcRefusal);
    const Json& contract = jsonAt(park, "contract");
    validateContract(contract);
    validateCosts(jsonAt(park, "costs"));
    // The park itself needs format 16, hourly marketing 17. A park with a fixed contract and no
    // market record can therefore stay at 16.
    if (textIs(jsonAt(contract, "kind"), "market")) {
        requireCondition(schemaVersion >= 17, "Stundenvermarktung benötigt Projektformat 17.");
    }
    validateParkMarket(project);
}

void validateParkMarket(const Json& project) {
    const Json& market = jsonAt(jsonAt(project, "groundPark"), "market");
    // No market record is fine here, even with a contract of kind "market".
    if (market.is_null()) return;
    requireCondition(readNumber(jsonAt(project, "schemaVersion")) >= 17 && market.is_object() &&
                         numberIs(jsonAt(market, "version"), 1) && textIs(jsonAt(market, "timeBasis"), "CET-fixed"),
                     "Stundenvermarktung benötigt Projektformat 17.");
    requireTextMaxLength(jsonAt(market, "source"), "Quelle des Marktprofils", 2000);
    requireIsoDate(jsonAt(market, "sourceDate"), "Stand des Marktprofils", true);
    const Json& year = jsonAt(market, "referenceYear");
    // The range check has to precede the leap year test, which casts the year to an integer. A
    // leap year would have 8,784 hours and not fit the series.
    requireYearInRange(year, "Referenzjahr", 2001.0, 2100.0);
    requireCondition(!isLeapYear(readNumber(year)), "Marktprofil benötigt ein Jahr ohne Schalttag.");
    requireNumberInRange(jsonAt(market, "curtailBelowCt"), "Abregelung unter Preis (ct/kWh)", Json(-1000.0),
                         Json(1000.0));
    validateHourlySeries(market, "pricesCt", -1000.0, 1000.0);
    validateHourlySeries(market, "exportLimitsKw", 0.0, 10000.0);
    // Each series is by now empty or complete, so equal sizes mean both are empty or both are
    // complete. Prices for 8,760 hours without export limits are refused.
    requireCondition(jsonAt(market, "pricesCt").size() == jsonAt(market, "exportLimitsKw").size(),
                     "Marktprofil unvollständig.");
    validateParkStorage(jsonAt(market, "storage"));
}

}  // namespace vantero
