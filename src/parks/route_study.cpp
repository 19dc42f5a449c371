// The route study engine. Node ids become indices once; every route search
// and every assignment works on flat arrays. Sums run in the order the
// study defines (route by route, edge by edge, earthworks last in the order
// the edges first appear), so the cheapest assignment and its cost are the
// same bytes on every machine.
#include "parks/route_study.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/format_error.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_stamp.hpp"

namespace vantero {
namespace {

// Starting cost of a node no route has reached yet; every finite candidate is strictly lower, so
// the first one found is recorded with its predecessor.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Block powers may fill a station up to its capacity plus this, kW.
constexpr double kCapacityTolerance = 1e-8;

// Anything but a string becomes an empty text instead of a type error, so a numeric id turns into
// "" and is then looked up as that.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Selects which per-metre weight a route search minimises. Both weights contain the earthworks,
// because a single route is searched as if it paid for its own trench.
enum class Weight { Ac, Mv };

// The weights steer the search for single routes, the terms price a whole assignment. Keeping the
// trench term apart lets shared earthworks count once: on a 100 m edge with 20 €/m AC cable and 50
// €/m trench, two AC routes cost 2 × 2000 + 5000 = 9000 €, although each search saw 7000 € for
// that edge.
struct Edge {
    int from = 0;
    int to = 0;
    double length = 0.0;      // m
    double acWeight = 0.0;    // €/m, LV cable plus earthworks
    double mvWeight = 0.0;    // €/m, MV cable plus earthworks
    double acTerm = 0.0;      // €, length × acEuroM
    double mvTerm = 0.0;      // €, length × mvEuroM
    double trenchTerm = 0.0;  // €, length × trenchEuroM
};

// A reachable route has one node more than edges, both listed from start to end. The default state
// means unreachable, with empty lists. The cost includes the full earthworks of this route alone,
// so route costs do not add up to the cost of an assignment.
struct FoundRoute {
    bool reachable = false;
    double cost = 0.0;
    std::vector<int> edges;
    std::vector<int> nodes;
    double length = 0.0;
};

struct HeapEntry {
    double cost;
    int order;  // when the node first received a tentative cost
    int node;
    // Used with std::greater, this turns the priority queue into a min-heap: the lowest cost comes
    // out first and, among equal costs, the lowest order.
    bool operator>(const HeapEntry& other) const {
        return cost != other.cost ? cost > other.cost : order > other.order;
    }
};

// Prices every reachable assignment within the capacities against routes computed beforehand. The
// settings and the cancel check are held by reference and must outlive the solver. One instance
// serves one solve(), since the station, block and route lists are appended to and not cleared
// first.
class RoutingStudySolver {
public:
    RoutingStudySolver(const Json& settings, const CancelCheck& checkCancelled)
        : settings_(settings), checkCancelled_(checkCancelled) {}

    Json solve();

private:
    void buildNetwork();
    // An id that is no node makes at() throw std::out_of_range, so ids have to be checked before
    // the solver runs.
    int nodeIndex(const Json& id) const { return nodes_.at(textOf(id)); }
    FoundRoute findCorridorRoute(int start, int end, Weight weight) const;
    void searchStationAssignments(std::size_t block);
    void evaluateAssignment();
    void addCandidateRoute(const FoundRoute& route, bool mvCable, double& cost);
    Json studyRoute(const FoundRoute& route, const char* kind, const std::string& id, const std::string& station) const;

    const Json& settings_;
    const CancelCheck& checkCancelled_;
    std::unordered_map<std::string, int> nodes_;
    // Points into settings_, so that Json must not change while the solver lives. The position in
    // this list is the node index used everywhere else.
    std::vector<const Json*> nodeRecords_;
    std::vector<Edge> edges_;
    std::vector<std::vector<int>> adjacency_;  // edge positions per node, in input order

    std::vector<std::string> stationIds_;
    std::vector<double> capacityKw_;
    std::vector<double> fixedEuro_;
    std::vector<std::string> blockIds_;
    std::vector<double> powerKw_;

    FoundRoute collector_;
    std::vector<FoundRoute> mvRoutes_;               // per station
    std::vector<std::vector<FoundRoute>> acRoutes_;  // per block, per station

    // Counts complete assignments only; branches cut off by capacity or a missing route do not add
    // to it.
    long tested_ = 0;
    // Station index per block for the branch being searched: position b holds the station of block
    // b, and the length is the current depth.
    std::vector<int> stack_;
    // Power in kW per station, summed over the blocks now on stack_; both must be changed and
    // restored together.
    std::vector<double> load_;

    // The trench set of the assignment being evaluated: a generation mark
    // per edge and the edges in order of insertion.
    std::vector<std::uint32_t> trenchMark_;
    // An edge belongs to the current trench set exactly when its mark equals this number, so a new
    // set starts by counting up instead of clearing all marks.
    std::uint32_t trenchGeneration_ = 0;
    std::vector<int> trenchOrder_;
    // Each station of the assignment once, in the order the blocks first use it, which also fixes
    // the order of the cost sum.
    std::vector<int> usedStations_;

    // Separates "nothing found yet" from a best cost of 0, which is the initial value of
    // bestCost_.
    bool hasBest_ = false;
    double bestCost_ = 0.0;
    double bestTrenchLength_ = 0.0;
    std::vector<int> bestAssignment_;
    std::vector<int> bestStations_;
};

void RoutingStudySolver::buildNetwork() {
    const Json& nodes = jsonAt(settings_, "nodes");
    nodeRecords_.reserve(nodes.size());
    for (const Json& node : nodes) {
        // emplace keeps the first index if an id occurs twice. The record is still appended, so
        // indices and records stay aligned.
        nodes_.emplace(textOf(jsonAt(node, "id")), static_cast<int>(nodeRecords_.size()));
        nodeRecords_.push_back(&node);
    }
    adjacency_.assign(nodeRecords_.size(), {});
    const Json& edges = jsonAt(settings_, "edges");
    edges_.reserve(edges.size());
    for (const Json& record : edges) {
        Edge edge;
        edge.from = nodeIndex(jsonAt(record, "from"));
        edge.to = nodeIndex(jsonAt(record, "to"));
        const Json& a = *nodeRecords_[static_cast<std::size_t>(edge.from)];
        const Json& b = *nodeRecords_[static_cast<std::size_t>(edge.to)];
        const double dx = readNumber(jsonAt(b, "x")) - readNumber(jsonAt(a, "x"));
        const double dy = readNumber(jsonAt(b, "y")) - readNumber(jsonAt(a, "y"));
        const double dz = readNumber(jsonAt(b, "z")) - readNumber(jsonAt(a, "z"));
        // Slope counts towards the length: differences of 2, 3 and 6 m give the square root of 49,
        // so 7 m.
        edge.length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Also refuses a corridor from a node to itself, and a length that is not a number, since
        // the comparison is then false.
        requireCondition(edge.length > 0.0, "Korridor ohne Länge.");
        const double ac = readNumber(jsonAt(record, "acEuroM"));
        const double mv = readNumber(jsonAt(record, "mvEuroM"));
        const double trench = readNumber(jsonAt(record, "trenchEuroM"));
        edge.acWeight = ac + trench;
        edge.mvWeight = mv + trench;
        edge.acTerm = edge.length * ac;
        edge.mvTerm = edge.length * mv;
        edge.trenchTerm = edge.length * trench;
        const int position = static_cast<int>(edges_.size());
        // Entered at both ends, because a corridor can be used in either direction. The position
        // equals the index of the record in the input, which the result later reports.
        adjacency_[static_cast<std::size_t>(edge.from)].push_back(position);
        adjacency_[static_cast<std::size_t>(edge.to)].push_back(position);
        edges_.push_back(edge);
    }
    // Marks start at 0 while the first evaluation uses generation 1, so no edge counts as already
    // dug.
    trenchMark_.assign(edges_.size(), 0);
    trenchOrder_.reserve(edges_.size());
}

// Dijkstra over the undirected corridors. The heap key (cost, order of the
// first tentative cost) settles, among equal costs, the node that got a
// cost first; edges are relaxed in input order and only a strictly lower
// cost replaces a predecessor.
FoundRoute RoutingStudySolver::findCorridorRoute(int start, int end, Weight weight) const {
    FoundRoute route;
    // Devices on the same node need no corridor: the route is reachable at cost 0 with one node
    // and no edges.
    if (start == end) {
        route.reachable = true;
        route.nodes.push_back(start);
        return route;
    }
    const std::size_t count = nodeRecords_.size();
    std::vector<double> cost(count, kInfinity);
    // -1 means the node has no tentative cost yet; the start takes number 0.
    std::vector<int> order(count, -1);
    std::vector<char> settled(count, 0);
    std::vector<int> previousNode(count, -1);
    std::vector<int> previousEdge(count, -1);
    std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<>> heap;
    int nextOrder = 0;
    cost[static_cast<std::size_t>(start)] = 0.0;
    order[static_cast<std::size_t>(start)] = nextOrder++;
    heap.push({0.0, 0, start});
    bool reached = false;
    while (!heap.empty()) {
        const HeapEntry top = heap.top();
        heap.pop();
        const auto u = static_cast<std::size_t>(top.node);
        // An older entry of a node whose cost fell meanwhile.
        if (settled[u]) continue;
        settled[u] = 1;
        // Stopping is right only once the end is settled. While it merely waits in the heap, a
        // cheaper way to it may still turn up. This relies on weights that are not negative.
        if (top.node == end) {
            reached = true;
            break;
        }
        for (const int position : adjacency_[u]) {
            const Edge& edge = edges_[static_cast<std::size_t>(position)];
            const int other = edge.from == top.node ? edge.to : edge.from;
            const auto v = static_cast<std::size_t>(other);
            if (settled[v]) continue;
            // Cost so far plus this corridor: 500 € at u and 10 m at 70 €/m give a candidate of
            // 1200 €.
            const double candidate =
                cost[u] + edge.length * (weight == Weight::Ac ? edge.acWeight : edge.mvWeight);
            if (candidate < cost[v]) {
                // The number is given once and kept when the cost falls later, so ties follow the
                // first discovery and not the latest improvement.
                if (order[v] < 0) order[v] = nextOrder++;
                cost[v] = candidate;
                previousNode[v] = top.node;
                previousEdge[v] = position;
                // The heap cannot lower an existing entry, so the node is pushed again; the dearer
                // entry surfaces later and is skipped as settled.
                heap.push({candidate, order[v], other});
            }
        }
    }
    // The heap ran empty without settling the end, so the two nodes are not connected. The caller
    // decides whether that is an error.
    if (!reached) return route;
    route.reachable = true;
    route.cost = cost[static_cast<std::size_t>(end)];
    // Follows the predecessors from the end back to the start and then reverses both lists: 2, 1,
    // 0 becomes 0, 1, 2. The loop leaves out the start, which has no predecessor and is appended
    // afterwards.
    for (int node = end; node != start; node = previousNode[static_cast<std::size_t>(node)]) {
        route.nodes.push_back(node);
        route.edges.push_back(previousEdge[static_cast<std::size_t>(node)]);
    }
    route.nodes.push_back(start);
    std::reverse(route.nodes.begin(), route.nodes.end());
    std::reverse(route.edges.begin(), route.edges.end());
    // Summed after the reversal, because the rounding of a floating-point sum depends on its
    // order.
    for (const int position : route.edges) route.length += edges_[static_cast<std::size_t>(position)].length;
    return route;
}

// Adds the cable cost of every edge, even where another route already runs, but only records the
// trench. The earthworks are added by evaluateAssignment once all routes are in.
void RoutingStudySolver::addCandidateRoute(const FoundRoute& route, bool mvCable, double& cost) {
    for (const int position : route.edges) {
        const Edge& edge = edges_[static_cast<std::size_t>(position)];
        cost += mvCable ? edge.mvTerm : edge.acTerm;
        std::uint32_t& mark = trenchMark_[static_cast<std::size_t>(position)];
        if (mark != trenchGeneration_) {
            mark = trenchGeneration_;
            trenchOrder_.push_back(position);
        }
    }
}

// Prices the assignment on stack_ and keeps it if it beats the best so far. The order of the
// additions is part of the result: collector, then per used station its fixed cost and MV route,
// then the AC routes by block, then the trenches.
void RoutingStudySolver::evaluateAssignment() {
    if (++trenchGeneration_ == 0) {
        // After 2^32 evaluations the marks start over.
        std::fill(trenchMark_.begin(), trenchMark_.end(), 0);
        trenchGeneration_ = 1;
    }
    trenchOrder_.clear();
    double cost = 0.0;
    addCandidateRoute(collector_, true, cost);
    usedStations_.clear();
    for (const int station : stack_) {
        bool seen = false;
        for (const int used : usedStations_) seen = seen || used == station;
        // Stations 2, 0, 2 on the stack give the used list 2, 0.
        if (!seen) usedStations_.push_back(station);
    }
    for (const int station : usedStations_) {
        // Fixed cost and MV route are paid once per used station, however many blocks it serves.
        cost += fixedEuro_[static_cast<std::size_t>(station)];
        addCandidateRoute(mvRoutes_[static_cast<std::size_t>(station)], true, cost);
    }
    for (std::size_t block = 0; block < stack_.size(); ++block) {
        addCandidateRoute(acRoutes_[block][static_cast<std::size_t>(stack_[block])], false, cost);
    }
    for (const int position : trenchOrder_) cost += edges_[static_cast<std::size_t>(position)].trenchTerm;
    // Only a strictly lower cost replaces the best, so among equal costs the assignment found
    // first wins.
    if (hasBest_ && !(cost < bestCost_)) return;
    hasBest_ = true;
    bestCost_ = cost;
    bestTrenchLength_ = 0.0;
    for (const int position : trenchOrder_) bestTrenchLength_ += edges_[static_cast<std::size_t>(position)].length;
    bestAssignment_ = stack_;
    bestStations_ = usedStations_;
}

// Depth-first: the first block changes slowest, stations in input order.
void RoutingStudySolver::searchStationAssignments(std::size_t block) {
    if (block == blockIds_.size()) {
        ++tested_;
        // Checked before evaluating: assignment number 500000 is still priced, the next one ends
        // the study with an error instead of returning a partial optimum.
        requireCondition(tested_ <= kMaxRouteAssignments, kRouteSearchSpaceTooLarge);
        checkNotCancelled(checkCancelled_);
        evaluateAssignment();
        return;
    }
    const double power = powerKw_[block];
    for (std::size_t station = 0; station < stationIds_.size(); ++station) {
        // Cutting the branch here also spares every combination of the later blocks, and lets
        // evaluateAssignment rely on complete routes.
        if (!mvRoutes_[station].reachable || !acRoutes_[block][station].reachable) continue;
        // The tolerance absorbs rounding: 0.1 + 0.2 yields slightly more than 0.3 in binary, yet
        // still fits a capacity of 0.3 kW.
        if (load_[station] + power > capacityKw_[station] + kCapacityTolerance) continue;
        load_[station] += power;
        stack_.push_back(static_cast<int>(station));
        searchStationAssignments(block + 1);
        // Undoes this choice before the next station is tried, otherwise the block would stay
        // counted at both stations.
        stack_.pop_back();
        load_[station] -= power;
    }
}

// Edges are reported as positions in the input's edge list, points as the surveyed coordinates of
// the nodes passed. The cost is that of the route alone, with its own full earthworks.
Json RoutingStudySolver::studyRoute(const FoundRoute& route, const char* kind, const std::string& id,
                                    const std::string& station) const {
    Json edges = Json::array();
    for (const int position : route.edges) edges.push_back(position);
    Json nodes = Json::array();
    Json points = Json::array();
    for (const int node : route.nodes) {
        const Json& record = *nodeRecords_[static_cast<std::size_t>(node)];
        nodes.push_back(jsonAt(record, "id"));
        points.push_back(Json::array({jsonAt(record, "x"), jsonAt(record, "y"), jsonAt(record, "z")}));
    }
    return Json::object({{"kind", kind},
                         {"id", id},
                         {"station", station},
                         {"reachable", true},
                         {"cost", route.cost},
                         {"edges", std::move(edges)},
                         {"nodes", std::move(nodes)},
                         {"length", route.length},
                         {"points", std::move(points)}});
}

// Routes between fixed pairs of nodes do not depend on the assignment, so all are searched first
// and the enumeration only adds up stored terms.
Json RoutingStudySolver::solve() {
    buildNetwork();
    for (const Json& station : jsonAt(settings_, "stations")) {
        stationIds_.push_back(textOf(jsonAt(station, "id")));
        capacityKw_.push_back(readNumber(jsonAt(station, "capacityKw")));
        fixedEuro_.push_back(readNumber(jsonAt(station, "fixedEuro")));
    }
    for (const Json& block : jsonAt(settings_, "blocks")) {
        blockIds_.push_back(textOf(jsonAt(block, "id")));
        powerKw_.push_back(readNumber(jsonAt(block, "powerKw")));
    }

    const int collectorNode = nodeIndex(jsonAt(settings_, "collectorNode"));
    collector_ = findCorridorRoute(collectorNode, nodeIndex(jsonAt(settings_, "gridNode")), Weight::Mv);
    requireCondition(collector_.reachable, "Sammelpunkt erreicht den Netzanschluss nicht.");
    const Json& stations = jsonAt(settings_, "stations");
    std::vector<int> stationNodes;
    for (const Json& station : stations) {
        stationNodes.push_back(nodeIndex(jsonAt(station, "node")));
        // Pushed in station order, also when unreachable, so that the station index fits
        // capacities, fixed costs and routes alike.
        mvRoutes_.push_back(findCorridorRoute(stationNodes.back(), collectorNode, Weight::Mv));
    }
    for (const Json& block : jsonAt(settings_, "blocks")) {
        const int blockNode = nodeIndex(jsonAt(block, "node"));
        // The reference stays valid because acRoutes_ grows again only in the next pass.
        auto& routes = acRoutes_.emplace_back();
        for (const int stationNode : stationNodes) routes.push_back(findCorridorRoute(blockNode, stationNode, Weight::Ac));
    }

    tested_ = 0;
    hasBest_ = false;
    stack_.clear();
    stack_.reserve(blockIds_.size());
    load_.assign(stationIds_.size(), 0.0);
    searchStationAssignments(0);
    // Reached without a best when every branch was cut, by missing connections or by capacity.
    requireCondition(hasBest_, "Keine verbundene Stationszuordnung innerhalb der Leistungsgrenzen.");

    Json routes = Json::array();
    // The collector route has no station. MV routes follow in order of first use, then AC routes
    // in block order.
    routes.push_back(studyRoute(collector_, "collector", "collector", ""));
    Json used = Json::array();
    for (const int station : bestStations_) {
        const std::string& id = stationIds_[static_cast<std::size_t>(station)];
        routes.push_back(studyRoute(mvRoutes_[static_cast<std::size_t>(station)], "mv", id, id));
        used.push_back(id);
    }
    for (std::size_t block = 0; block < blockIds_.size(); ++block) {
        const auto station = static_cast<std::size_t>(bestAssignment_[block]);
        routes.push_back(studyRoute(acRoutes_[block][station], "ac", blockIds_[block], stationIds_[station]));
    }
    return Json::object({{"cost", bestCost_},
                         {"routes", std::move(routes)},
                         {"trenchLength", bestTrenchLength_},
                         {"stations", std::move(used)},
                         {"assignmentsTested", static_cast<std::int64_t>(tested_)},
                         {"scope", kRouteStudyScope}});
}

// The park checks of a study run on a project.
void checkStudyAgainstPark(const Json& settings, const Json& project) {
    requireCondition(isGroundProject(project) && isGroundParkProject(project),
                     "Studie benötigt zugeordnete Freiflächen-Parkelektrik.");
    const Json& park = jsonAt(project, "groundPark");
    const Json& parkBlocks = jsonAt(park, "blocks");
    const Json& parkStations = jsonAt(park, "stations");
    // A repeated id gives null just like a missing one, so an ambiguous park entry is refused
    // instead of picking one.
    const auto findOne = [](const Json& list, const Json& id) -> const Json* {
        const Json* found = nullptr;
        int count = 0;
        if (list.is_array()) {
            for (const Json& entry : list) {
                if (jsonAt(entry, "id") == id) {
                    found = &entry;
                    ++count;
                }
            }
        }
        return count == 1 ? found : nullptr;
    };
    for (const Json& block : jsonAt(settings, "blocks")) {
        const Json* group = findOne(parkBlocks, jsonAt(block, "id"));
        // Ten units of 250 kW make 2500 kW; the study's block may differ from that by less than
        // 0.001 kW.
        const double parkKw =
            group ? readNumber(jsonAt(*group, "units")) * readNumber(jsonAt(*group, "unitAcKw")) : 0.0;
        requireCondition(group && std::abs(parkKw - readNumber(jsonAt(block, "powerKw"))) < 0.001,
                         "Block " + textOf(jsonAt(block, "id")) +
                             ": Leistung und Kennung aus der aktuellen Parkelektrik verwenden.");
    }
    // Each study block was matched to a park block above; with distinct ids, equal counts then
    // mean that no park block is left out.
    requireCondition(parkBlocks.is_array() && parkBlocks.size() == jsonAt(settings, "blocks").size(),
                     "Alle Parkblöcke berücksichtigen.");
    for (const Json& station : jsonAt(settings, "stations")) {
        const Json* parkStation = findOne(parkStations, jsonAt(station, "id"));
        // 1000 kVA at a power factor of 0.95 leave 950 kW. A study may use less but not more, and
        // unlike the blocks it may leave out park stations.
        const double usableKw = parkStation ? readNumber(jsonAt(*parkStation, "ratedKva")) *
                                                  readNumber(jsonAt(*parkStation, "powerFactor"))
                                            : 0.0;
        requireCondition(parkStation && readNumber(jsonAt(station, "capacityKw")) <= usableKw + 0.001,
                         "Station " + textOf(jsonAt(station, "id")) + ": nutzbare Leistung aus der Parkelektrik beachten.");
    }
}

}  // namespace

// Validation comes first because the solver looks up ids and numbers without checks of its own.
// The stamp ties the result to this state of the project; adoptRouteStudy refuses the result once
// the two differ.
Json solveRouteStudy(const Json& settings, const Json* project, const CancelCheck& checkCancelled) {
    validateRouteStudy(settings, true);
    if (project) checkStudyAgainstPark(settings, *project);
    RoutingStudySolver solver(settings, checkCancelled);
    Json result = solver.solve();
    if (project) result["projectStamp"] = computePlanningStamp(*project);
    return result;
}

Json runRoutingStudyJob(const Json& jobInput, const CancelCheck& checkCancelled) {
    const Json& settings = jsonAt(jobInput, "settings");
    const Json& project = jsonAt(jobInput, "project");
    // A null project is permitted and skips the park checks and the stamp; any other value that is
    // not an object is refused.
    if (!settings.is_object() || !(project.is_null() || project.is_object()))
        throw FormatError(kPlanningJobInputInvalid);
    return solveRouteStudy(settings, project.is_object() ? &project : nullptr, checkCancelled);
}

}  // namespace vantero
