/*
 * Solves a radial network for voltages, currents and losses by repeated sweeps until the voltages
 * stop moving. solveRadialLoadFlow converts the branches to per unit, orders them with parents
 * before children and then repeats three passes: load currents from the voltages, currents summed
 * towards the grid, voltages recomputed away from it. A result is returned only if it has
 * converged and its power balance closes; otherwise a FormatError is thrown. runParkLoadFlow first
 * checks the stored study, so a direct call of the solver skips the checks of source texts and
 * stamp.
 */
#include "parks/load_flow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/trim_text.hpp"
#include "parks/complex_number.hpp"
#include "parks/electrical_studies.hpp"

namespace vantero {

namespace {

// Reserved name of the feeding node: valid as a parent, refused as a branch's own id.
constexpr const char* kGrid = "grid";
constexpr std::size_t kMaxBranches = 500;
constexpr int kMaxSweeps = 200;
// Limit for the largest voltage change within one sweep; at 20 kV it equals 2 microvolts.
constexpr double kTolerancePu = 1e-10;
// Below this a constant-power load draws an unbounded current: no usable result.
constexpr double kMinVoltagePu = 0.2;
// All voltage levels share one per-unit base.
constexpr double kBaseKva = 1000.0;

// One branch read once from its JSON object, in list order.
struct Branch {
    std::string id;
    std::string parent;
    double kv = 0.0;
    ComplexNumber z;  // series impedance, pu
    ComplexNumber s;  // load, pu
    // Kept in kW beside s so that the final power balance adds up the load as it was given.
    double pKw = 0.0;
    // Set by solvingOrder; until then the value says nothing about the parent.
    int parentIndex = -1;  // -1 is the grid node
};

bool isNonBlankText(const Json& value) {
    return value.is_string() && !isBlankText(value.get_ref<const std::string&>());
}

double magnitude(ComplexNumber c) { return std::sqrt(c.re() * c.re() + c.im() * c.im()); }

struct RangeRule {
    const char* key;
    double min;
    double max;
};
// kv starts above zero because the impedances are divided by a value that grows with its square.
// Power may be negative, for feeding in.
constexpr RangeRule kRanges[] = {
    {"kv", 0.05, 100.0},
    {"rOhm", 0.0, 10000.0},
    {"xOhm", 0.0, 10000.0},
    {"pKw", -1000000.0, 1000000.0},
    {"qKvar", -1000000.0, 1000000.0},
};

std::vector<Branch> readBranches(const Json& list) {
    std::vector<Branch> branches;
    branches.reserve(list.size());
    std::unordered_map<std::string, int> seen;
    for (const Json& entry : list) {
        const Json& id = jsonAt(entry, "id");
        const Json& parent = jsonAt(entry, "parent");
        requireTextMaxLength(id, "Netzknoten", 100);
        requireTextMaxLength(parent, "Übergeordneter Knoten", 100);
        Branch b;
        b.id = id.get<std::string>();
        b.parent = parent.get<std::string>();
        // emplace reports false in second when the id is already there, so the second of two equal
        // ids is refused.
        requireCondition(b.id != kGrid && !b.id.empty() && seen.emplace(b.id, 0).second,
                         "Eindeutige Netzknoten erforderlich.");
        for (const RangeRule& rule : kRanges) {
            requireNumberInRange(jsonAt(entry, rule.key), rule.key, Json(rule.min), Json(rule.max));
        }
        b.kv = readNumber(jsonAt(entry, "kv"));
        const double zb = b.kv * b.kv * kBaseKva / 1000.0;
        // At 20 kV zb is 400 ohms, so 4 ohms become 0.01 pu; at 0.4 kV zb is 0.16 ohms and the
        // same 4 ohms become 25 pu.
        b.z = ComplexNumber(readNumber(jsonAt(entry, "rOhm")) / zb, readNumber(jsonAt(entry, "xOhm")) / zb);
        b.pKw = readNumber(jsonAt(entry, "pKw"));
        b.s = ComplexNumber(b.pKw / kBaseKva, readNumber(jsonAt(entry, "qKvar")) / kBaseKva);
        branches.push_back(std::move(b));
    }
    return branches;
}

// Layers from the grid: each pass takes, in list order, every branch not yet
// placed whose parent is placed. Also resolves the parent indices.
std::vector<int> solvingOrder(std::vector<Branch>& branches) {
    std::unordered_map<std::string, int> index;
    for (std::size_t i = 0; i < branches.size(); ++i) index.emplace(branches[i].id, static_cast<int>(i));
    std::vector<char> known(branches.size(), 0);
    std::vector<int> order;
    order.reserve(branches.size());
    std::vector<int> layer;
    while (order.size() < branches.size()) {
        layer.clear();
        for (std::size_t i = 0; i < branches.size(); ++i) {
            if (known[i]) continue;
            Branch& b = branches[i];
            if (b.parent == kGrid) {
                b.parentIndex = -1;
            } else {
                const auto found = index.find(b.parent);
                // An unknown parent and one not yet placed look alike here: the branch waits for
                // the next pass.
                if (found == index.end() || !known[static_cast<std::size_t>(found->second)]) continue;
                b.parentIndex = found->second;
            }
            layer.push_back(static_cast<int>(i));
        }
        // A pass that places nothing can never be followed by one that does, so without this check
        // the loop would not end.
        requireCondition(!layer.empty(), "Netz enthält einen Ring, unbekannten Elternknoten oder eine unverbundene Insel.");
        // Marked only after the pass, so a layer never holds both a branch and its parent. The
        // list C under B, B under A, A under the grid takes three passes and gives A, B, C.
        for (int i : layer) known[static_cast<std::size_t>(i)] = 1;
        order.insert(order.end(), layer.begin(), layer.end());
    }
    return order;
}

// max that lets a NaN on either side through.
double maxWithNan(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return std::max(a, b);
}

}  // namespace

Json runParkLoadFlow(const Json& project, const Json& studies) {
    const Json& network = jsonAt(studies, "network");
    requireCondition(isNonBlankText(jsonAt(network, "source")), "Quelle und Lastfall des Netzes angeben.");
    const Json& stamp = jsonAt(network, "inputStamp");
    // A network without a stamp is not compared with the park's cables; a stored stamp must still
    // be current.
    if (!stamp.is_null()) {
        requireCondition(stamp.is_string() && isParkCableStampCurrent(project, stamp.get_ref<const std::string&>()),
                         kParkNetworkStale);
    }
    const Json& listed = jsonAt(network, "branches");
    static const Json kNoBranches = Json::array();
    // A value that is no list becomes an empty one, which the solver refuses with its own
    // sentence.
    const Json& branches = listed.is_array() ? listed : kNoBranches;
    for (const Json& branch : branches) {
        requireCondition(isNonBlankText(jsonAt(branch, "source")), "Impedanz-/Lastfallquelle an jedem Netzknoten ergänzen.");
    }
    // The fallback of 0.0 lies outside the solver's range, so a missing source voltage is refused
    // rather than assumed.
    return solveRadialLoadFlow(branches, readNumber(jsonAt(network, "sourcePu"), 0.0));
}

Json solveRadialLoadFlow(const Json& list, double sourcePu) {
    // Both voltage limits are exclusive, and a NaN fails the comparisons as well.
    requireCondition(list.is_array() && !list.empty() && list.size() <= kMaxBranches && sourcePu > 0.5 &&
                         sourcePu < 1.5,
                     "Radialnetz oder Bezugsgrößen ungültig.");
    std::vector<Branch> branches = readBranches(list);
    const std::vector<int> order = solvingOrder(branches);
    const std::size_t n = branches.size();

    const ComplexNumber vGrid(sourcePu, 0.0);
    // The first sweep starts with each node at the source voltage.
    std::vector<ComplexNumber> v(n, vGrid);
    std::vector<ComplexNumber> current(n);
    double maxChange = std::numeric_limits<double>::infinity();
    int sweeps = 0;
    while (sweeps < kMaxSweeps && maxChange > kTolerancePu) {
        for (int i : order) {
            const ComplexNumber vb = v[static_cast<std::size_t>(i)];
            const double m2 = vb.re() * vb.re() + vb.im() * vb.im();
            // Also keeps the division by m2 away from zero, and refuses a NaN voltage.
            requireCondition(std::sqrt(m2) > kMinVoltagePu, "Lastfluss: Spannung zu niedrig, kein belastbares Ergebnis.");
            const double p = branches[static_cast<std::size_t>(i)].s.re();
            const double q = branches[static_cast<std::size_t>(i)].s.im();
            // I = conj(S / V)
            current[static_cast<std::size_t>(i)] =
                ComplexNumber((p * vb.re() + q * vb.im()) / m2, -(q * vb.re() - p * vb.im()) / m2);
        }
        // Runs from the ends towards the grid, so a branch already carries its children's currents
        // when it is added to its parent. In forward order the current of a grandchild would not
        // reach the first branch.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const Branch& b = branches[static_cast<std::size_t>(*it)];
            if (b.parentIndex < 0) continue;
            ComplexNumber& up = current[static_cast<std::size_t>(b.parentIndex)];
            up = addComplex(up, current[static_cast<std::size_t>(*it)]);
        }
        maxChange = 0.0;
        for (int i : order) {
            const Branch& b = branches[static_cast<std::size_t>(i)];
            // Parents come first in order, so vp is already this sweep's voltage. From 1.0 pu, a
            // current of 0.5 through 0.01 pu leaves 0.995.
            const ComplexNumber vp = b.parentIndex < 0 ? vGrid : v[static_cast<std::size_t>(b.parentIndex)];
            const ComplexNumber next =
                subtractComplex(vp, multiplyComplex(b.z, current[static_cast<std::size_t>(i)]));
            // Must precede the assignment below, which overwrites the old voltage.
            maxChange = maxWithNan(maxChange, magnitude(subtractComplex(next, v[static_cast<std::size_t>(i)])));
            v[static_cast<std::size_t>(i)] = next;
        }
        ++sweeps;
    }
    requireCondition(maxChange <= kTolerancePu, "Lastfluss konvergiert nicht. Netz- und Belastungsdaten prüfen.");

    Json nodes = Json::array();
    nodes.get_ref<Json::array_t&>().reserve(n);
    double lossKw = 0.0;
    ComplexNumber gridCurrent(0.0, 0.0);
    double loadKw = 0.0;
    for (int i : order) {
        const Branch& b = branches[static_cast<std::size_t>(i)];
        const ComplexNumber c = current[static_cast<std::size_t>(i)];
        const double pu = magnitude(v[static_cast<std::size_t>(i)]);
        // One pu of current is about 1443 A at 0.4 kV and about 29 A at 20 kV.
        const double amps = magnitude(c) * kBaseKva / (std::sqrt(3.0) * b.kv);
        // Only the resistance causes active loss: 0.5 pu through 0.01 pu gives 2.5 kW.
        const double loss = (c.re() * c.re() + c.im() * c.im()) * b.z.re() * kBaseKva;
        lossKw += loss;
        loadKw += b.pKw;
        // The branches at the grid already include the currents of those behind them; adding
        // others would count these twice.
        if (b.parentIndex < 0) gridCurrent = addComplex(gridCurrent, c);
        Json node = Json::object();
        JsonEntries& entries = objectEntries(node);
        entries.reserve(5);
        entries.emplace_back("id", b.id);
        entries.emplace_back("voltagePu", pu);
        entries.emplace_back("voltageKv", pu * b.kv);
        entries.emplace_back("currentA", amps);
        entries.emplace_back("lossKw", loss);
        nodes.push_back(std::move(node));
    }
    const ComplexNumber sg = multiplyComplex(vGrid, conjugateComplex(gridCurrent));
    const double gridKw = sg.re() * kBaseKva;
    const double residualKw = gridKw - loadKw - lossKw;
    // Compares the grid power, taken from the currents, with loads plus losses. The tolerance is
    // 0.05 kW for a net load of 5000 kW. It does not fall below 0.00001 kW, so a network whose
    // draw and feed cancel can still pass.
    requireCondition(std::abs(residualKw) < 0.00001 * std::max(1.0, std::abs(loadKw)),
                     "Lastfluss-Leistungsbilanz schließt nicht.");

    Json result = Json::object();
    JsonEntries& entries = objectEntries(result);
    entries.emplace_back("nodes", std::move(nodes));
    entries.emplace_back("iterations", sweeps);
    entries.emplace_back("gridKw", gridKw);
    entries.emplace_back("gridKvar", sg.im() * kBaseKva);
    entries.emplace_back("lossKw", lossKw);
    entries.emplace_back("residualKw", residualKw);
    entries.emplace_back("scope", kLoadFlowScope);
    return result;
}

}  // namespace vantero
