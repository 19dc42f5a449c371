// The park loss chain: the cable table, the loss of one three-phase run and
// the interval loop over blocks, stations and the collector. Every id of the
// park is resolved to an index and every cable to one loss coefficient
// before the loop, so the loop runs on flat arrays only.
#include "engine/electrical/park_chain.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "design/cable_run.hpp"
#include "document/json_object_builder.hpp"

namespace vantero {

namespace {

constexpr const char* kLineLossTooHigh =
    "Elektrische Infrastruktur: Leitungsverlust ≥ 20 %. Spannung, Querschnitt und Trasse prüfen.";
constexpr const char* kNotANumber =
    "Elektrische Infrastruktur: Parkverluste ergeben keinen gültigen Zahlenwert. Gruppen, Stationen und "
    "Leitungen prüfen.";
// Below this power a run carries nothing worth judging.
constexpr double kIdleKw = 1e-9;

std::string quoted(const std::string& text) { return "„" + text + "“"; }

// Anything that is not a text becomes empty, which the callers treat as a missing id or name.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// One run of the chain: loss = coefficient × P², from
// 3 · (P·1000 / (√3·U·cos φ))² · R / 1000 = 1000 · R · P² / (U·cos φ)².
struct LineRun {
    double lossPerKw2 = 0.0;
};

LineRun lineRunOf(const Json& cable) {
    const double voltage = readNumber(jsonAt(cable, "voltage"));
    const double cosPhi = readNumber(jsonAt(cable, "cosPhi"));
    const double resistance = readNumber(jsonAt(cable, "resistance"));
    const double apparent = voltage * cosPhi;
    // A run without voltage or cos φ would carry an unbounded current.
    requireCondition(apparent > 0.0 && std::isfinite(apparent),
                     "Leitung " + quoted(textOf(jsonAt(cable, "id"))) +
                         ": Betriebsspannung und cos φ müssen über 0 liegen.");
    requireCondition(std::isfinite(resistance), kNotANumber);
    // A run of 0.05 Ω at 400 V and cos φ 1 gets 50 / 160000 = 0.0003125, so 100 kW lose 3.125 kW.
    return LineRun{1000.0 * resistance / (apparent * apparent)};
}

double lineLossKw(const LineRun& run, double powerKw) {
    // Power may flow backwards, as when a park draws its own losses. The loss is positive either
    // way, and the callers subtract it, so −5 kW with 0.1 kW lost become −5.1 kW.
    const double p = std::abs(powerKw);
    const double loss = run.lossPerKw2 * p * p;
    // The lost share grows with the power: a coefficient of 0.0003125 reaches 20 % at 640 kW. The
    // negated test also refuses a not-a-number loss, but a not-a-number power skips it, so callers
    // check their results for finite values.
    if (p >= kIdleKw && !(loss < 0.2 * p)) throw FormatError(kLineLossTooHigh);
    return loss;
}

// Tells apart an element that names no cable and one that names a cable absent from the table;
// owner opens the message of the first case.
LineRun resolveLine(const Json& table, const Json& id, const std::string& owner) {
    const std::string name = textOf(id);
    if (name.empty()) throw FormatError(owner + ": Leitung fehlt im Elektroplan.");
    const Json& cable = jsonAt(table, name);
    requireCondition(cable.is_object(), "Leitung " + quoted(name) + " fehlt im Elektroplan.");
    return lineRunOf(cable);
}

struct Allocation {
    // Borrowed from the caller's surface series, which must stay alive and unchanged while the
    // loop runs.
    const double* series = nullptr;
    double scale = 0.0;  // factor × strings × modulesPerString / modules of the surface
};

// The loop reads a block in one of two ways: from the four result series when dc is set, otherwise
// from allocations, dcLoss and acLimitKw. Cable and station apply to both.
struct BlockRun {
    std::vector<Allocation> allocations;
    double dcLoss = 0.0;     // fraction
    double acLimitKw = 0.0;  // units × unitAcKw
    LineRun cable;
    int station = -1;  // -1: feeds the collector
    // Cell-level block results, null without them.
    const double* dc = nullptr;
    const double* pv = nullptr;
    const double* conversionLoss = nullptr;
    const double* inverterAux = nullptr;
};

struct StationRun {
    // Proven positive and finite by resolveStations, because the loop divides by it.
    double limitKw = 0.0;  // ratedKva × powerFactor
    double noLoadKw = 0.0;
    double loadLossKw = 0.0;
    LineRun cable;
};

const Json& listOf(const Json& value) {
    // Static, since a reference to it is returned. Anything that is not an array counts as an
    // empty list.
    static const Json kEmpty = Json::array();
    return value.is_array() ? value : kEmpty;
}

// Fills ids in step with the returned stations, so a position in one is valid in the other;
// resolveBlocks turns station names into such positions.
std::vector<StationRun> resolveStations(const Json& park, const Json& table, std::vector<std::string>& ids) {
    std::vector<StationRun> stations;
    for (const Json& station : listOf(jsonAt(park, "stations"))) {
        const std::string id = textOf(jsonAt(station, "id"));
        const std::string owner = "Station " + quoted(id);
        StationRun run;
        run.limitKw = readNumber(jsonAt(station, "ratedKva")) * readNumber(jsonAt(station, "powerFactor"));
        requireCondition(run.limitKw > 0.0 && std::isfinite(run.limitKw),
                         owner + ": Trafoleistung und Leistungsfaktor müssen über 0 liegen.");
        run.noLoadKw = readNumber(jsonAt(station, "noLoadKw"));
        run.loadLossKw = readNumber(jsonAt(station, "loadLossKw"));
        run.cable = resolveLine(table, jsonAt(station, "mvCableId"), owner);
        stations.push_back(run);
        ids.push_back(id);
    }
    return stations;
}

// Null when there are no results or none for this block; the block is then calculated from its
// surfaces. The pointer refers into the caller's vector.
const BlockAcResult* findBlockResult(const std::vector<BlockAcResult>* results, const std::string& id) {
    if (results == nullptr) return nullptr;
    for (const BlockAcResult& result : *results) {
        if (result.blockId == id) return &result;
    }
    return nullptr;
}

const double* seriesOf(const BlockAcResult& result, const char* name, const std::vector<double>* values,
                       std::size_t n) {
    // With no series handed in, the name is looked up in the result's ac map. The returned pointer
    // is not a copy, and a series longer than n is accepted because only its first n values are
    // read.
    if (values == nullptr) values = result.ac.find(name);
    if (values == nullptr || values->size() < n) {
        throw std::invalid_argument("park chain: block result " + result.blockId + " lacks " + name + " over " +
                                    std::to_string(n) + " intervals");
    }
    return values->data();
}

// Needs the station ids collected beforehand. Surfaces, cable and station are checked even for a
// block that brings its own results, so a broken assignment is reported in both cases.
std::vector<BlockRun> resolveBlocks(const Json& project, const std::vector<std::vector<double>>& surfaceSeries,
                                    const Json& table, const std::vector<BlockAcResult>* results,
                                    const std::vector<std::string>& stationIds, double factor, std::size_t n) {
    const Json& surfaces = listOf(jsonAt(jsonAt(project, "system"), "surfaces"));
    std::vector<BlockRun> blocks;
    for (const Json& block : listOf(jsonAt(jsonAt(project, "groundPark"), "blocks"))) {
        const std::string id = textOf(jsonAt(block, "id"));
        const std::string owner = "Gruppe " + quoted(id);
        BlockRun run;
        for (const Json& allocation : listOf(jsonAt(block, "allocations"))) {
            // The default of −1 makes a missing surface fail the test below instead of pointing at
            // the first one.
            const double index = readNumber(jsonAt(allocation, "surface"), -1.0);
            // The index must be whole and lie within both the surface list and the series, as each
            // is read with it. A not-a-number fails the first comparison.
            const bool known = index >= 0.0 && index == std::floor(index) &&
                               index < static_cast<double>(std::min(surfaces.size(), surfaceSeries.size()));
            requireCondition(known, owner + ": zugeordnete Teilfläche fehlt.");
            const auto s = static_cast<std::size_t>(index);
            const double modules = readNumber(jsonAt(surfaces[s], "modules"));
            // The module count is the divisor of the scale below.
            requireCondition(modules > 0.0 && std::isfinite(modules),
                             owner + ": zugeordnete Teilfläche " + std::to_string(s + 1) + " hat keine Module.");
            if (surfaceSeries[s].size() < n) {
                throw std::invalid_argument("park chain: surface series of unequal length");
            }
            // The block gets its share of the surface by modules: 10 strings of 20 modules on a
            // surface with 1000 give 0.2 times the factor.
            run.allocations.push_back({surfaceSeries[s].data(),
                                       factor * readNumber(jsonAt(allocation, "strings")) *
                                           readNumber(jsonAt(allocation, "modulesPerString")) / modules});
        }
        run.dcLoss = readNumber(jsonAt(block, "dcLoss"));
        run.acLimitKw = readNumber(jsonAt(block, "units")) * readNumber(jsonAt(block, "unitAcKw"));
        run.cable = resolveLine(table, jsonAt(block, "acCableId"), owner);

        const Json& stationId = jsonAt(block, "stationId");
        // Without this test textOf would turn a number into an empty name, and the block would
        // quietly feed the collector.
        requireCondition(stationId.is_string() || stationId.is_null(), owner + ": Stationskennung ist kein Text.");
        const std::string station = textOf(stationId);
        if (!station.empty()) {
            const auto found = std::find(stationIds.begin(), stationIds.end(), station);
            // Power sent to a station that is not there would leave the park unseen.
            requireCondition(found != stationIds.end(), owner + ": Station " + quoted(station) + " fehlt.");
            run.station = static_cast<int>(found - stationIds.begin());
        }
        // All four series are demanded at once, so a partial result is refused here and not met as
        // a null pointer in the loop.
        if (const BlockAcResult* result = findBlockResult(results, id)) {
            run.dc = seriesOf(*result, "dc", &result->dc, n);
            run.pv = seriesOf(*result, "pv", nullptr, n);
            run.conversionLoss = seriesOf(*result, "conversionLoss", nullptr, n);
            run.inverterAux = seriesOf(*result, "inverterAux", nullptr, n);
        }
        blocks.push_back(std::move(run));
    }
    return blocks;
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// Returns each cable under its id with its resistance added. The copied fields matter as well,
// because lineRunOf reads voltage and cos φ from the same entry.
Json buildCableResistances(const Json& project) {
    Json table = Json::object();
    JsonObjectBuilder byId(table);
    for (const Json& cable : listOf(jsonAt(jsonAt(project, "electricalDesign"), "cables"))) {
        const Json& id = jsonAt(cable, "id");
        // A cable without a text id could not be referred to by a block, station or collector, so
        // it is passed over.
        if (!id.is_string()) continue;
        Json probe = cable;
        // Set on a copy, since only the resistance is taken from the evaluation; the table entry
        // below keeps the cable's own fields.
        probe["current"] = 1.0;
        const Json evaluated = evaluateCableRun(probe);
        Json entry = cable;
        entry["resistance"] = readNumber(jsonAt(evaluated, "resistanceOhm"));
        byId[id.get_ref<const std::string&>()] = std::move(entry);
    }
    return table;
}

// The loss of a single run by the same rule as in the chain, including the refusal at 20 %. The
// finite check is needed because a not-a-number power passes that refusal.
double acLineLossKw(const Json& cable, double powerKw) {
    const double loss = lineLossKw(lineRunOf(cable), powerKw);
    requireCondition(std::isfinite(loss), kNotANumber);
    return loss;
}

// Carries power from the blocks through their cables to stations or straight to the collector, and
// from there to the grid. In each interval parkInput less the DC, clipping, cable, transformer and
// station losses equals pv less parkAuxImport, up to rounding; a new loss must enter both the flow
// and one of these sums.
std::optional<SeriesMap> simulateParkChain(const Json& project, const std::vector<std::vector<double>>& surfaceSeries,
                                           const Json& cableResistances, const std::vector<BlockAcResult>* results,
                                           double factor) {
    requireCondition(!surfaceSeries.empty(), "Elektrische Infrastruktur: Park ohne Teilflächen.");
    // The first surface sets the number of intervals; the other series a block uses may be longer
    // but not shorter.
    const std::size_t n = surfaceSeries.front().size();
    const Json& park = jsonAt(project, "groundPark");

    std::vector<std::string> stationIds;
    // Stations come before blocks, because a block stores its station as a position in this list.
    const std::vector<StationRun> stations = resolveStations(park, cableResistances, stationIds);
    const std::vector<BlockRun> blocks =
        resolveBlocks(project, surfaceSeries, cableResistances, results, stationIds, factor, n);
    const LineRun collector = resolveLine(cableResistances, jsonAt(park, "collectorCableId"), "Sammelleitung");

    std::vector<double> pv(n, 0.0), input(n, 0.0), dcLoss(n, 0.0), clipping(n, 0.0), cableLoss(n, 0.0),
        transformerLoss(n, 0.0), stationClipping(n, 0.0), auxImport(n, 0.0);
    std::vector<double> stationSum(stations.size(), 0.0);

    for (std::size_t t = 0; t < n; ++t) {
        // The sums belong to one interval; without the reset the previous interval's power would
        // flow again.
        std::fill(stationSum.begin(), stationSum.end(), 0.0);
        // Interval sums kept local, written once per interval.
        double inputT = 0.0, dcLossT = 0.0, clippingT = 0.0, cableT = 0.0, trafoT = 0.0, stationClipT = 0.0;
        double s = 0.0;  // kW at the collector
        for (const BlockRun& b : blocks) {
            double d = 0.0;
            double l = 0.0;
            double a = 0.0;
            if (b.dc != nullptr) {
                d = b.dc[t];
                // The auxiliary power counts as a loss here and is also taken off the output
                // below, so it cancels out of the clipping. With dc 100, conversion loss 3,
                // auxiliaries 1 and pv 90, l is 4, a is 89 and the clipping 7.
                l = b.conversionLoss[t] + b.inverterAux[t];
                a = b.pv[t] - b.inverterAux[t];
            } else {
                for (const Allocation& allocation : b.allocations) d += allocation.series[t] * allocation.scale;
                l = b.dcLoss * d;
                // With 110 kW, a DC loss of 0.02 and a limit of 100 kW, 107.8 kW are available,
                // 100 pass and 7.8 count as clipping.
                a = std::min(d - l, b.acLimitKw);
            }
            // The cable carries the power after the inverter limit, so clipped power causes no
            // loss in it.
            const double c = lineLossKw(b.cable, a);
            inputT += d;
            dcLossT += l;
            clippingT += (d - l) - a;
            cableT += c;
            if (b.station < 0) {
                s += a - c;
            } else {
                stationSum[static_cast<std::size_t>(b.station)] += a - c;
            }
        }
        // Runs after all blocks, since a station's limit and its squared load depend on the sum of
        // everything connected.
        for (std::size_t k = 0; k < stations.size(); ++k) {
            const StationRun& st = stations[k];
            const double in = stationSum[k];
            // Only the upper side is limited; a negative sum passes unchanged, so blocks drawing
            // power are still supplied through the station.
            const double passed = std::min(in, st.limitKw);
            const double load = passed / st.limitKw;
            // The no-load part applies even without power. At half load, 2 kW no-load and 16 kW
            // load loss give 2 + 16 · 0.25 = 6 kW.
            const double trafo = st.noLoadKw + st.loadLossKw * load * load;
            // The power may be negative here, for instance when an idle transformer draws its
            // no-load loss through its own cable.
            const double mv = lineLossKw(st.cable, passed - trafo);
            stationClipT += in - passed;
            trafoT += trafo;
            cableT += mv;
            s += (passed - trafo) - mv;
        }
        // The collector comes last because its loss depends on the total, with importing stations
        // already set off against exporting blocks.
        const double g = lineLossKw(collector, s);
        cableT += g;
        s -= g;
        // A not-a-number would pass both comparisons below as 0 kWh.
        requireCondition(std::isfinite(s), kNotANumber);
        // The net power is split by sign, so at most one of the two series is above zero: −3 kW
        // become pv 0 and an import of 3.
        pv[t] = s > 0.0 ? s : 0.0;
        auxImport[t] = s < 0.0 ? -s : 0.0;
        input[t] = inputT;
        dcLoss[t] = dcLossT;
        clipping[t] = clippingT;
        cableLoss[t] = cableT;
        transformerLoss[t] = trafoT;
        stationClipping[t] = stationClipT;
    }
    // pv and auxImport are missing from this list because both come from s, which was checked in
    // each interval.
    for (const std::vector<double>* values : {&input, &dcLoss, &clipping, &cableLoss, &transformerLoss, &stationClipping}) {
        requireCondition(allFinite(*values), kNotANumber);
    }

    // These names are a contract with the readers of the map; except for pv they return as keys in
    // parkLossLabels, so a renamed series needs its label renamed too.
    SeriesMap chain;
    chain.reserve(8);
    chain.set("pv", std::move(pv));
    chain.set("parkInput", std::move(input));
    chain.set("parkDcLoss", std::move(dcLoss));
    chain.set("acClipping", std::move(clipping));
    chain.set("parkCableLoss", std::move(cableLoss));
    chain.set("parkTransformerLoss", std::move(transformerLoss));
    chain.set("parkStationClipping", std::move(stationClipping));
    chain.set("parkAuxImport", std::move(auxImport));
    return chain;
}

const std::vector<std::pair<std::string, std::string>>& parkLossLabels() {
    // Built once on first use and then shared by reference. The list leaves out pv and adds
    // curtail and feed, which simulateParkChain does not set.
    static const std::vector<std::pair<std::string, std::string>> labels = {
        {"parkInput", "PV vor Parkverlusten"},
        {"parkDcLoss", "DC-Leitungsverluste"},
        {"acClipping", "Wechselrichterbegrenzung"},
        {"parkCableLoss", "AC-Leitungsverluste inkl. Sammelnetz"},
        {"parkTransformerLoss", "Trafoverluste inkl. Leerlauf"},
        {"parkStationClipping", "Stationsbegrenzung"},
        {"parkAuxImport", "Netzbezug für Parkverluste"},
        {"curtail", "Abregelung am Netzanschlusspunkt"},
        {"feed", "Vergütbare Netzeinspeisung"},
    };
    return labels;
}

}  // namespace vantero
