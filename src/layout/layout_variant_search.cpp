/*
 * Compares layout variants of a planner by their yield and, on request, their cost. The search
 * checks the input, collects all candidate planners, turns each into a project variant with string
 * check, weather and energy balance, and ranks the resulting records. CandidateSource delivers the
 * candidates, VariantEvaluator makes one record from each, and StudyLoop runs the evaluations and
 * hands them back in candidate order. The evaluations share input, settings and engine read-only,
 * and each writes only to its own slot. The first candidate is the reference, and its refusal ends
 * the search.
 */
#include "layout/layout_variant_search.hpp"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/string_design.hpp"
#include "document/core_sections.hpp"
#include "document/schema_version.hpp"
#include "document/site_weather.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/roof_layout_alternatives.hpp"
#include "engine/parallel/study_loop.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/table_geometry.hpp"
#include "layout/table_layout_variants.hpp"
#include "parks/ground_site.hpp"
#include "reports/layout_surface_texts.hpp"

namespace vantero {

namespace {

// Only the JSON boolean true counts; the number 1 or the text "true" does not.
bool isTrue(const Json& value) { return value == Json(true); }

const char* const kStageTesting = "Belegung und Ertrag prüfen";
const char* const kStageTested = "Varianten geprüft";

// The cost fields are filled only when hasCosts is set, and roofIndex only for the flat roof and
// ground table searches. In a general search it stays 0 and is not used.
struct SearchSettings {
    LayoutSearchKind kind = LayoutSearchKind::General;
    std::size_t roofIndex = 0;
    bool hasCosts = false;
    bool projectPricesConfirmed = false;
    double fixedCost = 0.0;
    double moduleCost = 0.0;
};

// Runs before any candidate is generated, so that unusable cost inputs stop the search early. The
// fixed cost may be 0, but the cost per module must be at least 0.01. An electricity price above 0
// is required unless the project feeds in everything.
void checkCostInputs(const Json& input, const Json& project, bool groundTables) {
    requireCondition(arePricesConfirmed(project), kLayoutSearchPrices);
    requireNumberInRange(jsonAt(input, "fixedCost"), "Feste PV-Kosten", Json(0.0), Json(10000000.0));
    requireNumberInRange(jsonAt(input, "moduleCost"), "Installierte Kosten je Modul", Json(0.01), Json(100000.0));
    const Json& economics = jsonAt(project, "economics");
    requireCondition(isTrue(jsonAt(economics, "fullFeedIn")) || readNumber(jsonAt(economics, "electricityPrice")) > 0.0,
                     "Für den Kapitalwert zuerst den Strompreis eintragen.");
    // The mounting costs per table type enter the investment only in a ground table search, so the
    // other searches do not ask for them.
    if (!groundTables) return;
    const Json& tableCosts = jsonAt(input, "tableCosts");
    requireNumberInRange(jsonAt(tableCosts, "ground"), "Montagekosten je Modul (einseitig)", Json(0.01), Json(100000.0));
    requireNumberInRange(jsonAt(tableCosts, "eastWest"), "Montagekosten je Modul (Ost/West)", Json(0.01),
                         Json(100000.0));
    requireCondition(everyRoofHasTable(jsonAt(input, "planner")),
                     "Für den Kostenvergleich alle Freiflächen mit Modultischen konfigurieren.");
}

// Later entries win: first the defaults, then the project's own options, then the inverter count
// and the phases of this variant. A project option of 2 inverters therefore gives way to a
// requested count of 3.
Json stringDesignOptions(const Json& project, const Json& variant, double units) {
    Json options = Json{{"minCellTemp", -15}, {"maxCellTemp", 70}, {"currentFactor", 1.25}, {"voltageFactor", 1.03},
                        {"maxInverters", 4},  {"phases", 3},       {"hybrid", false}};
    // Read from the project, because the variant has already lost its electrical section when this
    // runs.
    const Json& own = jsonAt(jsonAt(project, "electrical"), "options");
    if (own.is_object()) assignEntries(options, own);
    options["maxInverters"] = units;
    options["phases"] = jsonAt(jsonAt(variant, "system"), "phases");
    return options;
}

// Strings, proposal and selection mean something only when checked is true; the reason is filled
// in either case.
struct StringCheck {
    bool checked = false;
    std::string reason;
    Json strings;
    Json proposal;
    Json selection;
};

// Tries to design strings for the variant with the chosen module and inverter. Besides returning
// the outcome it changes the variant's inverterKw, so it must run before the energy balance.
// Without a module or an inverter the variant keeps the power it had.
StringCheck checkStrings(const Json& input, const Json& project, Json& variant) {
    StringCheck check;
    const Json& module = jsonAt(input, "module");
    const Json& inverter = jsonAt(input, "inverter");
    if (module.is_null() || inverter.is_null()) {
        check.reason = "Modul und Wechselrichter für die Stringprüfung auswählen.";
        return check;
    }
    const Json& unitsValue = jsonAt(input, "inverterUnits");
    const double units = std::trunc(unitsValue.is_number() ? unitsValue.get<double>() : 1.0);
    const Json& acKw = jsonAt(jsonAt(inverter, "electrical"), "acKw");
    // A first value from the device data: 10 kW with 2 units gives 20. It stays in place when the
    // design finds no match or is refused; a match replaces it with its own AC power.
    variant["system"]["inverterKw"] = (acKw.is_number() ? acKw.get<double>() : 0.0) * units;
    try {
        Json proposal = designStringsAndInverters(variant, module, Json::array({inverter}),
                                                  stringDesignOptions(project, variant, units),
                                                  jsonAt(input, "catalog"));
        const Json& matches = jsonAt(proposal, "matches");
        if (matches.is_array() && !matches.empty()) {
            // The first match is taken. It is copied out here because the proposal it belongs to
            // is moved away further down.
            check.selection = matches[0];
            const Json& strings = jsonAt(check.selection, "strings");
            check.reason = std::to_string(strings.is_array() ? strings.size() : 0) +
                           " Strings innerhalb der hinterlegten Gerätegrenzen; Ausführungsfreigabe separat.";
            variant["system"]["inverterKw"] = jsonAt(check.selection, "acKw");
            check.strings = strings;
            check.proposal = std::move(proposal);
            check.checked = true;
        } else {
            check.reason = joinRejectionReasons(jsonAt(proposal, "rejected"));
        }
    } catch (const FormatError& error) {
        // Only a refusal of the design is a reason; internal errors are
        // no FormatError and end the search.
        check.reason = error.sentence();
    }
    return check;
}

// A stored dataset of this very site stays; else the reference values of
// the new position.
void settleWeather(const CalculationEngine& engine, Json& variant) {
    Json& location = variant["location"];
    // Latitude and longitude are copies, since the location they come from is changed below.
    const Json lat = jsonAt(location, "lat");
    const Json lon = jsonAt(location, "lon");
    const Json& weather = jsonAt(location, "weather");
    if (!weather.is_null() && weatherMatchesLocation(weather, lat, lon)) return;
    Json reference = referenceMonthlyIrradiation(engine, readNumber(lat), readNumber(lon));
    // The old dataset must go, otherwise weather of another position would remain beside the new
    // reference values.
    location.erase("weather");
    assignEntries(location, std::move(reference));
}

Json describeVariedRoof(const Json& roof, LayoutSearchKind kind) {
    const Json& result = jsonAt(roof, "result");
    Json described = Json::object();
    described["name"] = jsonAt(roof, "name");
    described["mounting"] = jsonAt(roof, "mounting");
    described["tilt"] = jsonAt(roof, "tilt");
    described["azimuth"] = surfaceAzimuth(roof, 0);
    described["directions"] = describeTableAzimuth(roof);
    described["rowGap"] = jsonAt(result, "rowGap");
    described["orientation"] = jsonAt(result, "orientation");
    if (kind == LayoutSearchKind::GroundTables) described["table"] = jsonAt(roof, "table");
    return described;
}

// Turns one candidate planner into a result record. It keeps only references, so input, settings
// and engine must outlive it. Its methods are const and work on a local variant, which lets
// several evaluations share one evaluator.
class VariantEvaluator {
public:
    VariantEvaluator(const Json& input, const SearchSettings& settings, const CalculationEngine& engine)
        : input_(input), project_(jsonAt(input, "project")), settings_(settings), engine_(engine) {}

    // A later candidate whose plant the adoption or the plant rules refuse
    // (above 1000 kWp on one surface, more than 20 surfaces …) is left out
    // alone; the reference candidate's refusal ends the search, since every
    // other variant is compared with it.
    std::optional<Json> evaluate(const Json& candidate, bool reference) const {
        Json variant;
        try {
            variant = adoptLayoutIntoProject(project_, candidate);
            validateSystemSection(variant, true);
        } catch (const FormatError&) {
            if (reference) throw;
            return std::nullopt;
        }
        // The variant starts from the project, whose electrical design and offer items belong to
        // the layout it had before. They are removed so that they do not carry over to the new
        // layout.
        variant.erase("electrical");
        variant.erase("compatibilityStatus");
        variant["offerItems"] = Json::array();
        // From here on nothing is caught in this method: a refusal by pricing, weather or the
        // balance ends the search, even for a later candidate. The string check handles its own
        // refusals and only leaves the variant unchecked.
        const StringCheck strings = checkStrings(input_, project_, variant);
        settleWeather(engine_, variant);
        if (settings_.hasCosts) {
            price(candidate, variant);
        } else {
            // Without costs the record writes null for the money fields, so the tariff is simply
            // fixed at 0.
            variant["economics"]["manualTariffEnabled"] = true;
            variant["economics"]["feedInTariffManual"] = 0;
        }
        EnergyBalanceOptions options;
        // The record needs only the first year and, with costs, the result under "mittel", so
        // further scenarios and comparison runs are switched off to save time on each candidate.
        options.scenarios = mainScenarioOnly(jsonAt(variant, "scenarios"));
        options.withNoBatteryReference = false;
        options.withPhaseComparison = false;
        options.energyOnly = !settings_.hasCosts;
        const Json result = calculateEnergyBalance(engine_, prepareGgvCalculation(variant), options);
        const Json financial = settings_.hasCosts ? financialOf(result, variant) : Json();
        return record(candidate, variant, result, financial, strings);
    }

private:
    void price(const Json& candidate, Json& variant) const {
        const double modules = readNumber(jsonAt(jsonAt(variant, "system"), "moduleCount"));
        // With a fixed cost of 5000 and 40 modules at 300 each, the investment is 17000; a ground
        // table search adds the mounting cost of the tables.
        double invest = settings_.fixedCost + modules * settings_.moduleCost;
        if (settings_.kind == LayoutSearchKind::GroundTables) {
            invest += tableMountingCost(candidate, jsonAt(input_, "tableCosts"));
        }
        variant["economics"]["invest"] = invest;
        // Must follow the new investment: the check below compares the review with the fingerprint
        // of the variant as it now stands.
        refreshPriceReview(project_, variant);
        requireCondition(listMissingPrices(variant).empty() &&
                             textIs(jsonAt(jsonAt(variant, "economics"), "priceReview"), computeCostFingerprint(variant)),
                         kLayoutSearchPrices);
    }

    // Picks the figures that decide the ranking by cost: those of the GGV calculation when the
    // variant has it enabled, otherwise those of the scenario "mittel". Figures marked as
    // unavailable are refused instead of being recorded.
    Json financialOf(const Json& result, const Json& variant) const {
        Json financial = isTrue(jsonAt(jsonAt(variant, "ggv"), "enabled"))
                             ? jsonAt(computeGgvResult(result, engine_), "financial")
                             : jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ");
        requireCondition(isTrue(jsonAt(financial, "available")),
                         "Für den GGV-Kapitalwert zuerst Gebäudestrompreis und zusätzliche Mess-/Verwaltungskosten "
                         "ergänzen.");
        return financial;
    }

    Json record(const Json& candidate, const Json& variant, const Json& result, const Json& financial,
                const StringCheck& strings) const {
        const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
        const Json& shading = jsonAt(result, "shading");
        const bool costs = settings_.hasCosts;
        const double kwp = readNumber(jsonAt(result, "kwp"));
        // An investment of 18000 at 12 kWp gives 1500 per kWp. At 0 kWp the quotient is infinite
        // or not a number, which the isfinite check below turns into null.
        const double specific = readNumber(jsonAt(financial, "investTotal")) / kwp;
        Json out = Json::object();
        out["planner"] = candidate;
        out["count"] = jsonAt(jsonAt(variant, "system"), "moduleCount");
        out["kwp"] = jsonAt(result, "kwp");
        out["cost"] = costs ? jsonAt(jsonAt(variant, "economics"), "invest") : Json();
        out["npv"] = costs ? jsonAt(financial, "npvProject") : Json();
        out["payback"] = costs ? jsonAt(financial, "paybackYear") : Json();
        // A variant without power has no cost per kWp.
        out["specificCost"] = costs && std::isfinite(specific) ? Json(specific) : Json();
        out["pv"] = jsonAt(totals, "pv");
        out["selfUse"] = jsonAt(totals, "selfUse");
        out["clipping"] = jsonAt(totals, "acClipping");
        out["shadingLoss"] = shading.is_object() ? jsonAt(shading, "lossFraction") : Json();
        out["electricalStatus"] = strings.checked ? "geprüft" : "offen";
        // Written in both cases: the success sentence after a match, otherwise why the check
        // stayed open.
        out["electricalReason"] = strings.reason;
        out["strings"] = strings.checked ? strings.strings : Json();
        out["electricalProposal"] = strings.checked ? strings.proposal : Json();
        out["electricalSelection"] = strings.checked ? strings.selection : Json();
        out["inverterKw"] = jsonAt(jsonAt(variant, "system"), "inverterKw");
        if (settings_.kind != LayoutSearchKind::General) {
            // The index comes from the input and refers to the original planner, so the variants
            // must keep its roof order.
            out["roof"] = describeVariedRoof(candidate["roofs"][settings_.roofIndex], settings_.kind);
        }
        if (settings_.kind == LayoutSearchKind::GroundTables) out["tables"] = countPlannerTables(candidate);
        out["rows"] = countModuleRows(candidate);
        return out;
    }

    const Json& input_;
    const Json& project_;
    const SearchSettings& settings_;
    const CalculationEngine& engine_;
};

// The candidate planners in generation order, one at a time.
class CandidateSource {
public:
    // The two table searches produce their candidates on demand from a sequence, while the general
    // search builds its whole list here. Only one of sequence_ and list_ is in use, and next()
    // hides which.
    CandidateSource(const Json& input, LayoutSearchKind kind) {
        const Json& planner = jsonAt(input, "planner");
        if (kind == LayoutSearchKind::GroundTables) {
            sequence_ = groundTableVariants(planner, jsonAt(input, "groundTables"));
        } else if (kind == LayoutSearchKind::FlatRoof) {
            sequence_ = flatRoofVariants(planner, jsonAt(input, "flatRoof"));
        } else {
            list_ = generateRoofLayoutAlternatives(planner);
        }
    }

    std::optional<Json> next() {
        if (sequence_) return sequence_->next();
        if (position_ >= list_.size()) return std::nullopt;
        // Each list entry is moved out, so a candidate can be fetched only once.
        return std::move(list_[position_++]);
    }

private:
    std::unique_ptr<PlannerVariantSequence> sequence_;
    Json list_ = Json::array();
    std::size_t position_ = 0;
};

void reportProgress(const PlanningProgress& progress, std::size_t tested, const char* stage) {
    if (progress) progress(Json{{"tested", tested}, {"stage", stage}});
}

}  // namespace

Json searchTableLayoutVariants(const Json& input, const PlanningProgress& progress, const CancelCheck& checkCancelled) {
    const Json& project = jsonAt(input, "project");
    requireCondition(!hasTrackerSurface(project) && !isAgriPvEnabled(project) && !isGroundParkProject(project),
                     kLayoutSearchBindings);
    SearchSettings settings;
    if (isPresent(input, "groundTables")) {
        settings.kind = LayoutSearchKind::GroundTables;
        requireCondition(isGroundProject(project), kTableVariantsNeedGround);
    } else if (isPresent(input, "flatRoof")) {
        settings.kind = LayoutSearchKind::FlatRoof;
    }
    // Stating either cost turns the cost comparison on, even without withCosts; both costs must
    // then pass the range checks.
    settings.hasCosts = isTrue(jsonAt(input, "withCosts")) || isPresent(input, "fixedCost") ||
                        isPresent(input, "moduleCost");
    if (settings.hasCosts) {
        checkCostInputs(input, project, settings.kind == LayoutSearchKind::GroundTables);
        settings.fixedCost = readNumber(jsonAt(input, "fixedCost"));
        settings.moduleCost = readNumber(jsonAt(input, "moduleCost"));
    }
    const Json& inverter = jsonAt(input, "inverter");
    // AC power from either the project or the chosen inverter is enough.
    requireCondition(readNumber(jsonAt(jsonAt(project, "system"), "inverterKw")) > 0.0 ||
                         readNumber(jsonAt(jsonAt(inverter, "electrical"), "acKw")) > 0.0,
                     kLayoutSearchNoAcPower);
    requireCondition(readNumber(jsonAt(jsonAt(project, "system"), "specificYieldOverride")) == 0.0,
                     "Die feste Ertragsvorgabe unter Anlage & Verbrauch deaktivieren. Sie würde den Einfluss von "
                     "Neigung und Ausrichtung überschreiben.");
    const CalculationEngine engine(jsonAt(input, "data"));
    if (!inverter.is_null()) {
        const Json& units = jsonAt(input, "inverterUnits");
        requireNumberInRange(units.is_null() ? Json(1) : units, "Wechselrichteranzahl", Json(1), Json(4), true);
        const Json& battery = jsonAt(project, "batterySelection");
        // A project without a battery selection passes; with one, the battery must belong to the
        // same inverter as the search.
        requireCondition(!isPresent(project, "batterySelection") ||
                             jsonEquals(jsonAt(battery, "inverterId"), jsonAt(inverter, "id")),
                         "Die bestehende Speicherauswahl gehört zu einem anderen Wechselrichter. Zuerst die "
                         "Gerätekombination im Projekt anpassen.");
    }
    const std::string groupKey = settings.kind == LayoutSearchKind::GroundTables ? "groundTables" : "flatRoof";
    if (settings.kind != LayoutSearchKind::General) {
        settings.roofIndex = static_cast<std::size_t>(readNumber(jsonAt(jsonAt(input, groupKey), "roofIndex")));
    }

    // The candidates first, as the plain loop meets them; a generator that
    // refuses one ends the search only after the candidates before it.
    CandidateSource source(input, settings.kind);
    std::vector<Json> candidates;
    std::exception_ptr generationError;
    while (true) {
        // Stands outside the try block, so a cancellation ends the search at once instead of being
        // kept as a generation error.
        checkNotCancelled(checkCancelled);
        std::optional<Json> candidate;
        try {
            candidate = source.next();
        } catch (...) {
            generationError = std::current_exception();
            break;
        }
        if (!candidate) break;
        candidates.push_back(std::move(*candidate));
    }

    // Then evaluated side by side; the records, the progress and the error
    // that ends the search follow the candidates' order.
    struct Evaluated {
        std::optional<Json> record;
        std::exception_ptr error;
    };
    // Sized before the loop starts, so that parallel evaluations write to separate elements and
    // the vector never grows under them.
    std::vector<Evaluated> evaluated(candidates.size());
    const VariantEvaluator evaluator(input, settings, engine);
    Json records = Json::array();
    StudyLoop loop(checkCancelled);
    loop.run(
        candidates.size(),
        [&](std::size_t i) {
            try {
                // Index 0 is the reference candidate, for which a refusal is thrown instead of
                // giving an empty record.
                evaluated[i].record = evaluator.evaluate(candidates[i], i == 0);
                candidates[i] = Json();  // the record holds its copy
            } catch (...) {
                // Kept instead of thrown, so that the error reported is the first in candidate
                // order and not the first in time.
                evaluated[i].error = std::current_exception();
            }
        },
        [&](std::size_t i) {
            reportProgress(progress, records.size(), kStageTesting);
            if (evaluated[i].error) std::rethrow_exception(evaluated[i].error);
            // A candidate that was left out adds no record, so the count of tested variants does
            // not rise for it.
            if (!evaluated[i].record) return;
            records.push_back(std::move(*evaluated[i].record));
            reportProgress(progress, records.size(), kStageTested);
        });
    // Comes after the loop, so an error from evaluating an earlier candidate takes precedence over
    // the generator's.
    if (generationError) std::rethrow_exception(generationError);
    requireCondition(!records.empty(), "Keine belegbare Alternative gefunden.");

    Json pool = Json::array();
    // In a general search the reference competes with the others. In the table searches it serves
    // only as the baseline, so 5 records leave 4 to choose from.
    for (std::size_t i = settings.kind == LayoutSearchKind::General ? 0 : 1; i < records.size(); ++i) {
        pool.push_back(records[i]);
    }
    bool checked = false;
    const Json ranked = rankableLayoutCandidates(pool, checked);
    requireCondition(!ranked.empty(), kNoFittingTableVariant);

    Json answer = Json::object();
    answer["tested"] = records.size();
    answer["hasCosts"] = settings.hasCosts;
    answer["flatRoof"] = settings.kind == LayoutSearchKind::FlatRoof;
    answer["groundTables"] = settings.kind == LayoutSearchKind::GroundTables;
    // Record 0 belongs to candidate 0, because a refused reference would have ended the search
    // before this point.
    answer["baseline"] = records[0];
    answer["electricalChecked"] = checked;
    answer["choices"] = rankLayoutChoices(ranked, settings.kind, settings.hasCosts);
    return answer;
}

}  // namespace vantero
