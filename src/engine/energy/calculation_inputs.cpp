/*
 * Collects the inputs of an energy balance in one CalculationInputs, which the helpers fill in
 * turn. The project is normalised and validated first; calendar, weather and loads follow, then
 * the installed power, the PV series, the economics and the time resolution. The order matters,
 * because later steps read what earlier ones wrote: buildPv needs the weather and kwp,
 * settleEconomics needs storage and kwp, and settleResolution adds up the three hourly loads. A
 * refusal is thrown where it is found, so the caller gets either a complete record or none.
 */
#include "engine/energy/calculation_inputs.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "consumption/ggv_section.hpp"
#include "consumption/operating_rules.hpp"
#include "design/electrical_selection.hpp"
#include "document/project_document.hpp"
#include "document/range_rules.hpp"
#include "document/schema_version.hpp"
#include "engine/electrical/electrical_yield.hpp"
#include "engine/electrical/park_chain.hpp"
#include "engine/energy/consumption_series.hpp"
#include "engine/energy/feed_in_rate.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/hour_series.hpp"
#include "engine/energy/price_series.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"
#include "engine/irradiance/pv_response.hpp"
#include "engine/irradiance/region.hpp"
#include "engine/irradiance/weather_synthesis.hpp"
#include "engine/shading/shading_calculation.hpp"
#include "engine/shading/shading_result.hpp"

namespace vantero {

namespace {

bool isTrue(const Json& value) { return value == Json(true); }

std::string textOrEmpty(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Stops at the shorter of the two series: an empty target stays empty, and a short addend leaves
// the rest of the target as it was.
void addInto(std::vector<double>& target, const std::vector<double>& add) {
    for (std::size_t i = 0; i < target.size() && i < add.size(); ++i) target[i] += add[i];
}

// The calculated year; the validation already holds the year to a whole
// number, this keeps a caller's unvalidated text from becoming a type error.
int calculatedYear(const Json& system) {
    const Json& year = jsonAt(system, "commissioningYear");
    requireYearInRange(year, "Inbetriebnahmejahr", 2024.0, 2100.0);
    // A commissioning year of 2025 gives 2026, the first full calendar year of operation.
    return static_cast<int>(std::trunc(readNumber(year))) + 1;
}

}  // namespace

double exportLimitKw(const Json& project, double kwp) {
    const bool groundPark = isGroundParkProject(project);
    const bool limited = isTrue(jsonAt(jsonAt(project, "system"), "feedInLimit"));
    // A park of 1000 kWp with a 700 kW connection and the limit on gets min(700, 600) = 600 kW;
    // with a 500 kW connection it stays at 500. Without the limit the connection alone counts.
    if (groundPark) {
        const double exportKw = readNumber(jsonAt(jsonAt(project, "electricalDesign"), "exportKw"));
        return limited ? std::min(exportKw, 0.6 * kwp) : exportKw;
    }
    return limited ? 0.6 * kwp : 0.0;
}

namespace {

// Tells buildPv whether a separate run without the rear side is needed.
bool anyBifacial(const Json& system) {
    const Json& surfaces = jsonAt(system, "surfaces");
    if (!surfaces.is_array()) return false;
    for (const Json& surface : surfaces) {
        if (isTrue(jsonAt(jsonAt(surface, "bifacial"), "enabled"))) return true;
    }
    return false;
}

// Fills the three hourly load series from the consumption section. A consumer that is switched off
// still gets a series from newHourSeries, not an empty vector: addInto would drop everything added
// to an empty evLoad, and with it the charging of the shared-supply units.
void buildLoads(const CalculationEngine& engine, CalculationInputs& in) {
    const Json& consumption = jsonAt(in.project, "consumption");
    const double annualKwh = readNumber(jsonAt(consumption, "annualKwh"));
    const Json& profile = jsonAt(consumption, "profile");
    if (textIs(profile, "measured")) {
        in.baseLoad = scaleMeasuredHourlyProfile(jsonAt(consumption, "measured"), annualKwh);
    } else {
        in.baseLoad = standardLoadProfileSeries(engine, textOrEmpty(profile), in.days, annualKwh);
    }

    const Json& heatPump = jsonAt(consumption, "heatPump");
    if (isTrue(jsonAt(heatPump, "enabled"))) {
        in.heatPumpLoad = heatPumpProfileSeries(engine, in.days, readNumber(jsonAt(heatPump, "annualKwh")),
                                                readNumber(jsonAt(heatPump, "dhwShare"), 0.2));
    } else {
        in.heatPumpLoad = newHourSeries();
    }

    const Json& ev = jsonAt(consumption, "ev");
    const Json& mode = jsonAt(ev, "mode");
    // Checked even with the vehicle switched off, so a project whose mode is no text is refused
    // either way.
    requireCondition(mode.is_string(), "Ladefenster ungültig.");
    if (isTrue(jsonAt(ev, "enabled"))) {
        // Energy charged at home in a year: 15,000 km at 18 kWh per 100 km with a home share of
        // 0.8 make 15000 * 18 / 100 * 0.8 = 2160 kWh.
        const double kwh = readNumber(jsonAt(ev, "kmPerYear")) * readNumber(jsonAt(ev, "kwhPer100km")) / 100.0 *
                           readNumber(jsonAt(ev, "homeShare"), 0.8);
        in.evLoad = evChargingSeries(engine, mode.get_ref<const std::string&>(), in.days, kwh);
    } else {
        in.evLoad = newHourSeries();
    }

    const Json& ggv = jsonAt(in.project, "ggv");
    if (isTrue(jsonAt(ggv, "enabled"))) {
        Json storage;
        const Json& units = listGgvUnits(ggv, in.project, storage);
        if (units.is_array()) {
            for (const Json& unit : units) {
                // The charging of participating units is added on top of the project's own
                // vehicle, so evLoad holds both.
                if (isTrue(jsonAt(unit, "participating"))) addInto(in.evLoad, unitEvChargingSeries(engine, unit, in.days));
            }
        }
    }
}

// Computes the PV series by running the same response several times with different options:
// complete, per surface for parks, without the rear side, and without shading. Shading and the
// electrical result come first, because the electrical model takes the shading as input and the
// runs below read it.
void buildPv(const CalculationEngine& engine, CalculationInputs& in) {
    const Json& project = in.project;
    const Json& system = jsonAt(project, "system");
    const double lat = readNumber(jsonAt(jsonAt(project, "location"), "lat"));

    // The electrical model brings the shading in even when the planner has it switched off. A
    // result handed over in the options takes the place of the computation.
    const bool shadingNeeded = isTrue(jsonAt(jsonAt(project, "planner"), "shadingEnabled")) || in.electricalModel;
    if (shadingNeeded) {
        in.shading = in.options.shading != nullptr ? *in.options.shading : computeShading(project, engine, in.days);
    }
    std::optional<ShadingResult> shading;
    if (in.shading) shading = readShadingResult(*in.shading);
    if (in.electricalModel) {
        in.electrical = in.options.electrical != nullptr
                            ? *in.options.electrical
                            : computeElectricalYield(project, engine, in.weather, in.shading ? *in.shading : Json());
    }

    // An inverterKw of 0 takes the inverter limit out of the response, so the series stay as they
    // are before any AC limit. Only this copy is changed; in.project keeps the real inverter
    // power.
    Json unlimited = system;
    unlimited["inverterKw"] = 0;
    // The sky's hour-only terms once for all PV responses below.
    const SkyHours sky = pvResponseSky(in.weather, unlimited, lat);
    PvResponseOptions main;
    main.shading = shading ? &*shading : nullptr;
    main.audit = &in.pvAudit;
    in.pvSeries = computePvResponse(engine, in.weather, sky, unlimited, main);
    const double pvSum = sumSeries(in.pvSeries);
    // Without installed power the yield is 0 instead of a division by zero.
    in.baseSpecificYield = in.kwp > 0.0 ? pvSum / in.kwp : 0.0;

    if (in.groundPark) {
        const Json& surfaces = jsonAt(system, "surfaces");
        for (std::size_t i = 0; surfaces.is_array() && i < surfaces.size(); ++i) {
            // Each surface is run as a system of its own, where it has index 0. Its shading entry
            // therefore has to move to index 0 of a separate result too; passing the full shading
            // would pair every surface with the first entry. A surface without an entry gets an
            // empty result.
            Json single = unlimited;
            single["surfaces"] = Json::array({surfaces[i]});
            ShadingResult own;
            if (shading && i < shading->surfaces.size()) own.surfaces.push_back(shading->surfaces[i]);
            PvResponseOptions one;
            one.shading = shading ? &own : nullptr;
            in.parkSurfaceSeries.push_back(computePvResponse(engine, in.weather, sky, single, one));
        }
        in.cableResistances = buildCableResistances(project);
    }

    // Without a bifacial surface there is no rear side to leave out, so the main series serves as
    // the front series and one run is saved.
    if (anyBifacial(system)) {
        PvResponseOptions front;
        front.shading = main.shading;
        front.includeRear = false;
        in.frontSeries = computePvResponse(engine, in.weather, sky, unlimited, front);
    } else {
        in.frontSeries = in.pvSeries;
    }
    if (shading) {
        PvResponseOptions open;
        // The rear side is left out as in frontSeries, so that the two series differ by the
        // shading alone.
        open.includeRear = false;
        in.unshadedSeries = computePvResponse(engine, in.weather, sky, unlimited, open);
    }

    // The override is compared with the yield without shading when that series exists, so that
    // shading losses still lower the result. An override of 950 against 1000 kWh/kWp unshaded
    // gives the factor 0.95. Without an override, or with a reference yield of 0, the factor stays
    // 1.
    const double referenceYield =
        in.unshadedSeries ? (in.kwp > 0.0 ? sumSeries(*in.unshadedSeries) / in.kwp : 0.0) : in.baseSpecificYield;
    const double override = readNumber(jsonAt(system, "specificYieldOverride"));
    in.overrideFactor = override > 0.0 && referenceYield > 0.0 ? override / referenceYield : 1.0;
}

// Settles the working economics and the feed-in price. The changes go into in.economics, a copy,
// while in.project keeps the entered values. in.storage and in.kwp must be set before the call.
void settleEconomics(const CalculationEngine& engine, CalculationInputs& in) {
    const Json& project = in.project;
    in.economics = jsonAt(project, "economics");
    Json& economics = in.economics;
    if (isYieldOptimizerEnabled(project)) {
        const std::optional<double> cost = optimizerTotalCost(*readYieldOptimizerSettings(project));
        // The optimizer cost is added to the other investments; if no total can be given, it
        // counts as 0.
        economics["investOther"] = readNumber(jsonAt(economics, "investOther")) + cost.value_or(0.0);
    }
    const Json& contract = jsonAt(jsonAt(project, "groundPark"), "contract");
    in.unpaidExport = in.groundPark ? textIs(jsonAt(contract, "kind"), "unpaid") : isTrue(jsonAt(economics, "unpaidExport"));
    if (in.unpaidExport) economics["postEegValue"] = 0;
    const bool fullFeedIn = isTrue(jsonAt(economics, "fullFeedIn"));
    // With full feed-in the battery costs drop out even if a storage is enabled. workingEconomics
    // in the calculation pipeline clears the same three fields under the same condition, so a
    // change here belongs there too; otherwise reused and fresh results would show different
    // battery costs.
    if (!in.storage || fullFeedIn) {
        economics["investBattery"] = 0;
        economics["batteryReplaceYear"] = 0;
        economics["batteryReplaceCost"] = 0;
    }

    // Ground projects skip the lookup and get a record without a rate. One that is paid, is no
    // ground park and has no manual tariff is therefore refused by the null check below.
    if (isGroundProject(project)) {
        Json record = Json::object();
        record["rate"] = nullptr;
        record["estimated"] = false;
        record["manual"] = true;
        in.tariffInfo = std::move(record);
    } else {
        in.tariffInfo = lookupFeedInRate(engine, textOrEmpty(jsonAt(jsonAt(project, "system"), "commissioningDate")),
                                         fullFeedIn, in.kwp);
    }
    const bool manual = isTrue(jsonAt(economics, "manualTariffEnabled"));
    // The looked-up rate is checked only where it will be used. The estimated flag comes first, so
    // a record that is estimated and also lacks a rate is refused with the message about the
    // period.
    if (!in.unpaidExport && !in.groundPark && !manual) {
        requireCondition(!isTrue(jsonAt(in.tariffInfo, "estimated")), kTariffEstimated);
        requireCondition(!jsonAt(in.tariffInfo, "rate").is_null(), kTariffAboveClasses);
    }
    // Unpaid export goes before the contract price of a park, and a manual tariff before the
    // looked-up rate.
    if (in.unpaidExport) {
        in.feedInTariffCt = 0.0;
    } else if (in.groundPark) {
        in.feedInTariffCt = readNumber(jsonAt(contract, "priceCt"));
    } else {
        in.feedInTariffCt = manual ? readNumber(jsonAt(economics, "feedInTariffManual"))
                                   : readNumber(jsonAt(in.tariffInfo, "rate"));
    }
}

// Chooses hours or quarter hours for the balance and brings the building load and the prices onto
// that axis.
void settleResolution(CalculationInputs& in) {
    const Json& project = in.project;
    const Json& consumption = jsonAt(project, "consumption");
    std::optional<std::vector<double>> measured = measuredIntervalSeries(consumption);
    if (isTimelineEnabled(project)) in.timeline = jsonAt(consumption, "timeline");
    // One source in quarter hours is enough to move the whole balance to steps of 0.25 h.
    in.quarterHour = measured.has_value() || in.timeline.has_value() || ggvNeedsQuarterHours(project);
    in.stepHours = in.quarterHour ? 0.25 : 1.0;
    if (isOperatingRulesEnabled(project)) in.operatingRules = jsonAt(consumption, "management");
    validateOperatingRules(project, true);

    // A copy, because the hourly base load stays available in the record beside the combined load.
    std::vector<double> hourly = in.baseLoad;
    addInto(hourly, in.heatPumpLoad);
    addInto(hourly, in.evLoad);
    if (!in.quarterHour) {
        in.buildingLoad = std::move(hourly);
    } else if (measured) {
        // Measured quarter hours already hold every consumer of the site.
        in.buildingLoad = std::move(*measured);
    } else {
        in.buildingLoad = splitHourlyToQuarterHours(hourly);
    }
    // One price is wanted per interval, so the building load must have its final length before
    // this call.
    in.prices = buildPriceSeries(in.operatingRules ? *in.operatingRules : Json::object(), in.buildingLoad.size(),
                                 readNumber(jsonAt(jsonAt(project, "economics"), "electricityPrice")));
}

}  // namespace

CalculationInputs prepareCalculationInputs(const CalculationEngine& engine, const Json& project,
                                           const EnergyBalanceOptions& options) {
    CalculationInputs in;
    in.options = options;
    // The scenarios are left out of the stored options, since in.scenarios holds the chosen list.
    // The choice further down reads the caller's options, which are untouched.
    in.options.scenarios.reset();

    const Json prepared = prepareGgvCalculation(project);
    const Json& installer = jsonAt(prepared, "installer");
    const ProjectDocumentService documents(engine.sharedReferenceData(),
                                           installer.is_object() ? installer : Json::object());
    // From here on the normalised project is the one to read. The caller's project may lack what
    // the preparation and the opening put in.
    in.project = documents.openProjectDocument(prepared);
    documents.validateProjectDocument(in.project, true, engine.storageCatalog());
    const Json& p = in.project;
    const Json& system = jsonAt(p, "system");
    const Json& location = jsonAt(p, "location");

    in.year = calculatedYear(system);
    in.groundPark = isGroundParkProject(p);
    in.marketPark = in.groundPark && isGroundParkMarketContract(p);
    in.electricalModel = isElectricalYieldEnabled(p);
    in.days = buildDayCalendar(in.year, isNrwLocation(engine, location));
    // Market prices follow standard time all year.
    if (in.marketPark) {
        for (DayRecord& day : in.days) day.dst = false;
    }
    const double lat = readNumber(jsonAt(location, "lat"));
    const double lon = readNumber(jsonAt(location, "lon"));
    in.weather = isPresent(location, "weather")
                     ? hourlyWeatherFromDataset(jsonAt(location, "weather"), in.days, lat, lon)
                     : synthesizeHourlyWeather(jsonAt(location, "ghiMonthly"), in.days, lat, lon);

    buildLoads(engine, in);

    const Json& surfaces = jsonAt(system, "surfaces");
    // The export limit, the specific yield and the tariff lookup are all based on this sum, so it
    // has to be complete before they run.
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) in.kwp += readNumber(jsonAt(surface, "kwp"));
    }
    const Json& battery = jsonAt(p, "battery");
    // An empty optional stands for no storage, also when the project holds a battery record that
    // is switched off.
    if (isTrue(jsonAt(battery, "enabled"))) in.storage = battery;
    in.exportLimitKw = exportLimitKw(p, in.kwp);

    buildPv(engine, in);
    settleEconomics(engine, in);

    // Energy-only runs cover one year whatever the project says. Otherwise a horizon without a
    // readable number becomes 20 years.
    in.horizon = options.energyOnly ? 1 : static_cast<int>(readNumber(jsonAt(jsonAt(p, "economics"), "horizon"), 20));
    in.scenarios = options.scenarios ? *options.scenarios : jsonAt(p, "scenarios");
    settleResolution(in);
    // Runs after settleResolution, because the unit series need the step width chosen there.
    if (isTrue(jsonAt(jsonAt(p, "ggv"), "enabled"))) {
        in.ggvUnitBase = buildGgvUnitBaseSeries(engine, p, in.days, in.quarterHour);
    }
    return in;
}

}  // namespace vantero
