/*
 * Builds the German cost and revenue sentences and adds up the ground park amounts they contain.
 * Both park sums are 0 for other projects and count the market storage under one shared condition,
 * so its investment and its yearly operation enter or stay out together. describeOperatingCosts
 * brings them together: the extra investment joins the base of the percentage rate, the annual
 * costs join the fixed part.
 */
#include "forms/cost_texts.hpp"

#include <cmath>

#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

const Json& marketStorage(const Json& project) {
    return jsonAt(jsonAt(jsonAt(project, "groundPark"), "market"), "storage");
}

// Storage amounts can remain in the document while the contract or the switch is off; they must
// not count then.
bool countsMarketStorage(const Json& project) {
    return isGroundParkMarketContract(project) && isTrue(jsonAt(marketStorage(project), "enabled"));
}

}  // namespace

std::string formatEuro(double value) { return formatGermanNumber(value, 0) + " €"; }

std::string formatEuro(const Json& value) { return formatGermanNumber(value, 0) + " €"; }

// The stored value is a fraction: 0.015 reads as 1,5 %.
std::string formatPercentFromFraction(const Json& value) {
    return formatGermanNumber(readNumber(value) * 100.0, 1) + " %";
}

std::string formatKwhOrOpen(const Json& value, const std::string& label) {
    // Only null means open; a stored 0 is a known value and goes on to the number format.
    if (value.is_null()) return label + " offen";
    return formatGermanNumber(value, 2) + " kWh " + label;
}

double sumGroundParkAnnualCosts(const Json& project) {
    if (!isGroundParkProject(project)) return 0.0;
    const Json& costs = jsonAt(jsonAt(project, "groundPark"), "costs");
    double sum = readNumber(jsonAt(costs, "leaseAnnual")) + readNumber(jsonAt(costs, "careAnnual")) +
                 readNumber(jsonAt(costs, "marketingAnnual"));
    if (countsMarketStorage(project)) sum += readNumber(jsonAt(marketStorage(project), "opexAnnual"));
    return sum;
}

double sumGroundParkExtraInvestment(const Json& project) {
    if (!isGroundParkProject(project)) return 0.0;
    double sum = readNumber(jsonAt(jsonAt(jsonAt(project, "groundPark"), "costs"), "connectionInvest"));
    if (countsMarketStorage(project)) sum += readNumber(jsonAt(marketStorage(project), "invest"));
    return sum;
}

std::string describeOperatingCosts(const Json& project) {
    const Json& economics = jsonAt(project, "economics");
    // investBattery may still hold an amount when the storage is off or the project feeds in
    // fully, so both switches are tested before it counts.
    const double battery = isTrue(jsonAt(jsonAt(project, "battery"), "enabled")) &&
                                   !isTrue(jsonAt(economics, "fullFeedIn"))
                               ? readNumber(jsonAt(economics, "investBattery"))
                               : 0.0;
    double total = readNumber(jsonAt(economics, "invest")) + battery + readNumber(jsonAt(economics, "investOther")) +
                   sumGroundParkExtraInvestment(project);
    if (isYieldOptimizerEnabled(project)) {
        // Missing settings or a cost that cannot be totalled add nothing, and the line still
        // appears.
        if (const Json* settings = readYieldOptimizerSettings(project)) total += optimizerTotalCost(*settings).value_or(0.0);
    }
    const double fixed = readNumber(jsonAt(economics, "opexFixed")) + sumGroundParkAnnualCosts(project);
    const Json& rate = jsonAt(economics, "opexRate");
    // With 15000 invest, 5000 for an active battery, 200 fixed, a rate of 0.015 and nothing else,
    // total is 20000 and the first year costs 200 + 300 = 500. The sentence prints these same
    // variables, so a new cost item must go into total or fixed to keep the shown equation true.
    const double firstYear = fixed + total * readNumber(rate);
    return "Betriebskosten im 1. Jahr (ohne variable Vermarktung und Parkbezugsstrom): " + formatEuro(firstYear) +
           " = " + formatEuro(fixed) + " fix + " + formatPercentFromFraction(rate) + " von " + formatEuro(total) +
           " Gesamtinvestition. Die jährliche Steigerung beträgt " +
           formatPercentFromFraction(jsonAt(economics, "opexInflation")) + ".";
}

std::string describeRevenueBasis(const Json& project, const Json& referenceData) {
    // The order matters: a project that passes both ground tests gets the contract sentence.
    if (isGroundParkProject(project)) {
        return "Für die Erlöse gilt ausschließlich der unter Elektrische Infrastruktur & Vermarktung erfasste "
               "Stromabnahmevertrag.";
    }
    if (isGroundProject(project)) {
        return "Freiflächen: projektbezogenen Einspeiseerlös unter Weitere Einstellungen manuell festlegen (auch 0 "
               "ct/kWh möglich) oder dauerhaft unvergütete Einspeisung wählen. Die hinterlegte "
               "Dachanlagen-Tariftabelle wird nicht verwendet.";
    }
    std::string text;
    for (const char* key : {"eegSource", "eegReformNote"}) {
        const Json& part = jsonAt(referenceData, key);
        // The type is tested before get_ref, which throws on anything but a string. Skipped parts
        // leave no blank line, and with neither part the result is empty.
        if (!part.is_string() || part.get_ref<const std::string&>().empty()) continue;
        if (!text.empty()) text += "\n";
        text += part.get<std::string>();
    }
    return text;
}

std::string plannerToolName(const Json& project) {
    return isGroundProject(project) ? "Flächenplaner" : "Dachplaner";
}

std::string describeSurfaceKind(const Json& project) {
    return isGroundProject(project) ? "Freifläche" : "Dachfläche";
}

std::string describeInvestment(double total, const Json& priceBasis) {
    // Any basis other than "net", a missing one included, reads "brutto".
    return formatGermanNumber(total, 2) + " € " + (textIs(priceBasis, "net") ? "netto" : "brutto");
}

}  // namespace vantero
