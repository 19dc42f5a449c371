/*
 * Crosses stored layouts with inverter alternatives and storage sizes, calculates a project copy
 * for each combination and sorts the outcomes into admitted rows and rejections. The search runs
 * in phases that build on each other: start checks, a sequential list of steps, a loop that fills
 * one outcome slot per combination, and a merge that walks the steps again. Because the merge
 * follows the steps, the order of the table does not depend on which calculation ends first.
 * Refusals travel as FormatError and turn into rejections, while other exceptions end the search.
 * The suggestions are picked from the admitted rows only.
 */
#include "engine/energy/system_combination_search.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/electrical_selection.hpp"
#include "design/string_design.hpp"
#include "document/error_sentence.hpp"
#include "document/figure_text.hpp"
#include "document/project_document.hpp"
#include "engine/energy/battery_size_variant.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/parallel/study_loop.hpp"
#include "results/analysis_workspace.hpp"
#include "results/differing_input_groups.hpp"

namespace vantero {

namespace {

// Counts the unchanged inverter and the unchanged storage as choices too: 8 entries with 2
// inverters and 3 sizes give 8 * 3 * 4 = 96 and pass, while a third inverter gives 128 and is
// refused.
constexpr std::size_t kMaxCombinations = 96;

const char* const kAdmittedReason =
    "Tatsächliche Belegung; Geräte-/Stringgrenzen und ausgewählte Kosten-, AC-, Begrenzungs- und Autarkiegrenzen "
    "erfüllt.";
const char* const kScope =
    "Endliche Suche über gespeicherte tatsächliche Belegungen, freigegebene Geräte und angegebene Speichergrößen. "
    "Keine globale Optimalitätsgarantie. Speichergrößen sind Auslegungssensitivitäten; konkrete "
    "Gerätekompatibilität vor Ausführung nachweisen.";

// Accepts the boolean true alone; a missing value, the number 1 or the text "true" counts as not
// set.
bool isTrue(const Json& value) { return value == Json(true); }

// Anything but a string and a string of blanks alone both give an empty text, so callers can test
// for a real entry with a single empty().
std::string trimmed(const Json& value) {
    if (!value.is_string()) return {};
    const std::string& text = value.get_ref<const std::string&>();
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The capacity as a person reads it: "10 kWh", "7,5 kWh".
std::string capacityText(const Json& value) {
    return value.is_number() ? figureWithUnit(value, Figure::CapacityKwh) : std::string("– kWh");
}

// Something that is not an array counts as an empty list, so a search without alternatives still
// has the unchanged device as its one choice.
std::size_t listSize(const Json& value) { return value.is_array() ? value.size() : 0; }

// Refuses the whole search before any project is copied or calculated. The job is validated first,
// then the confirmation, the number of entries, their comparability and last the size of the
// search space.
void checkStart(const Json& settings, const Json& entries) {
    validateOptimizationJob(settings);
    requireCondition(isTrue(jsonAt(settings, "confirmed")) && !trimmed(jsonAt(settings, "source")).empty(),
                     "Suchraum, vollständige Mehrkosten und Speicherannahmen bestätigen.");
    const std::size_t count = listSize(entries);
    requireCondition(count >= 1 && count <= 8, "Eine bis acht tatsächliche Belegungsvarianten vergleichen.");
    // The comparison of assumptions needs the projects side by side, so they are copied out of
    // their entries into one list.
    std::vector<Json> projects;
    for (const Json& entry : entries) projects.push_back(jsonAt(entry, "project"));
    const std::vector<std::string> groups = listDifferingInputGroups(projects);
    if (!groups.empty()) {
        std::string joined;
        for (const std::string& group : groups) joined += (joined.empty() ? "" : ", ") + group;
        throw FormatError("Für eine gemeinsame Optimierung zuerst dieselben Vergleichsannahmen verwenden: " + joined +
                          ". Abweichende Geschäftsmodelle separat vergleichen.");
    }
    // The + 1 stands for keeping the inverter or the storage as it is, matching index 0 in the
    // loops of the search. Both places have to change together, or the limit no longer describes
    // the real number of combinations.
    const std::size_t combinations =
        count * (listSize(jsonAt(settings, "inverters")) + 1) * (listSize(jsonAt(settings, "storage")) + 1);
    requireCondition(combinations <= kMaxCombinations, kCombinationSearchTooLarge);
}

// Tests the stored project once, before its alternatives are built, so an unusable entry yields
// one rejection instead of the same sentence for each of its combinations.
void checkEntry(const Json& project) {
    requireCondition(isPresent(project, "roof"), "Tatsächliche Belegung zuerst übernehmen.");
    requireCondition(arePricesConfirmed(project),
                     "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die vollständigen "
                     "Preise einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten erfassen und bestätigen. "
                     "Bis dahin werden nur Energieergebnisse angezeigt.");
    // Ground parks are exempt from the check of the current string selection; other projects need
    // it.
    requireCondition(isGroundParkProject(project) || isElectricalSelectionCurrent(project),
                     "Aktuelle geprüfte Stringzuordnung fehlt.");
    requireCondition(!isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")),
                     "GGV-Varianten über den Betreibervergleich bewerten.");
}

bool isParkProject(const Json& project) { return isTrue(jsonAt(jsonAt(project, "groundPark"), "enabled")); }

// Replaces the inverter in copy and adjusts its costs. The string design is computed anew for the
// new device, because the old assignment was made for another one. A throw can leave copy half
// changed, which does no harm as the caller drops it with the refused combination.
void applyInverterAlternative(Json& copy, const Json& source, const Json& alternative, const Json& catalog) {
    requireCondition(!isParkProject(copy), "Parkgeräte mit ihren Strings und Stationen als eigene Ausgangsvariante planen.");
    requireCondition(!isPresent(copy, "integratedStorage") &&
                         !isTrue(jsonAt(jsonAt(copy, "economics"), "batteryIncludedInPvPrice")),
                     "Paketgerät als vollständige eigene Ausgangsvariante planen.");
    requireCondition(!trimmed(jsonAt(alternative, "source")).empty(), "Mehrpreis und Montageumfang des Wechselrichters belegen.");
    const Json* article = nullptr;
    // Hits are counted instead of stopping at the first one: an id that is absent and an id that
    // occurs twice are both refused, and article is set whenever the count is 1.
    std::size_t found = 0;
    const Json& products = jsonAt(catalog, "products");
    if (products.is_array()) {
        for (const Json& product : products) {
            if (jsonEquals(jsonAt(product, "id"), jsonAt(alternative, "id"))) {
                article = &product;
                ++found;
            }
        }
    }
    requireCondition(found == 1, "Wechselrichter im Katalog nicht gefunden.");
    const Json& electrical = jsonAt(copy, "electrical");
    // The catalog list handed over holds just the chosen article, so the proposals cannot switch
    // to another device.
    const Json design = designStringsAndInverters(copy, jsonAt(electrical, "module"), Json::array({*article}),
                                                  jsonAt(electrical, "options"), catalog);
    const Json& matches = jsonAt(design, "matches");
    requireCondition(matches.is_array() && !matches.empty(), "Kein zulässiger String-/Wechselrichterplan.");
    // Takes the first proposal. The reference electrical was read from the copy that is replaced
    // here, so it must not be used below this line.
    copy = applyStringDesignProposal(copy, design, matches[0], catalog);
    const Json& delta = jsonAt(alternative, "costDelta");
    // The difference is added to the price after the design was applied and may be negative: 20000
    // with -1500 gives 18500. A difference that brings the sum to 0 or below is refused further
    // down.
    const double invest = readNumber(jsonAt(jsonAt(copy, "economics"), "invest")) + readNumber(delta);
    copy["economics"]["invest"] = invest;
    copy["economics"]["inverterCost"] = jsonAt(alternative, "replacementCost");
    copy["offerItems"] = Json::array();
    requireCondition(invest > 0.0, "Anlagenkosten müssen positiv bleiben.");
    // Has to come after the last change to the costs, since the search later refuses a copy whose
    // priceReview differs from the cost fingerprint computed from it.
    refreshPriceReview(source, copy);
}

// Works on the copy as the inverter step left it, so a combination of both carries both changes.
void applyStorageSize(Json& copy, const Json& size) {
    requireCondition(!isParkProject(copy), "Parkspeicher als vollständige Ausgangsvariante mit Vermarktung planen.");
    copy = buildBatterySizeVariant(copy, deepCopyJson(size));
    // Read from the new variant, after copy has been replaced; a reference taken earlier would
    // belong to the old document.
    const Json& management = jsonAt(jsonAt(copy, "consumption"), "management");
    if (isPresent(jsonAt(copy, "consumption"), "management")) {
        // The reserve may fill the storage completely but not exceed it: a reserve of 4 kWh passes
        // with a size of 4 and is refused with a size of 3.
        requireCondition(readNumber(jsonAt(management, "reserveKwh")) <= readNumber(jsonAt(size, "capacity")),
                         "Betriebsreserve passt nicht zur Speichergröße.");
    }
}

// Collects the figures of one admitted combination. The project is taken by value, so the caller
// can move its copy in and the row ends up owning the full document.
Json rowOf(const std::string& name, const Json& entry, Json project, const Json& result, double clippingPercent,
           bool storageAssumption, const std::string& sourceStamp) {
    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    const Json& econ = jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ");
    const Json& inverterKw = jsonAt(jsonAt(project, "system"), "inverterKw");
    const Json& battery = jsonAt(project, "battery");
    Json row = Json::object();
    row["id"] = "";  // numbered once admitted
    row["name"] = name;
    row["acKw"] = inverterKw.is_number() ? inverterKw : Json(0);
    // A battery that is present but not enabled counts as 0 kWh, whatever size it still carries.
    row["storageKwh"] = isTrue(jsonAt(battery, "enabled")) ? jsonAt(battery, "usableKwh") : Json(0);
    // The references inverterKw and battery point into project, so whatever is read through them
    // has to be read above this move.
    row["project"] = std::move(project);
    row["sourceId"] = jsonAt(entry, "id");
    row["sourceStamp"] = sourceStamp;
    row["kwp"] = jsonAt(result, "kwp");
    row["invest"] = jsonAt(econ, "investTotal");
    // This is the project value, which the suggestion text describes as the one before financing;
    // the variant comparison row takes npv instead.
    row["npv"] = jsonAt(econ, "npvProject");
    row["selfUse"] = jsonAt(totals, "selfUse");
    row["autarky"] = jsonAt(totals, "autarky");
    row["pv"] = jsonAt(totals, "pv");
    row["clippingPercent"] = clippingPercent;
    row["storageAssumption"] = storageAssumption;
    row["reason"] = kAdmittedReason;
    return row;
}

// Keys in the order of the result table.
Json orderedRow(Json row) {
    Json out = Json::object();
    // The list has to name each key that rowOf sets. A key left out here would be lost without an
    // error, and one that rowOf does not set would appear as null.
    for (const char* key : {"id", "name", "project", "sourceId", "sourceStamp", "kwp", "acKw", "storageKwh", "invest",
                            "npv", "selfUse", "autarky", "pv", "clippingPercent", "storageAssumption", "reason"}) {
        out[key] = std::move(row[key]);
    }
    return out;
}

// Scans the rows once and keeps a pointer to the best so far. better has to be a strict
// comparison: with npv 5000, 7000, 7000 the third row does not replace the second. The rows must
// not be empty, because best is dereferenced after the loop.
template <typename Better>
Json suggestion(const Json& rows, const char* key, Better better, const char* goal, const char* reason) {
    const Json* best = nullptr;
    for (const Json& row : rows) {
        if (best == nullptr || better(readNumber(jsonAt(row, key)), readNumber(jsonAt(*best, key)))) best = &row;
    }
    return Json{{"goal", goal}, {"id", jsonAt(*best, "id")}, {"reason", reason}};
}

}  // namespace

Json suggestSystemCombinations(const Json& rows) {
    // Stays true only if selfUse is exactly 0 in each row. A single row with own use switches the
    // third suggestion to selfUse, so rows of both kinds are then ranked by the same key.
    bool fullFeedIn = true;
    for (const Json& row : rows) fullFeedIn = fullFeedIn && readNumber(jsonAt(row, "selfUse")) == 0.0;
    Json suggestions = Json::array();
    suggestions.push_back(suggestion(rows, "npv", [](double a, double b) { return a > b; }, "Höchster Projektkapitalwert",
                                     "Größter Kapitalwert vor Finanzierung im geprüften Suchraum."));
    suggestions.push_back(suggestion(rows, "invest", [](double a, double b) { return a < b; }, "Niedrigste Investition",
                                     "Kleinster vollständiger Anschaffungspreis unter den gewählten Grenzen."));
    suggestions.push_back(suggestion(rows, fullFeedIn ? "pv" : "selfUse", [](double a, double b) { return a > b; },
                                     "Höchste Eigenversorgung / Erzeugung",
                                     "Höchste nutzbare Eigenversorgung, bei Volleinspeisung höchste AC-Erzeugung."));
    return suggestions;
}

Json searchSystemCombinations(const Json& input, const CancelCheck& checkCancelled) {
    const Json& settings = jsonAt(input, "settings");
    const Json& entries = jsonAt(input, "entries");
    const Json& catalog = jsonAt(input, "catalog");
    checkStart(settings, entries);

    // One constant copy of the data serves both the engine and the document service, and both are
    // used by all combinations.
    const auto data = std::make_shared<const Json>(jsonAt(input, "data"));
    // The catalog reaches the strict check of each copy's design, storage
    // check included.
    const CalculationEngine engine(data, catalog);
    const ProjectDocumentService documents(data, Json::object());
    const Json& inverters = jsonAt(settings, "inverters");
    const Json& storage = jsonAt(settings, "storage");
    // A budget or AC limit of 0 means no limit. The two percentages have no such exception: a
    // maxClippingPercent of 0 admits only combinations without clipping.
    const double budget = readNumber(jsonAt(settings, "budget"));
    const double maxAcKw = readNumber(jsonAt(settings, "maxAcKw"));
    const double maxClipping = readNumber(jsonAt(settings, "maxClippingPercent"));
    const double minAutarky = readNumber(jsonAt(settings, "minAutarkyPercent"));

    // The search order first: an entry refused as a whole takes one place,
    // an admitted one a place per combination.
    struct Combination {
        // Points into the entries of the input, which therefore have to stay in place until the
        // loop is through.
        const Json* entry;
        std::string name;
        // Index 0 keeps the existing device; a higher index i means element i - 1 of the list in
        // the settings. The storage index works the same way.
        std::size_t inverter;
        std::size_t storage;
        std::string sourceStamp;
    };
    struct Step {
        std::string name;
        std::string refusal;  // of the whole entry
        // Index into combinations and outcomes alike; it has no meaning when refused is true.
        std::size_t combination = 0;
        bool refused = false;
    };
    std::vector<Combination> combinations;
    std::vector<Step> steps;
    // An error other than a refusal ends the search once the combinations
    // before it are through.
    std::exception_ptr entryError;
    for (const Json& entry : entries) {
        const Json& project = jsonAt(entry, "project");
        const std::string entryName = textOf(jsonAt(entry, "name"));
        try {
            checkEntry(project);
        } catch (const FormatError& error) {
            steps.push_back(Step{entryName, error.sentence(), 0, true});
            continue;
        } catch (...) {
            // The error is kept rather than thrown, so an error from an earlier combination still
            // comes first. Entries behind this one are not looked at.
            entryError = std::current_exception();
            break;
        }
        std::string sourceStamp;
        try {
            // The three keys are left out, so a change in them alone does not alter the stamp. It
            // is computed once per entry and shared by its combinations. An error here is no
            // refusal, not even a FormatError.
            sourceStamp = fingerprint(objectWithout(project, {"analysisWorkspace", "revisionInfo", "schemaVersion"}));
        } catch (...) {
            entryError = std::current_exception();
            break;
        }
        // The storage index runs fastest. With one inverter and two sizes an entry takes six
        // places, and inverter 1 with size 2 is the last: 1 * 3 + 2 = 5, counted from 0.
        for (std::size_t i = 0; i <= listSize(inverters); ++i) {
            for (std::size_t s = 0; s <= listSize(storage); ++s) {
                const std::string name = entryName + " · " +
                                         (i == 0 ? std::string("vorhandener WR") : textOf(jsonAt(inverters[i - 1], "id"))) +
                                         " · " +
                                         (s == 0 ? std::string("vorhandener Speicher")
                                                 : capacityText(jsonAt(storage[s - 1], "capacity")));
                steps.push_back(Step{name, "", combinations.size(), false});
                combinations.push_back(Combination{&entry, name, i, s, sourceStamp});
            }
        }
    }

    // Each combination on its own copy, side by side: its row or the
    // sentence that refused it.
    struct Outcome {
        std::optional<Json> row;
        std::string refusal;
    };
    // Sized in full before the loop starts and not resized afterwards. Each run writes only to its
    // own slot k, so the runs need no lock between them.
    std::vector<Outcome> outcomes(combinations.size());
    StudyLoop loop(checkCancelled);
    loop.run(combinations.size(), [&](std::size_t k) {
        const Combination& combination = combinations[k];
        const Json& entry = *combination.entry;
        const Json& project = jsonAt(entry, "project");
        const std::size_t i = combination.inverter;
        const std::size_t s = combination.storage;
        try {
            // The stored project stays untouched, since the inverter step needs it as the source
            // next to the changed copy and other combinations start from it too.
            Json copy = deepCopyJson(project);
            if (i > 0) applyInverterAlternative(copy, project, inverters[i - 1], catalog);
            if (s > 0) applyStorageSize(copy, storage[s - 1]);
            // Catches derived costs that are incomplete or no longer match their confirmation,
            // before any energy figure is calculated from them.
            requireCondition(listMissingPrices(copy).empty() &&
                                 textIs(jsonAt(jsonAt(copy, "economics"), "priceReview"), computeCostFingerprint(copy)),
                             "Abgeleitete Kosten sind nicht vollständig bestätigt.");
            documents.validateProjectDocument(copy, true, catalog);
            // Needs only the design, so it stands before the calculation and spares it for a
            // combination that is too large.
            requireCondition(maxAcKw == 0.0 || readNumber(jsonAt(jsonAt(copy, "system"), "inverterKw")) <= maxAcKw,
                             "AC-Leistungsgrenze überschritten.");
            EnergyBalanceOptions options;
            // The row reads its economics from the scenario mittel alone, and neither the
            // reference without battery nor the phase comparison enters it, so these parts of the
            // calculation are switched off.
            options.scenarios = mainScenarioOnly(jsonAt(copy, "scenarios"));
            options.withNoBatteryReference = false;
            options.withPhaseComparison = false;
            const Json result = calculateEnergyBalance(engine, copy, options);
            const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
            const double pv = readNumber(jsonAt(totals, "pv"));
            const double clipped = readNumber(jsonAt(totals, "acClipping"));
            // Share of the clipped energy in what would have been there without clipping: 9500 kWh
            // delivered and 500 kWh clipped give 500 / 10000 = 5 %. Without any energy the share
            // is 0 instead of a division by zero.
            const double clippingPercent = pv + clipped > 0.0 ? clipped / (pv + clipped) * 100.0 : 0.0;
            const Json& econ = jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ");
            requireCondition(budget == 0.0 || readNumber(jsonAt(econ, "investTotal")) <= budget,
                             "Investitionsgrenze überschritten.");
            // autarky is a fraction and the limit a percentage, hence the factor: 0.65 becomes 65
            // and meets a limit of 60. Values equal to a limit pass.
            requireCondition(clippingPercent <= maxClipping && readNumber(jsonAt(totals, "autarky")) * 100.0 >= minAutarky,
                             "Energieziel nicht erreicht.");
            outcomes[k].row = orderedRow(rowOf(combination.name, entry, std::move(copy), result, clippingPercent, s > 0,
                                               combination.sourceStamp));
        } catch (const FormatError& error) {
            // A refusal rejects this combination; any other error ends
            // the whole search.
            outcomes[k].refusal = error.sentence();
        }
    });
    // Stands after the loop, so it is reached only when the combinations listed before the failing
    // entry ended without an error of their own.
    if (entryError) std::rethrow_exception(entryError);

    Json rows = Json::array();
    Json rejected = Json::array();
    for (Step& step : steps) {
        if (step.refused) {
            rejected.push_back(Json{{"name", step.name}, {"reason", step.refusal}});
            continue;
        }
        // Ids are given out here and not in the loop, because only now is it known which
        // combinations were admitted. If the second of three is refused, the others get "0" and
        // "1", which is also their position in rows.
        Outcome& outcome = outcomes[step.combination];
        if (outcome.row) {
            (*outcome.row)["id"] = std::to_string(rows.size());
            rows.push_back(std::move(*outcome.row));
        } else {
            rejected.push_back(Json{{"name", step.name}, {"reason", outcome.refusal}});
        }
    }

    // Without a row there is nothing to suggest, so the search fails and quotes the first three
    // rejections at most to keep the message short.
    if (rows.empty()) {
        std::string listed;
        for (std::size_t k = 0; k < rejected.size() && k < 3; ++k) {
            if (k > 0) listed += " · ";
            listed += textOf(rejected[k]["name"]) + ": " + textOf(rejected[k]["reason"]);
        }
        throw FormatError("Keine zulässige Kombination. " + listed);
    }

    // Has to run before rows is moved into the result below.
    Json suggestions = suggestSystemCombinations(rows);

    Json result = Json::object();
    result["rows"] = std::move(rows);
    result["rejected"] = std::move(rejected);
    result["suggestions"] = std::move(suggestions);
    // Empty by construction: the start check has already refused projects whose assumptions
    // differ.
    result["assumptionDifferences"] = Json::array();
    result["scope"] = kScope;
    return result;
}

}  // namespace vantero
