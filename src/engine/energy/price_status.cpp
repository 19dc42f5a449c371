/*
 * Decides whether a project's prices are complete and still match the cost state that was
 * confirmed. confirmPriceReview stores a digest of the cost inputs in economics.priceReview once
 * listMissingPrices returns nothing, and arePricesConfirmed later repeats both checks against the
 * current project. A changed value among those that costFingerprintInput collects therefore voids
 * the confirmation without anyone clearing it. refreshPriceReview carries a confirmation over to a
 * derived project, and describePriceStatus turns the state into a record with labels.
 */
#include "engine/energy/price_status.hpp"

#include <cmath>

#include "design/park_review_stamp.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

// listMissingPrices looks up each key in groundPark.costs and reports the label when the value is
// null. The array size must match the entries: with fewer than six, the rest would hold null
// pointers as key and label.
const std::array<ParkCostLabel, 6> kGroundParkCostLabels = {{
    {"connectionInvest", "Zusätzliche Anschlusskosten (€)"},
    {"leaseAnnual", "Zusätzliche Pacht im 1. Jahr (€/a)"},
    {"careAnnual", "Zusätzliche Pflege im 1. Jahr (€/a)"},
    {"marketingAnnual", "Zusätzliches fixes Vermarktungsentgelt (€/a)"},
    {"decommissioning", "Rückbau am Ende, heutiger Geldwert (€)"},
    {"importPriceCt", "Bezugsstrom für Parkverluste (ct/kWh)"},
}};

namespace {

// Only a JSON true counts; a missing value, the number 1 or the text "true" reads as false. The
// type test comes first because get<bool> throws on another type.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Unlike readNumber, this tells a missing value from an entered 0, which the price checks below
// depend on.
bool isFinite(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }
bool isFinitePositive(const Json& value) { return isFinite(value) && value.get<double>() > 0; }
bool isFiniteNonNegative(const Json& value) { return isFinite(value) && value.get<double>() >= 0; }

// The keys of a record, null where the record lacks them.
Json pick(const Json& record, std::initializer_list<const char*> keys) {
    // Writing null for an absent key gives the record the same keys each time, so an absent value
    // and an explicit null lead to the same digest.
    Json out = Json::object();
    for (const char* key : keys) out[key] = jsonAt(record, key);
    return out;
}


// A planned replacement inside the horizon needs its cost.
bool replacementPlanned(const Json& year, const Json& horizon) {
    // Year 0 means no replacement, and the last year of the horizon still counts: with a horizon
    // of 20, years 1 to 20 need a cost and year 21 does not.
    const double y = readNumber(year);
    return y > 0 && y <= readNumber(horizon);
}

// Collects the values a price confirmation covers. A key added, dropped or renamed here changes
// the digest of the projects it applies to, so their stored confirmations stop matching.
// economics.priceReview must stay out, since storing the digest would otherwise change its own
// input.
Json costFingerprintInput(const Json& project) {
    const Json& economics = jsonAt(project, "economics");
    const Json& system = jsonAt(project, "system");
    const Json& planner = jsonAt(project, "planner");
    const Json& electrical = jsonAt(project, "electrical");
    const bool counted = isBatteryCounted(project);
    const bool hasTerrain = isPresent(planner, "terrain");

    Json input = Json::object();
    // These two keys are added only where they apply, rather than as null, so projects without a
    // ground park or optimizer keep a digest that does not depend on them.
    if (isGroundParkProject(project)) input["park"] = parkReviewStampInForce(project);
    if (isYieldOptimizerEnabled(project)) input["optimizer"] = *readYieldOptimizerSettings(project);

    Json costs = pick(economics, {"invest", "investOther", "priceBasis", "inverterYear", "inverterCost", "horizon",
                                  "opexRate", "opexFixed"});
    // Battery costs enter only while the battery counts. Editing the price of a switched-off
    // battery leaves the confirmation valid, while switching it on changes the digest.
    if (counted) {
        costs["investBattery"] = jsonAt(economics, "investBattery");
        costs["batteryReplaceYear"] = jsonAt(economics, "batteryReplaceYear");
        costs["batteryReplaceCost"] = jsonAt(economics, "batteryReplaceCost");
        // Reduced to a plain boolean, so a missing flag and an explicit false give the same
        // digest.
        costs["batteryIncludedInPvPrice"] = isTrue(jsonAt(economics, "batteryIncludedInPvPrice"));
    }
    input["costs"] = std::move(costs);
    input["system"] =
        pick(system, {"surfaces", "moduleCount", "modulePowerWp", "inverterKw", "phases", "installationType"});
    const Json& location = jsonAt(project, "location");
    input["site"] = Json::array({jsonAt(location, "lat"), jsonAt(location, "lon")});
    if (hasTerrain) input["terrain"] = jsonAt(planner, "terrain");
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    if (!agri.is_null()) input["agri"] = agri;

    if (counted) {
        const Json& battery = jsonAt(project, "battery");
        input["storage"] = Json::object({{"usableKwh", jsonAt(battery, "usableKwh")},
                                         {"powerKw", jsonAt(battery, "powerKw")},
                                         {"coupling", jsonAt(battery, "coupling")},
                                         {"product", jsonAt(jsonAt(project, "batterySelection"), "batteryId")},
                                         {"integrated", jsonAt(project, "integratedStorage")}});
    } else {
        input["storage"] = nullptr;
    }
    const Json& plannerModule = jsonAt(planner, "moduleId");
    // The planner's module choice wins; the electrical module's id stands in only when the planner
    // has none.
    input["module"] = plannerModule.is_null() ? jsonAt(jsonAt(electrical, "module"), "id") : plannerModule;

    const Json& roofs = jsonAt(planner, "roofs");
    bool anyTable = false;
    if (roofs.is_array()) {
        for (const Json& roof : roofs) anyTable = anyTable || jsonAt(roof, "table").is_object();
    }
    // One roof with a table is enough to record the whole roof list. Roofs without a table then
    // get an entry too, with a null table, so the entries keep the order and number of the roofs.
    if (anyTable) {
        Json tables = Json::array();
        for (const Json& roof : roofs) {
            Json entry = pick(roof, {"table", "mounting", "lowerEdgeM"});
            if (hasTerrain) entry["baseHeightM"] = jsonAt(roof, "baseHeightM");
            entry["tilt"] = jsonAt(roof, "tilt");
            entry["rowGap"] = jsonAt(roof, "rowGap");
            // Present only for roofs with a tracker, so the entry of a fixed roof has no such key.
            if (isPresent(roof, "tracker")) entry["tracker"] = jsonAt(roof, "tracker");
            tables.push_back(std::move(entry));
        }
        input["tables"] = std::move(tables);
    }
    input["inverter"] = jsonAt(jsonAt(jsonAt(electrical, "selected"), "inverter"), "id");

    Json items = Json::array();
    const Json& offerItems = jsonAt(project, "offerItems");
    if (offerItems.is_array()) {
        for (const Json& item : offerItems) {
            // The item's name is left out on purpose of the digest: renaming a position keeps the
            // confirmation, while a new quantity or price voids it.
            items.push_back(pick(item, {"id", "category", "quantity", "price", "pricePending"}));
        }
    }
    input["offerItems"] = std::move(items);
    const Json& phaseComparison = jsonAt(project, "phaseComparison");
    // A comparison that is switched off counts as null, so leftover values in it cannot void the
    // confirmation. The ggv setup cost below follows the same rule.
    input["phaseComparison"] = isTrue(jsonAt(phaseComparison, "enabled")) ? phaseComparison : Json();
    const Json& ggv = jsonAt(project, "ggv");
    input["ggvSetup"] = isTrue(jsonAt(ggv, "enabled")) ? jsonAt(ggv, "setupCost") : Json();
    return input;
}

}  // namespace

bool isBatteryCounted(const Json& project) {
    return isTrue(jsonAt(jsonAt(project, "battery"), "enabled")) &&
           !isTrue(jsonAt(jsonAt(project, "economics"), "fullFeedIn"));
}

bool isGroundParkMarketContract(const Json& project) {
    return isGroundParkProject(project) &&
           textIs(jsonAt(jsonAt(jsonAt(project, "groundPark"), "contract"), "kind"), "market");
}

std::optional<double> optimizerTotalCost(const Json& optimizer) {
    const Json& unitCost = jsonAt(optimizer, "unitCost");
    const Json& accessoryCost = jsonAt(optimizer, "accessoryCost");
    // Null means not entered and yields no total, whereas an entered 0 is a valid cost. With 10
    // module keys, a unit cost of 50 and accessories of 120, the total is 620.
    if (unitCost.is_null() || accessoryCost.is_null()) return std::nullopt;
    const Json& keys = jsonAt(optimizer, "moduleKeys");
    const double count = keys.is_array() ? static_cast<double>(keys.size()) : 0.0;
    return count * readNumber(unitCost) + readNumber(accessoryCost);
}

std::vector<std::string> listMissingParkStorageCosts(const Json& project) {
    std::vector<std::string> missing;
    if (!isGroundParkMarketContract(project)) return missing;
    const Json& storage = jsonAt(jsonAt(jsonAt(project, "groundPark"), "market"), "storage");
    if (!isTrue(jsonAt(storage, "enabled"))) return missing;
    for (const char* key : {"invest", "opexAnnual", "replacementCost"}) {
        // Only null is reported, so a cost of 0 has to be entered explicitly to count as known.
        if (jsonAt(storage, key).is_null()) {
            missing.push_back(std::string("Parkspeicher: ") + key + " ausdrücklich erfassen (auch 0)");
        }
    }
    return missing;
}

// Gathers the labels in a fixed order: park storage, optimizer, park costs, plant prices,
// replacements, offer items, draft and phase comparison. An empty result is the precondition for
// confirming, so a new check added here also blocks projects that were confirmed before.
std::vector<std::string> listMissingPrices(const Json& project) {
    std::vector<std::string> missing = listMissingParkStorageCosts(project);
    if (isYieldOptimizerEnabled(project)) {
        const Json& optimizer = *readYieldOptimizerSettings(project);
        const Json& source = jsonAt(optimizer, "priceSource");
        // A total alone is not enough; the price source must also be a text that is not blank.
        if (!optimizerTotalCost(optimizer) || !source.is_string() ||
            isBlankText(source.get_ref<const std::string&>())) {
            missing.emplace_back("Optimierer einschließlich erforderlichem Zubehör und Preisquelle");
        }
    }
    if (isGroundParkProject(project)) {
        const Json& costs = jsonAt(jsonAt(project, "groundPark"), "costs");
        for (const ParkCostLabel& entry : kGroundParkCostLabels) {
            if (jsonAt(costs, entry.key).is_null()) missing.emplace_back(entry.label);
        }
    }
    const Json& economics = jsonAt(project, "economics");
    if (!isFinitePositive(jsonAt(economics, "invest"))) missing.emplace_back("PV-Gesamtpreis");
    const bool counted = isBatteryCounted(project);
    const bool integrated = !jsonAt(project, "integratedStorage").is_null();
    const bool packagePrice = isTrue(jsonAt(economics, "batteryIncludedInPvPrice"));
    // A counted battery needs its own price unless it is integrated or the PV price is marked as
    // including it.
    if (counted && !integrated && !packagePrice && !isFinitePositive(jsonAt(economics, "investBattery"))) {
        missing.emplace_back("Speicherpreis oder bestätigter Paketpreis");
    }
    // Zero is accepted here, unlike for the PV price, but a missing or negative value is not.
    if (!isFiniteNonNegative(jsonAt(economics, "investOther"))) missing.emplace_back("Sonstige Anlagenkosten");
    if (!isFiniteNonNegative(jsonAt(economics, "opexFixed"))) missing.emplace_back("Jährliche feste Betriebskosten");
    // The opposite case: if the battery is already covered by the PV price or integrated, a
    // separate non-zero price would count it twice.
    if (counted && (packagePrice || integrated) && readNumber(jsonAt(economics, "investBattery")) != 0) {
        missing.emplace_back("Speicherpreis doppelt erfasst");
    }
    const Json& horizon = jsonAt(economics, "horizon");
    if (replacementPlanned(jsonAt(economics, "inverterYear"), horizon) &&
        !isFinitePositive(jsonAt(economics, "inverterCost"))) {
        missing.emplace_back("Geplanter Wechselrichtertausch");
    }
    if (counted && replacementPlanned(jsonAt(economics, "batteryReplaceYear"), horizon) &&
        !isFinitePositive(jsonAt(economics, "batteryReplaceCost"))) {
        missing.emplace_back("Geplanter Speichertausch");
    }
    const Json& items = jsonAt(project, "offerItems");
    if (items.is_array()) {
        for (const Json& item : items) {
            const Json& price = jsonAt(item, "price");
            // The pending flag wins over the number, so a position marked as open is reported even
            // if it already has a price.
            if (isTrue(jsonAt(item, "pricePending")) || !isFiniteNonNegative(price)) {
                const Json& name = jsonAt(item, "name");
                missing.push_back("Offener Positionspreis: " + valueText(name.is_null() ? jsonAt(item, "id") : name));
            }
        }
    }
    if (isPresent(project, "catalogDraft")) missing.emplace_back("Produktentwurf noch nicht übernommen");
    const Json& phaseComparison = jsonAt(project, "phaseComparison");
    // Both variants need a price above 0, because the comparison sets one against the other.
    if (isTrue(jsonAt(phaseComparison, "enabled")) &&
        !(isFinitePositive(jsonAt(phaseComparison, "singlePhaseInvest")) &&
          isFinitePositive(jsonAt(phaseComparison, "threePhaseInvest")))) {
        missing.emplace_back("PV-Preis im Phasenvergleich");
    }
    return missing;
}

std::string computeCostFingerprint(const Json& project) { return fingerprint(costFingerprintInput(project)); }

bool arePricesConfirmed(const Json& project) {
    const Json& review = jsonAt(jsonAt(project, "economics"), "priceReview");
    // An empty or absent review never matches a digest; skip hashing then.
    if (!review.is_string() || review.get_ref<const std::string&>().empty()) return false;
    // Completeness is checked before the digest, so a matching digest does not confirm a project
    // that misses a price.
    if (!listMissingPrices(project).empty()) return false;
    return review.get_ref<const std::string&>() == computeCostFingerprint(project);
}

Json describePriceStatus(const Json& project) {
    Json status = Json::object();
    const bool complete = arePricesConfirmed(project);
    status["complete"] = complete;
    status["label"] = complete ? "Preise vollständig bestätigt" : "Preise offen";
    status["missing"] = Json::array();
    // The list can be empty while complete is false: the prices are all entered but not confirmed,
    // or changed since.
    for (auto& label : listMissingPrices(project)) status["missing"].push_back(std::move(label));
    status["message"] =
        "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die vollständigen Preise "
        "einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten erfassen und bestätigen. Bis dahin werden "
        "nur Energieergebnisse angezeigt.";
    return status;
}

void confirmPriceReview(Json& project) {
    // Nothing is written before this check, so a failed confirmation leaves the project as it was.
    // The error text joins the labels with " · ".
    const std::vector<std::string> missing = listMissingPrices(project);
    if (!missing.empty()) {
        std::string message = "Anlagenpreise ergänzen: ";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            if (i > 0) message += " · ";
            message += missing[i];
        }
        throw FormatError(message + ".");
    }
    setValueAtPath(project, "economics.priceReview", Json(computeCostFingerprint(project)));
    raiseSchemaVersion(project);
}

void refreshPriceReview(const Json& source, Json& derived) {
    // Cleared first, so a confirmation copied from the source does not survive when the conditions
    // below fail. source and derived must be different objects, otherwise this line would erase
    // the confirmation that the next one reads.
    setValueAtPath(derived, "economics.priceReview", Json(""));
    // The derived project gets a digest of its own, because its costs may differ from those of the
    // source.
    if (arePricesConfirmed(source) && listMissingPrices(derived).empty()) confirmPriceReview(derived);
}

}  // namespace vantero
