/*
 * Fits the catalog's inverters to one PV module and the adopted roof layout, and returns the
 * working designs in ranked order together with the reason for each refusal.
 * designStringsAndInverters checks the inputs once and gathers them in SearchInputs, which
 * tryInverter reads for one article after another. tryInverter turns the trackers into length and
 * parallel ranges, runs the allocation search with a growing number of devices and builds its
 * record from the first usable allocation. A FormatError thrown anywhere on that path refuses only
 * the current device. All attempts share one search workspace, so they must run one after another.
 */
#include "design/string_design.hpp"
#include "design/module_temperatures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/product_release.hpp"
#include "design/backup_assessment.hpp"
#include "design/backup_power_requirements.hpp"
#include "design/battery_compatibility.hpp"
#include "design/design_options.hpp"
#include "design/electrical_inputs.hpp"
#include "design/module_groups.hpp"
#include "design/product_checks.hpp"
#include "design/string_allocation.hpp"
#include "design/tracker_fault_text.hpp"
#include "document/planning_workflow.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

namespace {

// Also replaces the text of unexpected exceptions in the article loop, whose own message does not
// reach the rejected list.
constexpr const char* kNotComputable = "Gerätedaten ergeben keine berechenbaren Stringgrenzen.";
constexpr const char* kNoAllocation =
    "Keine vollständige Belegung innerhalb der Geräte-, Tracker- und Leistungsgrenzen gefunden.";
// Upper limit for the AC power of all devices of a proposal together: a 100 kW inverter is tried
// with at most ten units.
constexpr double kMaxAcKw = 1000.0;

double value(const Json& block, const char* key) { return readNumber(jsonAt(block, key)); }


// A whole-number quotient; a quotient that is not finite refuses the device.
double whole(double quotient) {
    // Nothing is rounded here; callers apply ceil or floor themselves. A division by zero yields
    // infinity or NaN and is refused, and the 1e15 bound keeps the later casts to int64 defined.
    requireCondition(std::isfinite(quotient) && std::abs(quotient) < 1e15, kNotComputable);
    return quotient;
}

// Lengths and counts beyond any layout (at most 5000 modules) change
// nothing in the search; the clamp keeps them inside int.
int searchValue(double v) { return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6)); }

// What stays the same for every inverter of one search.
struct SearchInputs {
    // The reference members own nothing: whatever they are bound to has to outlive the search. The
    // struct is filled by position, so a new or moved member also changes the initializer in
    // designStringsAndInverters.
    const Json& project;
    const Json& moduleElectrical;
    const Json& options;
    const Json& catalog;
    const Json* optimizer = nullptr;  // fixed-bus optimizer design
    Json optimizerFields;             // its fifteen design fields
    bool singleDeviceOnly = false;    // backup wish or active storage
    bool batteryActive = false;
    ModuleTemperatures t;
    const Json& groups;
    std::vector<int> groupCounts;
    double kwp = 0.0;
    double wp = 0.0;
    int maxInverters = 1;
    // The search writes to this buffer, which is why tryInverter takes the otherwise read-only
    // inputs by non-const reference.
    AllocationWorkspace workspace;
};

// The same ranges twice, in the same tracker order: json goes into the result record unclamped,
// typed is clamped to int for the search.
struct Ranges {
    Json json = Json::array();
    std::vector<TrackerRange> typed;
};

// Works out for each tracker how long a string may be and how many may run in parallel. A single
// unusable tracker is tolerated and stays in the list, so that positions still match the device;
// only a device without any usable tracker is refused.
Ranges trackerRanges(const SearchInputs& in, const Json& inverter) {
    const ModuleTemperatures& t = in.t;
    const Json& m = in.moduleElectrical;
    const Json& trackers = jsonAt(inverter, "trackers");
    requireCondition(trackers.is_array(), kNotComputable);
    Ranges ranges;
    bool usable = false;
    std::vector<std::string> faults;
    for (const Json& tracker : trackers) {
        double min = 0;
        double max = 0;
        double parallel = 0;
        std::string fault;
        // Without a fixed-bus optimizer the string voltage grows with the number of modules, so
        // the voltage limits decide the length.
        if (in.optimizer == nullptr) {
            TrackerBounds b;
            // Lower bounds are rounded up, because a shorter string would miss the voltage: 200 V
            // minimum at 30 V per hot module gives 6.67, hence 7 modules. The start voltage is
            // tested the same way against the open-circuit value.
            b.minByMpp = std::ceil(whole(value(tracker, "minV") / t.vmpHot));
            b.minByStart = std::ceil(whole(value(inverter, "startVoltage") / t.vocHot));
            min = std::max({1.0, b.minByMpp, b.minByStart});
            b.dcLimitIsModule = value(m, "maxSystemVoltage") < value(inverter, "maxDcVoltage");
            // The lower of the device's and the module's voltage limit counts. Upper bounds are
            // rounded down: 1000 V at 45 V per cold module gives 22.2, hence 22 modules.
            b.dcLimitV = std::min(value(inverter, "maxDcVoltage"), value(m, "maxSystemVoltage"));
            b.maxByDc = std::floor(whole(b.dcLimitV / t.vocCold));
            b.maxByMpp = std::floor(whole(value(tracker, "maxV") / t.vmpCold));
            max = std::min(b.maxByDc, b.maxByMpp);
            // If one string alone exceeds the current of an input, parallel stays 0 and the
            // tracker drops out. Otherwise the inputs and both tracker currents cap the count. The
            // reverse-current cap adds one because only the other strings feed back into a given
            // string: 30 A at 14 A per string allows two of them, so three in parallel.
            if (!(t.iscHot > value(tracker, "inputI") || t.iscHot > value(tracker, "inputIsc"))) {
                parallel = std::min({value(tracker, "inputs"), std::floor(whole(value(tracker, "maxI") / t.iscHot)),
                                     std::floor(whole(value(tracker, "maxIsc") / t.iscHot))});
            }
            // An undocumented reverse current (0) allows one string per tracker.
            parallel = std::min(parallel, std::floor(whole(value(m, "maxReverseCurrent") / t.iscHot)) + 1);
            // Copied only after the last cap, so that the fault text is built from the same final
            // numbers as the range.
            b.min = min;
            b.max = max;
            b.parallel = parallel;
            fault = moduleTrackerFault(tracker, inverter, t, in.options, b);
        } else {
            // With a fixed bus the string voltage does not depend on the length. The tracker only
            // has to accept that voltage and the optimizer's currents; the length follows from the
            // optimizer's own limits.
            const Json& d = *in.optimizer;
            const double fixedVoltage = value(d, "fixedVoltage");
            if (!(fixedVoltage < value(tracker, "minV") || fixedVoltage > value(tracker, "maxV") ||
                  value(d, "outputMaxI") > value(tracker, "inputI") ||
                  value(d, "stringIsc") > value(tracker, "inputIsc"))) {
                parallel = std::min({value(tracker, "inputs"),
                                     std::floor(whole(value(tracker, "maxI") / value(d, "outputMaxI"))),
                                     std::floor(whole(value(tracker, "maxIsc") / value(d, "stringIsc")))});
            }
            // Enough modules are needed to build up the bus voltage: 750 V at no more than 60 V
            // per optimizer gives 12.5, hence at least 13.
            min = std::max(value(d, "minString"), std::ceil(whole(fixedVoltage / value(d, "outputMaxV"))));
            // The string's power limit caps the length as well: 11250 W with 430 W modules gives
            // 26.2, hence at most 26.
            max = std::min(value(d, "maxString"), std::floor(whole(value(d, "maxStringW") / in.wp)));
            fault = optimizerTrackerFault(tracker, d, min, max, parallel);
        }
        // Called for the check alone. Values such as inputs or minString come straight from the
        // data and have not passed whole() yet, but must be finite before the integer casts below.
        whole(min);
        whole(max);
        whole(parallel);
        // A range with max below min is no error in itself; it is passed on, and the search leaves
        // that tracker empty.
        usable = usable || (max >= min && parallel > 0);
        faults.push_back(std::move(fault));
        Json range = Json::object();
        range["min"] = static_cast<std::int64_t>(min);
        range["max"] = static_cast<std::int64_t>(max);
        range["parallel"] = static_cast<std::int64_t>(parallel);
        range["maxPvKw"] = jsonAt(tracker, "maxPvKw");
        ranges.json.push_back(std::move(range));
        ranges.typed.push_back({searchValue(min), searchValue(max), searchValue(parallel), value(tracker, "maxPvKw")});
    }
    if (!usable) {
        throw FormatError(std::string("Keine Stringlänge erfüllt Spannung und Stromgrenzen (inkl. Temperatur und "
                                      "Reserven).") +
                          trackerFaultLines(faults));
    }
    return ranges;
}

// Expands each allocation into one record per physical string and deals out the modules of each
// group in order. This relies on the allocations using no more modules of a group than its index
// list holds.
Json stringRecords(const SearchInputs& in, const std::vector<Allocation>& allocations) {
    const ModuleTemperatures& t = in.t;
    std::vector<std::size_t> cursor(in.groupCounts.size(), 0);
    Json strings = Json::array();
    for (const Allocation& a : allocations) {
        const Json& group = in.groups[static_cast<std::size_t>(a.group)];
        const Json& indices = group["moduleIndices"];
        // A reference, so the position carries over to the next port and to later allocations of
        // the same group. With two strings of ten, the first takes entries 0 to 9 and the second
        // 10 to 19.
        std::size_t& next = cursor[static_cast<std::size_t>(a.group)];
        for (int port = 0; port < a.parallel; ++port) {
            Json s = Json::object();
            s["device"] = a.device;
            s["tracker"] = a.tracker;
            s["group"] = a.group;
            s["parallel"] = a.parallel;
            s["length"] = a.length;
            s["port"] = port;
            // Numbers in the id count from one, while the fields beside it count from zero: device
            // 0, tracker 1, port 0 becomes WR1-M2-S1.
            s["id"] = "WR" + std::to_string(a.device + 1) + "-M" + std::to_string(a.tracker + 1) + "-S" +
                      std::to_string(port + 1);
            Json positions = Json::array();
            for (int i = 0; i < a.length; ++i) positions.push_back(indices[next++]);
            s["moduleIndices"] = std::move(positions);
            s["roofIndex"] = group["roofIndex"];
            s["surface"] = group["name"];
            // Modules in series add up their voltages while the current stays that of one module:
            // ten modules of 45 V give 450 V.
            if (in.optimizer == nullptr) {
                s["vocCold"] = a.length * t.vocCold;
                s["vmpHot"] = a.length * t.vmpHot;
                s["vmpCold"] = a.length * t.vmpCold;
                s["isc"] = t.iscHot;
                s["imp"] = t.impHot;
            } else {
                // Behind optimizers the string shows the fixed bus figures whatever its length;
                // the bare module's values are kept in separate fields.
                const Json& d = *in.optimizer;
                s["vocCold"] = jsonAt(d, "systemMaxVoltage");
                s["vmpHot"] = jsonAt(d, "fixedVoltage");
                s["vmpCold"] = jsonAt(d, "fixedVoltage");
                s["isc"] = jsonAt(d, "stringIsc");
                s["imp"] = jsonAt(d, "outputMaxI");
                s["moduleVocCold"] = t.vocCold;
                s["moduleIsc"] = t.iscHot;
                s["optimizerSystem"] = in.optimizerFields;
            }
            strings.push_back(std::move(s));
        }
    }
    return strings;
}

// The fields beside record exist only for sorting and grouping; they are not part of the returned
// JSON.
struct Proposal {
    Json record;
    bool conditional = false;
    double distance = 0.0;  // |dcAcRatio - 1.2|
    double price = 0.0;     // infinity for a pending price
    double limitKw = 0.0;
};

// One inverter article: its proposal, or a FormatError with the reason.
Proposal tryInverter(SearchInputs& in, const Json& article) {
    // Electrical limits are read from this released data, while id, registry and price come from
    // the article itself.
    const Json inverter = requireReleasedElectricalData(article);
    if (in.optimizer != nullptr) {
        requireCondition(jsonEquals(jsonAt(*in.optimizer, "inverterId"), jsonAt(article, "id")),
                         "Optimiererfreigabe gilt für einen anderen Wechselrichter.");
        requireOptimizerStringFit(*in.optimizer, in.moduleElectrical, inverter, in.t.vocCold, in.t.iscHot);
    }
    // Stays null without active storage, and the backup assessment then runs without a battery
    // rule.
    Json rule;
    if (in.batteryActive) {
        requireCondition(!in.catalog.is_null(), "Katalog für die Speicherprüfung fehlt.");
        const Json& selection = jsonAt(in.project, "batterySelection");
        // One unit is enough here, since active storage restricts the unit loop below to a single
        // device.
        const Json compatibility = evaluateInverterBatteryCompatibility(
            in.catalog, valueText(jsonAt(article, "id")), valueText(jsonAt(selection, "batteryId")), 1, selection);
        requireCondition(textIs(jsonAt(compatibility, "status"), "compatible"),
                         valueText(jsonAt(compatibility, "reason")));
        rule = jsonAt(compatibility, "rule");
    }
    Json assessment = assessBackupPower(in.project, article, rule);
    requireCondition(jsonEquals(jsonAt(inverter, "phases"), jsonAt(in.options, "phases")), "Phasenanzahl passt nicht.");
    requireCondition(jsonAt(in.options, "hybrid") != Json(true) || jsonAt(inverter, "hybrid") == Json(true),
                     "Kein Hybridwechselrichter.");
    // A certificate that fails its check refuses the device, whereas an absent or unverified one
    // only adds a warning further down.
    const Json& registry = jsonAt(article, "registry");
    if (isPresent(article, "registry")) {
        if (const auto reason = checkZerezCertificate(registry)) throw FormatError(*reason);
    }
    Ranges ranges = trackerRanges(in, inverter);

    const double acKw = value(inverter, "acKw");
    const double maxPvKw = value(inverter, "maxPvKw");
    AllocationProblem problem{in.groupCounts, ranges.typed, 1, maxPvKw, in.wp};
    AllocationOutcome taken;
    bool ranOut = false;
    // Counts upwards and stops at the first success, so the proposal uses the fewest devices that
    // work.
    for (int n = 1; n <= in.maxInverters; ++n) {
        if (n >= 2 && in.singleDeviceOnly) break;
        // Skips counts whose power limits rule out a fit before paying for a search: 25 kWp on
        // devices of 10 kW PV each starts at three units.
        if (in.kwp > n * maxPvKw || n * acKw > kMaxAcKw) continue;
        problem.units = n;
        AllocationOutcome outcome = searchStringAllocation(problem, in.workspace);
        // Remembered across all counts, so that the final message does not claim that no
        // allocation exists when one of the searches was cut short.
        ranOut = ranOut || outcome.ranOutOfSteps;
        // An allocation that leaves a device without modules is not accepted. all_of is also true
        // for an empty list, so found has to be tested with it.
        const bool everyDeviceUsed =
            std::all_of(outcome.deviceKwp.begin(), outcome.deviceKwp.end(), [](double kw) { return kw > 0; });
        if (outcome.found && everyDeviceUsed) {
            taken = std::move(outcome);
            break;
        }
    }
    if (!taken.found) throw FormatError(ranOut ? "Suchgrenze erreicht; Aufteilung manuell prüfen." : kNoAllocation);

    const int units = static_cast<int>(taken.deviceKwp.size());
    // 12 kWp on 10 kW AC gives 1.2. An AC power of zero makes the quotient infinite and is refused
    // by the next check.
    const double ratio = in.kwp / (units * acKw);
    requireCondition(std::isfinite(ratio), kNotComputable);
    const bool pricePending = jsonAt(article, "pricePending") == Json(true);
    const double price = units * value(article, "price");
    // Any entry under limits makes the proposal conditional, which moves it to a separate list
    // with its own order.
    const bool loadLimiting = !jsonAt(assessment, "limits").empty();

    Json warnings = Json::array();
    for (const Json& line : jsonAt(assessment, "limits")) warnings.push_back(line);
    for (const Json& line : jsonAt(assessment, "warnings")) warnings.push_back(line);
    if (!isPresent(article, "registry")) {
        warnings.push_back("ZEREZ-Nachweis ist nicht hinterlegt.");
    } else if (registry.is_object() && jsonAt(registry, "verified") != Json(true)) {
        warnings.push_back("ZEREZ-Zertifikatsprüfung ist noch ausstehend.");
    }
    if (jsonAt(in.options, "hybrid") == Json(true)) {
        warnings.push_back("Kompatibilität des konkreten Batteriesystems separat prüfen.");
    }
    if (ratio > 1.5) warnings.push_back("Hohe DC/AC-Überbelegung; Abregelungsverluste prüfen.");

    Proposal proposal;
    proposal.conditional = loadLimiting;
    proposal.distance = std::abs(ratio - 1.2);
    // Infinity sorts a device with a pending price behind priced ones at the same distance; the
    // record itself shows null.
    proposal.price = pricePending ? std::numeric_limits<double>::infinity() : price;
    proposal.limitKw = readNumber(jsonAt(assessment, "limitKw"));

    Json devicePvKw = Json::array();
    for (double kw : taken.deviceKwp) devicePvKw.push_back(kw);
    // The assessment and the ranges are moved into the record below, so everything derived from
    // them has to be read before this point.
    Json& r = proposal.record;
    r = Json::object();
    r["inverter"] = article;
    r["units"] = units;
    r["acKw"] = units * acKw;
    r["dcAcRatio"] = ratio;
    r["strings"] = stringRecords(in, taken.allocations);
    r["ranges"] = std::move(ranges.json);
    r["devicePvKw"] = std::move(devicePvKw);
    r["price"] = pricePending ? Json(nullptr) : Json(price);
    r["backupAssessment"] = std::move(assessment);
    r["loadLimitingRequired"] = loadLimiting;
    r["warnings"] = std::move(warnings);
    return proposal;
}

// Moves the records out and leaves the proposals hollow, so sorting must be finished first.
Json recordsOf(std::vector<Proposal>& proposals) {
    Json list = Json::array();
    for (Proposal& p : proposals) list.push_back(std::move(p.record));
    return list;
}

}  // namespace

Json designStringsAndInverters(const Json& project, const Json& module, const Json& products, const Json& options,
                               const Json& catalog) {
    validateDesignOptions(options);
    const Json* optimizer = nullptr;
    // Only the fixedBus mode switches to the optimizer rules; with any other mode the strings are
    // designed from the bare module's values.
    if (isYieldOptimizerEnabled(project)) {
        const Json* settings = readYieldOptimizerSettings(project);
        if (settings != nullptr && textIs(jsonAt(*settings, "mode"), "fixedBus")) optimizer = settings;
    }
    const Json requirements = readBackupPowerRequirements(project);
    validateInverterRequirements(requirements, true);
    const Json moduleElectrical = requireReleasedElectricalData(module);
    requireCondition(textIs(jsonAt(module, "category"), "module"), "PV-Modul auswählen.");
    const Json groups = collectStringSurfaces(project, moduleElectrical);

    const bool batteryActive = jsonAt(project, "batterySelection").is_object() &&
                               jsonAt(jsonAt(project, "battery"), "enabled") == Json(true);
    // The zeros and the empty list are placeholders filled in below, before the first inverter is
    // tried. moduleElectrical and groups are locals held by reference and must stay declared ahead
    // of this object.
    SearchInputs in{project, moduleElectrical, options, catalog, optimizer, Json(), false, batteryActive,
                    moduleTemperatures(moduleElectrical, options), groups, {}, 0.0, 0.0, 1, {}};
    if (optimizer != nullptr) in.optimizerFields = selectOptimizerDesignFields(*optimizer);
    in.singleDeviceOnly = !textIs(jsonAt(requirements, "mode"), "none") || batteryActive;
    // Both voltages are divisors in trackerRanges; zero or a negative value would give no
    // meaningful minimum length.
    requireCondition(in.t.vmpHot > 0 && in.t.vocHot > 0, "Temperaturmodell ergibt keine gültigen Modulspannungen.");

    long total = 0;
    for (const Json& group : groups) {
        const int count = static_cast<int>(readNumber(jsonAt(group, "count")));
        in.groupCounts.push_back(count);
        total += count;
    }
    // Compares the modules found on the surfaces with the project's stored count, so that a layout
    // that no longer matches is not designed.
    requireCondition(static_cast<double>(total) == readNumber(jsonAt(jsonAt(project, "system"), "moduleCount")) &&
                         total >= 1 && total <= 5000,
                     "Gesamtmodulzahl passt nicht zur " + layoutStepName(project) + ". Belegung erneut übernehmen.");
    in.wp = value(moduleElectrical, "wp");
    // 30 modules of 430 Wp give 12.9 kWp.
    in.kwp = static_cast<double>(total) * in.wp / 1000.0;
    in.maxInverters = static_cast<int>(value(options, "maxInverters"));

    std::vector<Proposal> matches;
    std::vector<Proposal> conditional;
    Json rejected = Json::array();
    // An empty manufacturer admits every brand. Articles of another brand or category are passed
    // over silently and do not appear among the rejected.
    const std::string brand = normalizeTextKey(jsonAt(requirements, "manufacturer"));
    if (products.is_array()) {
        for (const Json& article : products) {
            if (!textIs(jsonAt(article, "category"), "inverter")) continue;
            if (!brand.empty() && normalizeTextKey(jsonAt(article, "manufacturer")) != brand) continue;
            std::string reason;
            // Handlers are tried from top to bottom: std::logic_error derives from std::exception
            // and has to stay ahead of it, or programming faults would end up as rejections.
            try {
                Proposal proposal = tryInverter(in, article);
                (proposal.conditional ? conditional : matches).push_back(std::move(proposal));
                continue;
            } catch (const FormatError& error) {
                reason = error.what();
            } catch (const std::logic_error&) {
                // A programming fault is no device problem and must not
                // pass as a rejection.
                throw;
            } catch (const std::exception&) {
                // Broken device data of another kind (a wrong type) refuses
                // this device only.
                reason = kNotComputable;
            }
            rejected.push_back(Json::object({{"name", jsonAt(article, "name")}, {"reason", std::move(reason)}}));
        }
    }
    // The DC/AC ratio nearest to 1.2 comes first, and price decides only between equal distances:
    // 1.15 beats a cheaper 1.4. The stable sort keeps catalog order for full ties.
    std::stable_sort(matches.begin(), matches.end(), [](const Proposal& a, const Proposal& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.price < b.price;
    });
    // Conditional proposals rank by the highest power limit alone; ratio and price play no part.
    std::stable_sort(conditional.begin(), conditional.end(),
                     [](const Proposal& a, const Proposal& b) { return a.limitKw > b.limitKw; });

    Json result = Json::object();
    result["version"] = 1;
    result["fingerprint"] = serializeElectricalInputs(project);
    result["module"] = module;
    result["options"] = options;
    result["groups"] = groups;
    result["kwp"] = in.kwp;
    result["matches"] = recordsOf(matches);
    result["conditionalMatches"] = recordsOf(conditional);
    result["rejected"] = std::move(rejected);
    return result;
}

}  // namespace vantero
