/*
 * Walks a ground park project once and collects its open points as German sentences, while a list
 * of the wrong JSON type aborts the walk with an error. InfrastructureCheck carries the state
 * shared between steps: the cable index, the cables already assigned, the first voltage seen at
 * each collection point and the growing message list. The walk goes from project settings to
 * inverter groups, surfaces, stations, collector line and contract, and that order is also the
 * order of the messages. The marketing check works on its own and its texts are appended near the
 * end.
 */
#include "parks/park_infrastructure.hpp"

#include <cmath>
#include <map>
#include <string_view>

#include "design/cable_run.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/park_inverter_power.hpp"
#include "design/park_review_stamp.hpp"
#include "document/blank_text.hpp"
#include "document/figure_text.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"

namespace vantero {

namespace {

constexpr const char* kPrefix = "Elektrische Infrastruktur: ";
constexpr const char* kInvalidParkData = "Parkdaten ungültig.";
// The dialog that holds the park's groups, stations, lines and contract.
constexpr const char* kParkDialog = "Elektrische Infrastruktur & Vermarktung";

double num(const Json& object, std::string_view key) { return readNumber(jsonAt(object, key)); }
bool filled(const Json& object, std::string_view key) { return !isBlankValue(jsonAt(object, key)); }
// Tests for null alone, so a stored 0 counts as given. That matters for losses, fees and prices,
// where zero is a valid entry.
bool present(const Json& object, std::string_view key) { return !jsonAt(object, key).is_null(); }
// Anything but the JSON boolean true reads as off, including the number 1, a text or null.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Null stands for an empty list, but any other non-array is refused instead of being skipped. The
// fallback is static because callers keep the returned reference.
const Json& listOrEmpty(const Json& value) {
    static const Json kEmpty = Json::array();
    if (value.is_null()) return kEmpty;
    requireCondition(value.is_array(), kInvalidParkData);
    return value;
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Cuts toward zero, so 2.9 becomes 2. NaN and infinity become 0, since converting them to an
// integer is undefined.
long long wholePart(double value) { return std::isfinite(value) ? static_cast<long long>(value) : 0; }

// Holds pointers into the design it was built from, so that design must outlive it and stay
// unchanged. Both cable checks depend on earlier calls: a double use or a differing voltage is
// reported at the later call, not the first.
class InfrastructureCheck {
public:
    explicit InfrastructureCheck(const Json& design) {
        for (const Json& cable : listOrEmpty(jsonAt(design, "cables"))) {
            const std::string id = textOf(jsonAt(cable, "id"));
            // A later cable with the same id replaces the earlier one; cables without a text id
            // cannot be assigned at all.
            if (!id.empty()) cables_[id] = &cable;
        }
    }

    void add(const std::string& text) { issues_.push_back(kPrefix + text); }

    // <field> is the choice of the park dialog where the line is assigned.
    void checkCable(const std::string& id, const std::string& label, bool mediumVoltage, const char* field) {
        // A cable that is not found and one that is found but incomplete give different texts, so
        // one call adds at most one of the two. A double use is reported in addition.
        const Json* cable = find(id);
        if (!cable) {
            add(label + ": " + (id.empty() ? std::string("keine Leitung zugeordnet") : "Leitung „" + id + "“ ist nicht geplant") +
                " – in „" + kParkDialog + "“ bei „" + field +
                "“ wählen; dort stehen alle geplanten Leitungen (auch die aus „Leitung planen“) zur Wahl");
        } else if (const std::string missing = missingCableData(*cable, mediumVoltage); !missing.empty()) {
            add(label + ": Leitung „" + cableName(*cable) + "“: " + missing + " ergänzen");
        }
        // Lines with no assignment must not enter used_, otherwise the second unassigned line
        // would be reported as a double use. An id that is not planned does enter it.
        if (id.empty()) return;
        if (used_.count(id)) {
            add(label + ": Leitung mehrfach verwendet");
        } else {
            used_[id] = true;
        }
    }

    // Compares the voltages of lines that meet at one point. A missing cable or a voltage that is
    // not positive is passed over here, because checkCable already names that gap.
    void checkCollectionPoint(const std::string& point, const std::string& id) {
        const Json* cable = find(id);
        const double voltage = cable ? num(*cable, "voltage") : 0.0;
        if (!(voltage > 0.0)) return;
        // emplace keeps an existing entry, so the first voltage at a point remains the reference.
        // With 400, 400 and 800 V at one point, the third call alone adds the message.
        const auto [seen, first] = pointVoltages_.emplace(point, voltage);
        if (!first && std::abs(seen->second - voltage) > 1e-6) {
            add("Leitungen am selben Sammelpunkt benötigen dieselbe Betriebsspannung");
        }
    }

    std::vector<std::string>& issues() { return issues_; }

private:
    const Json* find(const std::string& id) const {
        const auto it = cables_.find(id);
        return id.empty() || it == cables_.end() ? nullptr : it->second;
    }

    static std::string cableName(const Json& cable) {
        const std::string name = textOf(jsonAt(cable, "name"));
        return name.empty() ? textOf(jsonAt(cable, "id")) : name;
    }

    // What keeps the cable from counting as the park's line; empty when it counts.
    static std::string missingCableData(const Json& cable, bool mediumVoltage) {
        std::vector<std::string> parts;
        if (!textIs(jsonAt(cable, "circuit"), "ac3")) parts.emplace_back("Stromkreis „Drehstrom · symmetrisch“");
        const double voltage = num(cable, "voltage");
        // The limit itself belongs to low voltage: 1,000 V passes for a group line and is refused
        // for a medium-voltage line. The first test also catches NaN, which fails every
        // comparison.
        if (!(voltage > 0.0) || (mediumVoltage ? !(voltage > 1000.0) : voltage > 1000.0)) {
            parts.emplace_back(mediumVoltage ? "Mittelspannung über 1.000 V" : "Spannung bis 1.000 V");
        }
        // The length is read from the cable evaluation. Setting the current on a copy makes this
        // test independent of the current stored with the cable, and the design stays untouched.
        Json probe = cable;
        probe["current"] = 1.0;
        if (!(readNumber(jsonAt(evaluateCableRun(probe), "length")) > 0.0)) parts.emplace_back("Länge oder Trasse");
        if (!filled(cable, "source")) parts.emplace_back("Quelle („Hersteller / Tabelle / Prüfquelle“)");
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Joins the gaps as a German enumeration: one part stands alone, two give "a und b",
            // three give "a, b und c".
            text += (i == 0 ? "" : i + 1 == parts.size() ? " und " : ", ") + parts[i];
        }
        return text;
    }

    std::map<std::string, const Json*> cables_;
    std::map<std::string, bool> used_;
    std::map<std::string, double> pointVoltages_;
    std::vector<std::string> issues_;
};

// Reference, counterparty and fee are needed for every kind. A fixed contract also needs its term,
// price and follow-up price, a market contract its term and follow-up price; other kinds need
// nothing more.
bool contractComplete(const Json& contract) {
    const Json& kind = jsonAt(contract, "kind");
    if (textIs(kind, "unknown") || !filled(contract, "reference") || !filled(contract, "counterparty") ||
        !present(contract, "feeCt")) {
        return false;
    }
    if (textIs(kind, "fixed")) {
        return present(contract, "years") && present(contract, "priceCt") && present(contract, "afterCt");
    }
    if (textIs(kind, "market")) return present(contract, "years") && present(contract, "afterCt");
    return true;
}

}  // namespace

std::vector<std::string> checkParkMarketInputs(const Json& project) {
    if (!isGroundParkProject(project) || !isGroundParkMarketContract(project)) return {};
    const Json& market = jsonAt(jsonAt(project, "groundPark"), "market");
    // Without a market object there is nothing to examine further, so this one text replaces the
    // detailed ones.
    if (market.is_null()) return {"Stundenprofil für die Vermarktung fehlt"};
    std::vector<std::string> texts;
    const Json& prices = jsonAt(market, "pricesCt");
    const Json& sourceDate = jsonAt(market, "sourceDate");
    // A full profile has 365 × 24 = 8760 hourly prices; one value more or less counts as
    // incomplete.
    if (!(prices.is_array() && prices.size() == 8760) || !filled(market, "source") || textIs(sourceDate, "")) {
        texts.emplace_back("Vollständiges Stundenprofil mit Quelle und Stand importieren");
    }
    const Json& storage = jsonAt(market, "storage");
    // A storage that is switched off may stay incomplete. Its numeric fields are tested for null,
    // so a standby draw of 0 is accepted.
    if (isTrue(jsonAt(storage, "enabled"))) {
        bool complete = filled(storage, "source");
        for (const char* key : {"usableKwh", "powerKw", "roundTripEff", "annualDegradation", "standbyKw",
                                "chargeBelowCt", "dischargeAboveCt", "replacementYear"}) {
            complete = complete && present(storage, key);
        }
        if (!complete) texts.emplace_back("Parkspeicher: technische Daten, Preisgrenzen und Quelle ergänzen");
    }
    return texts;
}

// Gathers all gaps in one pass instead of stopping at the first. With checkReview false the
// sentence about an outdated review is left out, and everything else is checked the same way.
std::vector<std::string> checkParkElectricalInfrastructure(const Json& project, bool checkReview) {
    if (!isGroundParkProject(project)) return {};
    const Json& system = jsonAt(project, "system");
    const Json& park = jsonAt(project, "groundPark");
    const Json storedDesign = jsonAt(project, "electricalDesign");
    // Must stay a named local up to the return, because check keeps pointers to the cables inside
    // it.
    const Json design = storedDesign.is_null() ? defaultElectricalDesign() : storedDesign;
    const std::string level = textOf(jsonAt(design, "voltageLevel"));
    const bool mv = level == "mv";
    const bool lv = level == "lv";
    InfrastructureCheck check(design);

    if (num(system, "phases") != 3.0) check.add("dreiphasigen Anschluss einstellen");
    // Full feed-in needs its own switch on and the house battery, GGV and phase comparison all
    // off. One conflicting option is enough for the message.
    const bool fullFeedIn = isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn")) &&
                            !isTrue(jsonAt(jsonAt(project, "battery"), "enabled")) &&
                            !isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")) &&
                            !isTrue(jsonAt(jsonAt(project, "phaseComparison"), "enabled"));
    if (!fullFeedIn) {
        check.add("Park benötigt Volleinspeisung; Hausverbrauchsspeicher, GGV oder Phasenvergleich ausschalten. "
                  "Parkspeicher im Vermarktungsmodell erfassen");
    }
    if (jsonAt(project, "roof").is_null()) check.add("übernommene Flächenbelegung erforderlich");
    if (!(lv || mv) || !(num(design, "exportKw") > 0.0) || !filled(design, "referencePoint") ||
        !filled(design, "gridOperator")) {
        check.add("Netzebene, Netzbetreiber, Netzanschlusspunkt und Einspeiseleistung ergänzen");
    }

    // Stations by id (a later record replaces an earlier), in first-seen order.
    std::vector<std::string> stationOrder;
    // The map gives access by id, while stationOrder keeps the messages in the order of the
    // project instead of sorted by id.
    std::map<std::string, const Json*> stations;
    for (const Json& station : listOrEmpty(jsonAt(park, "stations"))) {
        const std::string id = textOf(jsonAt(station, "id"));
        if (!stations.count(id)) stationOrder.push_back(id);
        stations[id] = &station;
    }

    const Json& blocks = listOrEmpty(jsonAt(park, "blocks"));
    const Json& surfaces = listOrEmpty(jsonAt(system, "surfaces"));
    // Modules assigned to each surface, summed over all groups and compared with the adopted
    // layout after the loop. Several groups may share one surface.
    std::vector<long long> assigned(surfaces.size(), 0);
    if (blocks.empty()) check.add("Wechselrichtergruppen fehlen");
    for (const Json& block : blocks) {
        const std::string name = textOf(jsonAt(block, "name"));
        if (!(num(block, "unitAcKw") > 0.0) || !present(block, "dcLoss") || !filled(block, "model") ||
            !filled(block, "source")) {
            check.add(name + ": Gerätetyp, Leistung, DC-Verlust und Quelle ergänzen");
        }
        const std::string stationId = textOf(jsonAt(block, "stationId"));
        // At medium voltage a group needs an existing station; at low voltage it must have none.
        // With neither level chosen nothing is added here, as the missing level has already been
        // reported.
        if ((mv && !stations.count(stationId)) || (lv && !stationId.empty())) {
            check.add(name + ": Stationszuordnung passt nicht zur Netzebene");
        }
        const std::string cableId = textOf(jsonAt(block, "acCableId"));
        check.checkCable(cableId, name, false, "Gemeinsame AC-Gruppenleitung");
        // Groups without a station meet at "grid", the same point that station feeders and the
        // collector line use further down. Their voltages are therefore compared with each other,
        // while each station's low-voltage side is a point of its own.
        check.checkCollectionPoint(stationId.empty() ? "grid" : "station-" + stationId, cableId);

        const Json& allocations = listOrEmpty(jsonAt(block, "allocations"));
        if (allocations.empty()) check.add(name + ": Strings und Module zuordnen");
        const long long units = wholePart(num(block, "units"));
        for (const Json& allocation : allocations) {
            const double surface = num(allocation, "surface");
            // The range is tested before the conversion to an index, so a negative, too large or
            // NaN surface never reaches the vector.
            if (surface >= 0.0 && surface < static_cast<double>(surfaces.size())) {
                const long long strings = wholePart(num(allocation, "strings"));
                // Counts strings × modules per string, even if the strings do not divide evenly:
                // 20 strings of 25 modules add 500.
                assigned[static_cast<std::size_t>(surface)] +=
                    strings * wholePart(num(allocation, "modulesPerString"));
                // The test for zero units must come first, because a remainder by zero is
                // undefined. 20 strings on 4 devices give 5 each and pass; on 3 devices 2 are left
                // over and the message appears.
                if (units == 0 || strings % units != 0) {
                    check.add(name + ": Strings je Teilfläche gleichmäßig auf die Geräte verteilen");
                }
            } else {
                check.add(name + ": Teilfläche fehlt");
            }
        }
    }

    for (std::size_t s = 0; s < surfaces.size(); ++s) {
        const Json& modules = jsonAt(surfaces[s], "modules");
        const std::string assignStrings =
            std::string("in „") + kParkDialog + "“ bei einer Wechselrichtergruppe mit „Teilfläche zuordnen“ Strings zuordnen";
        if (!modules.is_number()) {
            // The adopted layout stores each surface's module count.
            check.add(parkSurfaceName(surfaces[s], s) + ": Modulanzahl der Fläche fehlt – Module im " +
                      plannerToolName(project) + " platzieren und mit „Belegung übernehmen“ übernehmen, danach " +
                      assignStrings);
        } else if (static_cast<double>(assigned[s]) != readNumber(modules) || !(readNumber(modules) > 0.0)) {
            check.add(parkSurfaceName(surfaces[s], s) + ": " +
                      figureText(static_cast<double>(assigned[s]), Figure::Count) + " von " +
                      figureText(modules, Figure::Count) + " Modulen zugeordnet – " + assignStrings);
        }
    }
    // The total stored in the system must equal the sum over the groups. The tolerance absorbs
    // rounding from adding decimal fractions.
    if (std::abs(sumParkInverterAcKw(park) - num(system, "inverterKw")) > 1e-6) {
        check.add(std::string("Gesamt-AC-Leistung erneut aus den Parkgruppen übernehmen – in „") + kParkDialog +
                  "“ mit „Parkplanung übernehmen“");
    }
    if (lv && !stations.empty()) check.add("NS-Anschluss ohne Trafostationen planen");

    for (const std::string& id : stationOrder) {
        const Json& station = *stations[id];
        const std::string name = textOf(jsonAt(station, "name"));
        bool named = false;
        // One group naming the station is enough; a station that no group feeds is reported
        // together with its missing data.
        for (const Json& block : blocks) named = named || textIs(jsonAt(block, "stationId"), id);
        if (!named || !(num(station, "ratedKva") > 0.0) || !present(station, "noLoadKw") ||
            !present(station, "loadLossKw") || !filled(station, "model") || !filled(station, "source")) {
            check.add(name + ": Gruppen, Trafotyp, Leistung, Verluste und Quelle ergänzen");
        }
        const std::string cableId = textOf(jsonAt(station, "mvCableId"));
        check.checkCable(cableId, name, true, "MS-Abgang zum Sammelpunkt");
        check.checkCollectionPoint("grid", cableId);
    }

    // Checked last, so a station feeder that is also chosen as collector is reported here, at the
    // collector. Its voltage class follows the grid level, and its voltage must match the lines
    // already seen at "grid".
    const std::string collector = textOf(jsonAt(park, "collectorCableId"));
    check.checkCable(collector, "Sammelleitung zum Netzanschlusspunkt", mv, "Sammelleitung zum Netzanschlusspunkt");
    check.checkCollectionPoint("grid", collector);

    if (!contractComplete(jsonAt(park, "contract"))) {
        check.add("Stromabnahmevertrag: Abnehmer, Nachweis, Laufzeit, Preise und Entgelt ergänzen");
    }
    // Null is the open state; an entered price of 0 is complete.
    if (jsonAt(jsonAt(park, "costs"), "importPriceCt").is_null()) {
        check.add("Bezugsstrompreis für Parkverluste ergänzen (auch 0 möglich)");
    }
    std::vector<std::string>& issues = check.issues();
    // Pushed directly rather than through add, so the marketing texts carry no infrastructure
    // prefix.
    for (std::string& text : checkParkMarketInputs(project)) issues.push_back(std::move(text));
    if (checkReview && !isParkReviewCurrent(project)) {
        issues.push_back(std::string(kPrefix) + "aktuellen Eingabestand anhand der Quellen prüfen");
    }
    // issues is a reference into check, so without the move the whole list would be copied. check
    // is not used afterwards.
    return std::move(issues);
}

std::string parkSurfaceName(const Json& surface, std::size_t index) {
    // Named by its place, as the held confirmations name an unnamed area.
    if (filled(surface, "name")) return textOf(jsonAt(surface, "name"));
    // Indexes start at 0 and the labels at 1, so index 0 gives "Fläche 1".
    return "Fläche " + figureText(static_cast<double>(index + 1), Figure::Count);
}

}  // namespace vantero
