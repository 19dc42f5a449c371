/*
 * Builds the result record of a shared building supply from a finished calculation: who received
 * how much energy, what it saves them and what the operator earns. The split comes from the
 * allocation stored with the first year; without one, it is recalculated from the hourly
 * simulation. From the allocated total follows a ratio that carries the first year forward to
 * operating years with no allocation of their own. The adjusted yearly rows and an adapted copy of
 * the economics settings then go into the cash flow, but only when prices and costs are complete.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "consumption/demand_helpers.hpp"
#include "consumption/ggv_section.hpp"
#include "engine/energy/cash_flow.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/ggv_split.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/region.hpp"

namespace vantero {

namespace {

// Strict comparison: only the boolean true counts, so a number 1 or a missing entry is false.
bool isTrue(const Json& value) { return value == Json(true); }

double numberOrZero(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

// Units with a vehicle or a measured profile have a demand that may differ from their annual
// figures, so their rows show the demand stored with the allocation where there is one.
bool hasOwnSeries(const Json& unit) { return isPresent(unit, "vehicle") || isPresent(unit, "measured"); }

// Keeps positions: an entry that is not a number becomes 0 instead of being dropped, so index j
// still means the same unit or interval. Anything but an array gives an empty list.
std::vector<double> numbers(const Json& list) {
    std::vector<double> out;
    if (!list.is_array()) return out;
    out.reserve(list.size());
    for (const Json& value : list) out.push_back(numberOrZero(value));
    return out;
}

// The first year's split over the hourly year1.sim when the year carries no
// allocation record of its own.
GgvYearAllocation hourlyFirstYear(const CalculationEngine& engine, const Json& result, const Json& participants,
                                  std::string_view allocation) {
    const Json& project = jsonAt(result, "project");
    const std::vector<DayRecord> days = buildDayCalendar(static_cast<int>(readNumber(jsonAt(result, "year"))),
                                                         isNrwLocation(engine, jsonAt(project, "location")));
    std::vector<std::vector<double>> base;
    // The base series and the weights below both follow the order of participants; the split pairs
    // them by index.
    for (const Json& unit : participants) base.push_back(unitBaseLoadSeries(engine, unit, days));
    const Json& sim = jsonAt(jsonAt(result, "year1"), "sim");
    const std::vector<double> direct = numbers(jsonAt(sim, "direct"));
    const std::vector<double> discharge = numbers(jsonAt(sim, "discharge"));
    const std::vector<double> feed = numbers(jsonAt(sim, "feed"));
    // The three flows are read interval by interval together, so unequal lengths are rejected
    // before the split.
    if (discharge.size() != direct.size() || feed.size() != direct.size()) throw FormatError("GGV-Zuteilung ungültig.");
    const double feedCap = readNumber(jsonAt(result, "feedCap"));
    // Intervals are one hour long here, so a cap in kW equals the cap in kWh per interval: 10 kW
    // gives 10 kWh. A negative cap becomes 0, which means none. The fourth flow stays empty,
    // meaning no storage discharge that came from the grid.
    return allocateGgvYear(GgvIntervalFlows{direct, discharge, feed, {}}, base, ggvUnitWeights(participants),
                           allocation, feedCap > 0.0 ? feedCap : 0.0);
}

// Rewrites each operating year from the building's view to the operator's: self-use becomes the
// energy really allocated to participants. A year with its own allocation record uses that; other
// years are scaled from the first year. Anything but an array gives no rows.
Json yearlyRows(const Json& energyByYear, double ratio, double firstSelfUse, double firstExtraFeed) {
    Json rows = Json::array();
    if (!energyByYear.is_array()) return rows;
    for (const Json& source : energyByYear) {
        Json row = deepCopyJson(source);
        const double selfUse = readNumber(jsonAt(source, "selfUse"));
        const Json& allocation = jsonAt(source, "ggvAllocation");
        double newSelfUse = 0.0;
        double feed = readNumber(jsonAt(source, "feed"));
        if (allocation.is_object()) {
            for (double value : numbers(jsonAt(allocation, "allocated"))) newSelfUse += value;
            feed += readNumber(jsonAt(allocation, "extraFeed"));
        } else {
            // With ratio 0.75, a self-use of 800 kWh becomes 600 kWh. The additional feed-in
            // shrinks with self-use: 50 kWh in a first year with 1,000 kWh becomes 800 / 1,000 ×
            // 50 = 40 kWh.
            newSelfUse = selfUse * ratio;
            feed += firstSelfUse > 0.0 ? selfUse / firstSelfUse * firstExtraFeed : 0.0;
        }
        row["selfUse"] = newSelfUse;
        row["feed"] = feed;
        // Energy not allocated has to be bought, so import is derived again from the load and the
        // new self-use, never below zero.
        row["imp"] = std::max(0.0, readNumber(jsonAt(source, "load")) - newSelfUse);
        // These copied amounts would otherwise reach the cash flow next to a self-use they were
        // not calculated for.
        row.erase("tariffSavingsEuro");
        row.erase("tariffBaseCost");
        row.erase("tariffImportCost");
        rows.push_back(std::move(row));
    }
    return rows;
}

// Works on a copy of the economics settings, so the project keeps its own values. The energy
// allocated to participants is priced at the building electricity price, as the operator's income
// per kWh.
Json operatorEconomics(const Json& result, const Json& project, const Json& ggv) {
    Json economics = jsonAt(project, "economics");
    if (!economics.is_object()) economics = Json::object();
    double optimizerCost = 0.0;
    if (isYieldOptimizerEnabled(project)) {
        if (const Json* settings = readYieldOptimizerSettings(project)) {
            // An optimizer without a total cost adds nothing to the investment.
            optimizerCost = optimizerTotalCost(*settings).value_or(0.0);
        }
    }
    // The setup cost and the optimizer cost are added to the other investment already entered, not
    // put in its place; the yearly metering cost is added to the fixed operating cost in the same
    // way.
    economics["investOther"] =
        readNumber(jsonAt(economics, "investOther")) + readNumber(jsonAt(ggv, "setupCost")) + optimizerCost;
    economics["opexFixed"] = readNumber(jsonAt(economics, "opexFixed")) + readNumber(jsonAt(ggv, "meterCostYear"));
    economics["electricityPrice"] = jsonAt(ggv, "localPriceCt");
    // Holds the building electricity price constant over the years, as kEveryYearNote tells the
    // reader.
    economics["priceIncrease"] = 0;
    economics["feedInTariff"] = jsonAt(result, "feedInTariff");
    economics["eegYears"] = 20;
    // Stays null when no scenario has the key "mittel"; if several have it, the last one wins. The
    // cash flow is calculated from the energy rows of the same scenario.
    Json negPriceShare = nullptr;
    const Json& scenarios = jsonAt(project, "scenarios");
    if (scenarios.is_array()) {
        for (const Json& scenario : scenarios) {
            if (textIs(jsonAt(scenario, "key"), "mittel")) negPriceShare = jsonAt(scenario, "negPriceShare");
        }
    }
    economics["negPriceShare"] = negPriceShare;
    return economics;
}

// The first three texts exclude one another: quarter-hour results take this one, and hourly
// results take one of the next two, depending on whether a participant has a measured profile.
constexpr const char* kQuarterHourNote =
    "GGV-Zuteilung in 35.040 Viertelstunden nach dem gewählten statischen oder dynamischen Schlüssel. Erhaltene "
    "Einzelmessungen werden direkt verwendet; fehlende Einzelmessungen bleiben synthetische Profile. Rechenmodell, "
    "keine Zählerabrechnung.";
constexpr const char* kHourlyNote =
    "Vorplanung mit 8.760 Stunden, H0-Haushaltsprofilen und separat zugeordneten Ladeprofilen für Wallboxen. "
    "Gesamtverbrauch wird bei fehlenden Einzelwerten gleichmäßig auf die Wohneinheiten verteilt. Keine Messdaten "
    "und keine Abrechnung. Die tatsächliche GGV-Zuordnung benötigt Viertelstundenwerte und einen vereinbarten "
    "Aufteilungsschlüssel.";
constexpr const char* kHourlyMeteredNote =
    "Vorplanung mit 8.760 Stunden: importierte Einzelmesslastgänge für die Zähler mit Messung, H0-Haushaltsprofile "
    "für die übrigen und separat zugeordnete Ladeprofile für Wallboxen. Keine Abrechnung. Die tatsächliche "
    "GGV-Zuordnung benötigt Viertelstundenwerte und einen vereinbarten Aufteilungsschlüssel.";
constexpr const char* kBaseDemandNote =
    "Grundverbrauch einschließlich Wärmepumpe und Allgemeinstrom an den teilnehmenden Zählern angeben. Separat "
    "erfasste Wallboxen werden zusätzlich mit ihrem Ladeprofil gerechnet und dürfen im Grundverbrauch nicht "
    "enthalten sein.";
constexpr const char* kWallboxNote =
    "Wallboxen: Fahrleistung × Verbrauch inklusive Ladeverluste × Heimladeanteil. Gleichmäßige Verteilung der "
    "jährlichen Heimladung auf das gewählte Zeitfenster; keine Ladeleistungs-, Anwesenheits- oder "
    "PV-Überschusssteuerungssimulation.";
constexpr const char* kStorageNote =
    "Speichereinsatz aus dem gemeinsamen Gebäudemodell, anschließend rechnerische Verteilung. Keine Steuerung je "
    "Wohnung. Nicht zugeteilte Mengen werden bei statischem Schlüssel unter Beachtung der Einspeisegrenze als "
    "Überschuss angesetzt.";
constexpr const char* kPerspectiveNote =
    "Betreibererlös und Ersparnis der Teilnehmer sind getrennte Perspektiven und dürfen nicht addiert werden. Kein "
    "Mieterstromzuschlag angesetzt. Steuern und Vertragsprüfung gesondert klären.";
// Exactly one of the two long-term notes is shown, chosen by whether the first year carries an
// allocation record. yearlyRows decides separately for each year.
constexpr const char* kFirstYearRatioNote =
    "Langfristige Wirtschaftlichkeit: Verteilungsquote des ersten Jahres fortgeschrieben.";
constexpr const char* kEveryYearNote =
    "Langfristige Wirtschaftlichkeit: Zuteilung und Überschüsse werden in jedem Betriebsjahr erneut berechnet; "
    "Gebäudestrompreis konstant. Zusätzliche GGV-Kosten nicht doppelt erfassen.";

}  // namespace

// Order matters here: the section is validated first, the allocation must be known before the
// ratio, and the ratio before the yearly rows of the cash flow. Every list with one entry per
// participant follows the order of participants.
Json computeGgvResult(const Json& result, const CalculationEngine& engine) {
    const Json& project = jsonAt(result, "project");
    const Json& ggv = jsonAt(project, "ggv");
    validateGgvSection(ggv, true);
    // All units of the building count towards annualBuildingKwh and the unit count; the rows, the
    // demand and the savings cover the participants alone.
    const Json units = listGgvUnits(ggv, project);
    const Json participants = listParticipatingGgvUnits(project);
    const std::size_t count = participants.size();
    const Json& year1 = jsonAt(result, "year1");
    const Json& totals = jsonAt(year1, "totals");
    const Json& yearAllocation = jsonAt(totals, "ggvAllocation");
    const bool hasAllocation = yearAllocation.is_object();
    const Json& allocationKey = jsonAt(ggv, "allocation");
    // A view into the string held by result, so no copy is made. It is needed only by the hourly
    // fallback.
    const std::string_view key =
        allocationKey.is_string() ? std::string_view(allocationKey.get_ref<const std::string&>()) : std::string_view();

    // Sized to the participants up front: a shorter stored list leaves zeros for the rest, and
    // surplus entries are ignored.
    std::vector<double> allocated(count, 0.0);
    std::vector<double> demand;
    double extraFeed = 0.0, extraCurtail = 0.0;
    if (hasAllocation) {
        const std::vector<double> stored = numbers(jsonAt(yearAllocation, "allocated"));
        for (std::size_t j = 0; j < count && j < stored.size(); ++j) allocated[j] = stored[j];
        demand = numbers(jsonAt(yearAllocation, "demand"));
        extraFeed = readNumber(jsonAt(yearAllocation, "extraFeed"));
        extraCurtail = readNumber(jsonAt(yearAllocation, "extraCurtail"));
    } else if (count > 0) {
        // Runs only with at least one participant. It leaves demand empty, so the rows below use
        // the annual figures of the units.
        GgvYearAllocation first = hourlyFirstYear(engine, result, participants, key);
        allocated = std::move(first.allocated);
        extraFeed = first.extraFeed;
        extraCurtail = first.extraCurtail;
    }
    double allocatedTotal = 0.0;
    for (double value : allocated) allocatedTotal += value;
    const double selfUse = readNumber(jsonAt(totals, "selfUse"));
    // Allocating 600 of 800 kWh self-use gives 0.75. Without any self-use the ratio is 0, which
    // avoids a division by zero.
    const double ratio = selfUse > 0.0 ? allocatedTotal / selfUse : 0.0;

    bool anyOwnSeries = false;
    bool anyMetered = false;
    bool anyWallbox = false;
    double participantDemand = 0.0, evKwh = 0.0;
    Json wallboxes = Json::array();
    for (const Json& unit : participants) {
        anyOwnSeries = anyOwnSeries || hasOwnSeries(unit);
        anyMetered = anyMetered || isPresent(unit, "measured");
        participantDemand += unitAnnualDemandKwh(unit);
        evKwh += evHomeChargingKwh(unit);
        const Json& ev = jsonAt(unit, "ev");
        if (isTrue(jsonAt(ev, "enabled"))) {
            anyWallbox = true;
            Json wallbox = Json::object();
            wallbox["name"] = jsonAt(unit, "name");
            assignEntries(wallbox, ev);
            // Set after the entries of ev, so the calculated home charging is the value that
            // remains.
            wallbox["annualKwh"] = evHomeChargingKwh(unit);
            wallboxes.push_back(std::move(wallbox));
        }
    }
    // One unit with its own series is enough to replace the whole sum, including units without
    // one, by the demand the allocation was stored with.
    if (hasAllocation && anyOwnSeries) {
        participantDemand = 0.0;
        for (double value : demand) participantDemand += value;
    }
    double annualBuildingKwh = 0.0;
    if (units.is_array()) {
        for (const Json& unit : units) annualBuildingKwh += unitAnnualDemandKwh(unit);
    }

    const Json& localPrice = jsonAt(ggv, "localPriceCt");
    const bool hasLocalPrice = isPresent(ggv, "localPriceCt");
    Json rows = Json::array();
    for (std::size_t j = 0; j < count; ++j) {
        const Json& unit = participants[j];
        const double ownDemand = j < demand.size() ? demand[j] : 0.0;
        const double unitDemand = unitAnnualDemandKwh(unit);
        Json row = Json::object();
        row["name"] = jsonAt(unit, "name");
        // The annual figure gives way to the stored demand only for units with their own series,
        // whereas grid below uses the stored demand for every unit once an allocation exists. The
        // two bases can therefore differ within one row.
        row["annualKwh"] = hasAllocation && hasOwnSeries(unit) ? ownDemand : unitDemand;
        row["baseKwh"] = jsonAt(unit, "annualKwh");
        row["evKwh"] = evHomeChargingKwh(unit);
        row["allocated"] = allocated[j];
        row["grid"] = std::max(0.0, (hasAllocation ? ownDemand : unitDemand) - allocated[j]);
        if (hasLocalPrice) {
            // Price difference in cent, divided by 100 for euros: 1,000 kWh at 35 ct retail and 27
            // ct local price saves 80 euros. The result is negative when the local price is the
            // higher one.
            row["savings"] =
                allocated[j] * (numberOrZero(jsonAt(unit, "retailPriceCt")) - numberOrZero(localPrice)) / 100.0;
        } else {
            // Null marks savings as unknown, which differs from savings of zero.
            row["savings"] = nullptr;
        }
        rows.push_back(std::move(row));
    }

    Json openChecks = Json::array();
    for (const GgvCheck& check : kGgvChecks) {
        // A check stays open until its entry is exactly true; missing entries count as open.
        if (!isTrue(jsonAt(jsonAt(ggv, "checks"), check.key))) openChecks.push_back(check.label);
    }

    Json financial = nullptr;
    // The cash flow needs the local price, the metering cost and confirmed plant prices together;
    // otherwise financial stays null.
    if (hasLocalPrice && isPresent(ggv, "meterCostYear") && arePricesConfirmed(project)) {
        const Json energyRows = yearlyRows(jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "energyByYear"), ratio,
                                           selfUse, extraFeed);
        financial = computeCashFlow(energyRows, operatorEconomics(result, project, ggv), true);
    }

    const bool quarterHours = readNumber(jsonAt(year1, "intervalMinutes")) == 15.0;
    // The interval length is tested first, so measured profiles change the wording only for hourly
    // results.
    const char* resolution = quarterHours ? kQuarterHourNote : anyMetered ? kHourlyMeteredNote : kHourlyNote;
    Json notes = Json::array({resolution, kBaseDemandNote});
    if (anyWallbox) notes.push_back(kWallboxNote);
    notes.push_back(kStorageNote);
    notes.push_back(kPerspectiveNote);
    notes.push_back(hasAllocation ? kEveryYearNote : kFirstYearRatioNote);

    Json record = Json::object();
    record["inputMode"] = jsonAt(ggv, "inputMode");
    record["intervalMinutes"] = jsonAt(year1, "intervalMinutes");
    record["dataQuality"] = jsonAt(ggv, "dataQuality");
    record["units"] = units.is_array() ? units.size() : 0;
    record["participants"] = count;
    record["annualBuildingKwh"] = annualBuildingKwh;
    record["participantDemand"] = participantDemand;
    record["evKwh"] = evKwh;
    record["wallboxes"] = std::move(wallboxes);
    record["allocated"] = allocatedTotal;
    // Energy the split could not place but could still export raises the feed-in of the building
    // simulation.
    record["feed"] = readNumber(jsonAt(totals, "feed")) + extraFeed;
    // Self-use of the building simulation minus the allocated total, for example 800 − 600 = 200
    // kWh. The additional feed-in and curtailment are not subtracted from it.
    record["unallocated"] = selfUse - allocatedTotal;
    record["extraCurtail"] = extraCurtail;
    record["allocation"] = allocationKey;
    // Both branches must have the same type, hence the explicit Json null.
    record["localPriceCt"] = hasLocalPrice ? localPrice : Json(nullptr);
    record["financial"] = std::move(financial);
    record["rows"] = std::move(rows);
    record["openChecks"] = std::move(openChecks);
    record["notes"] = std::move(notes);
    return record;
}

}  // namespace vantero
