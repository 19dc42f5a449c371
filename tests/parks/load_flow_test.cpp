// Radial load flow: the worked examples, the refusals in their order, and a
// second solver (nodal admittance, Gauss-Seidel) written independently here.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "parks/complex_number.hpp"
#include "parks/electrical_studies.hpp"
#include "parks/load_flow.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Positive pKw and qKvar are power drawn at the node, negative values are power fed in. The source
// text is filled in for every branch because the park load flow refuses a branch without one.
Json branch(const std::string& id, const std::string& parent, double kv, double r, double x, double p, double q) {
    return Json::object({{"id", id}, {"parent", parent}, {"kv", kv}, {"rOhm", r}, {"xOhm", x}, {"pKw", p},
                         {"qKvar", q}, {"source", "Datenblatt"}});
}

// Takes the record by value, so the caller's branch stays as it was. It puts in values that the
// typed parameters of branch() cannot express, such as null or a number as id.
Json withKey(Json record, const char* key, Json value) {
    record[key] = std::move(value);
    return record;
}

// The numbers are chosen to come out round per unit: 4 Ω at 20 kV is 0.01, and 1000 kW is 1. The
// closed form below can then be followed by hand.
Json oneBranch() { return Json::array({branch("a", "grid", 20.0, 4.0, 0.0, 1000.0, 0.0)}); }

// Gives a study that runs as it stands: the source text is set, while sourcePu keeps its default
// and no input stamp ties the network to a project. The stored-study cases damage one of these at
// a time.
Json studiesWith(const Json& branches) {
    Json studies = defaultElectricalStudies();
    studies["network"]["source"] = "Lastfall Mittag";
    studies["network"]["branches"] = branches;
    return studies;
}

TEST(ComplexNumber, FiveOperations) {
    const ComplexNumber a(1.0, 2.0), b(3.0, -4.0);
    const ComplexNumber sum = addComplex(a, b), diff = subtractComplex(a, b), prod = multiplyComplex(a, b),
                        quot = divideComplex(a, b), conj = conjugateComplex(a);
    // Sums and products of small whole numbers are exact in floating point, so plain equality
    // holds. The quotient parts −0.2 and 0.4 have no exact binary form and are compared with a
    // small tolerance.
    EXPECT_EQ(sum.re(), 4.0);
    EXPECT_EQ(sum.im(), -2.0);
    EXPECT_EQ(diff.re(), -2.0);
    EXPECT_EQ(diff.im(), 6.0);
    EXPECT_EQ(prod.re(), 11.0);  // 3 + 8
    EXPECT_EQ(prod.im(), 2.0);   // -4 + 6
    EXPECT_DOUBLE_EQ(quot.re(), -0.2);  // (3 - 8) / 25
    EXPECT_DOUBLE_EQ(quot.im(), 0.4);   // (6 + 4) / 25
    EXPECT_EQ(conj.im(), -2.0);
    // Dividing zero by zero passes NaN on instead of throwing, so a caller has to look at the
    // result itself.
    EXPECT_TRUE(std::isnan(divideComplex(ComplexNumber(0.0, 0.0), ComplexNumber(0.0, 0.0)).re()));
}

TEST(RadialLoadFlow, OneResistiveBranchMatchesTheClosedForm) {
    const Json result = solveRadialLoadFlow(oneBranch(), 1.0);
    // By hand: z = 4 Ω / (20² · 1000 / 1000) = 0.01 pu, s = 1 pu; V² − V + r·P = 0,
    // V = (1 + √(1 − 0.04)) / 2, I = P / V.
    const double v = (1.0 + std::sqrt(0.96)) / 2.0;
    const double i = 1.0 / v;
    const Json& node = result["nodes"][0];
    // Pins the number of sweeps, so a change to the starting voltage or the stopping rule shows up
    // here even if the voltages still agree.
    EXPECT_EQ(result["iterations"], 6);
    EXPECT_EQ(node["id"], "a");
    EXPECT_NEAR(node["voltagePu"].get<double>(), v, 1e-10);
    EXPECT_NEAR(node["voltagePu"].get<double>(), 0.989898, 5e-7);
    EXPECT_NEAR(node["voltageKv"].get<double>(), 19.7980, 5e-5);
    // The base current is 1000 / (√3 · 20), about 28.87 A; multiplied by 1.010205 it gives the
    // 29.16 A expected below.
    EXPECT_NEAR(node["currentA"].get<double>(), i * 1000.0 / (std::sqrt(3.0) * 20.0), 1e-8);
    EXPECT_NEAR(node["currentA"].get<double>(), 29.1621, 5e-5);
    EXPECT_NEAR(node["lossKw"].get<double>(), i * i * 0.01 * 1000.0, 1e-7);
    EXPECT_NEAR(node["lossKw"].get<double>(), 10.2051, 5e-5);
    EXPECT_NEAR(result["gridKw"].get<double>(), 1010.2051, 5e-5);
    // Exactly zero, not just small: with neither reactance nor reactive load, no imaginary part
    // ever arises in the calculation.
    EXPECT_EQ(result["gridKvar"].get<double>(), 0.0);
    EXPECT_NEAR(result["lossKw"].get<double>(), 10.2051, 5e-5);
    EXPECT_LT(std::abs(result["residualKw"].get<double>()), 1e-8);
    EXPECT_EQ(result["scope"], kLoadFlowScope);
}

TEST(RadialLoadFlow, ZeroImpedanceWithoutLoadStopsAfterOneSweep) {
    // With no load and no impedance there is no current and no voltage drop, so the source voltage
    // of 1.03 pu is already the answer and the first sweep finds nothing to change.
    const Json result = solveRadialLoadFlow(Json::array({branch("a", "grid", 0.4, 0.0, 0.0, 0.0, 0.0)}), 1.03);
    EXPECT_EQ(result["iterations"], 1);
    EXPECT_EQ(result["nodes"][0]["voltagePu"].get<double>(), 1.03);
    EXPECT_EQ(result["nodes"][0]["currentA"].get<double>(), 0.0);
    EXPECT_EQ(result["gridKw"].get<double>(), 0.0);
    EXPECT_EQ(result["lossKw"].get<double>(), 0.0);
}

TEST(RadialLoadFlow, FeedInRaisesTheVoltage) {
    // The second branch sits on another voltage level, so its ohms need their own base. At 20 kV
    // the base is 400 Ω and the first branch becomes 0.01 + 0.02j pu; at 0.4 kV it is 0.16 Ω, and
    // the second becomes 0.0625 + 0.125j pu.
    const Json branches = Json::array({branch("a", "grid", 20.0, 4.0, 8.0, -1000.0, 200.0),
                                       branch("b", "a", 0.4, 0.01, 0.02, -300.0, 0.0)});
    const Json result = solveRadialLoadFlow(branches, 1.0);
    EXPECT_EQ(result["iterations"], 8);
    // Negative because the park delivers to the grid: 1300 kW are fed in and 22.27 kW are lost on
    // the way, which leaves 1277.73 kW.
    EXPECT_NEAR(result["gridKw"].get<double>(), -1277.73, 5e-3);
    EXPECT_NEAR(result["lossKw"].get<double>(), 22.27, 5e-3);
    EXPECT_NEAR(result["nodes"][0]["voltagePu"].get<double>(), 1.00828, 5e-6);
    EXPECT_NEAR(result["nodes"][1]["voltagePu"].get<double>(), 1.02589, 5e-6);
    // The grid delivers the loads plus the losses.
    EXPECT_NEAR(result["gridKw"].get<double>(), -1300.0 + result["lossKw"].get<double>(), 1e-6);
}

TEST(RadialLoadFlow, NodesFollowTheLayersNotTheList) {
    // The child is listed before its parent, which is allowed. The result starts with the nodes
    // directly under the grid in list order, then goes on to the next layer, so code that reads
    // the nodes has to go by id and not by position in the input.
    const Json branches = Json::array({branch("child", "mid", 0.4, 0.01, 0.0, 10.0, 0.0),
                                       branch("mid", "grid", 0.4, 0.01, 0.0, 10.0, 0.0),
                                       branch("other", "grid", 0.4, 0.01, 0.0, 10.0, 0.0)});
    const Json nodes = solveRadialLoadFlow(branches, 1.0)["nodes"];
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]["id"], "mid");
    EXPECT_EQ(nodes[1]["id"], "other");
    EXPECT_EQ(nodes[2]["id"], "child");
}

TEST(RadialLoadFlow, Refusals) {
    const std::string reference = "Radialnetz oder Bezugsgrößen ungültig.";
    const std::string ring = "Netz enthält einen Ring, unbekannten Elternknoten oder eine unverbundene Insel.";
    const std::string unique = "Eindeutige Netzknoten erforderlich.";
    Json many = Json::array();
    // All 501 branches are valid by themselves, with distinct ids and no load, so their number is
    // the only thing left to refuse.
    for (int i = 0; i < 501; ++i) many.push_back(branch("n" + std::to_string(i), "grid", 0.4, 0.0, 0.0, 0.0, 0.0));
    // A sound branch to place beside a broken one. In the ring cases it hangs under the grid, so
    // the network has a reachable part and the refusal must come from the node that is never
    // reached.
    const Json good = branch("ok", "grid", 0.4, 0.01, 0.0, 1.0, 0.0);
    struct Case {
        const char* name;
        Json branches;
        double sourcePu;
        std::string expected;
    };
    // The bounds 0.5 and 1.5 for the source voltage are themselves refused. The collapse case has
    // 0.2 Ω and 1500 kW at 1 kV, so r·P is 0.3 pu: starting from 1 pu, V = 1 − 0.3 / V gives 0.7,
    // 0.571, 0.475, 0.368 and then 0.186, which is below the limit of 0.2.
    const Case cases[] = {
        {"sourcePu 0.5", oneBranch(), 0.5, reference},
        {"sourcePu 1.5", oneBranch(), 1.5, reference},
        {"sourcePu 0", oneBranch(), 0.0, reference},
        {"sourcePu NaN", oneBranch(), std::nan(""), reference},
        {"no branch", Json::array(), 1.0, reference},
        {"501 branches", many, 1.0, reference},
        {"id no text", Json::array({withKey(branch("a", "grid", 0.4, 0, 0, 0, 0), "id", 5)}), 1.0,
         "Netzknoten: Text erforderlich."},
        {"id too long", Json::array({branch(std::string(101, 'x'), "grid", 0.4, 0, 0, 0, 0)}), 1.0,
         "Netzknoten: Text mit höchstens 100 Zeichen erforderlich."},
        {"parent missing", Json::array({withKey(branch("a", "grid", 0.4, 0, 0, 0, 0), "parent", nullptr)}), 1.0,
         "Übergeordneter Knoten: Text mit höchstens 100 Zeichen erforderlich."},
        {"id grid", Json::array({branch("grid", "grid", 0.4, 0, 0, 0, 0)}), 1.0, unique},
        {"id empty", Json::array({branch("", "grid", 0.4, 0, 0, 0, 0)}), 1.0, unique},
        {"id repeated", Json::array({good, good}), 1.0, unique},
        {"kv low", Json::array({branch("a", "grid", 0.04, 0, 0, 0, 0)}), 1.0,
         "Nennspannung: gültige Zahl von 0,05 bis 100 erforderlich."},
        {"rOhm negative", Json::array({branch("a", "grid", 0.4, -1, 0, 0, 0)}), 1.0,
         "Resistanz R: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"xOhm null", Json::array({withKey(branch("a", "grid", 0.4, 0, 0, 0, 0), "xOhm", nullptr)}), 1.0,
         "Reaktanz X: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"pKw high", Json::array({branch("a", "grid", 0.4, 0, 0, 1000001.0, 0)}), 1.0,
         "Wirkleistung P: gültige Zahl von −1.000.000 bis 1.000.000 erforderlich."},
        {"qKvar low", Json::array({branch("a", "grid", 0.4, 0, 0, 0, -1000001.0)}), 1.0,
         "Blindleistung Q: gültige Zahl von −1.000.000 bis 1.000.000 erforderlich."},
        {"two naming each other", Json::array({branch("a", "b", 0.4, 0, 0, 0, 0), branch("b", "a", 0.4, 0, 0, 0, 0)}),
         1.0, ring},
        {"empty parent", Json::array({branch("a", "", 0.4, 0, 0, 0, 0)}), 1.0, ring},
        {"unknown parent", Json::array({good, branch("a", "nowhere", 0.4, 0, 0, 0, 0)}), 1.0, ring},
        {"self parent", Json::array({good, branch("a", "a", 0.4, 0, 0, 0, 0)}), 1.0, ring},
        // Past the nose of the PV curve (r·P = 0.3 pu) the sweep falls below 0.2 pu.
        {"voltage collapse", Json::array({branch("a", "grid", 1.0, 0.2, 0, 1500.0, 0)}), 1.0,
         "Lastfluss: Spannung zu niedrig, kein belastbares Ergebnis."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { solveRadialLoadFlow(c.branches, c.sourcePu); }), c.expected) << c.name;
    }
}

TEST(RadialLoadFlow, NoConvergenceWithinTwoHundredSweeps) {
    // At the nose of the PV curve (r·P = 0.25 pu) the sweep creeps towards 0.5 pu.
    const Json branches = Json::array({branch("a", "grid", 1.0, 0.2, 0.0, 1250.0, 0.0)});
    EXPECT_EQ(sentenceOf([&] { solveRadialLoadFlow(branches, 1.0); }),
              "Lastfluss konvergiert nicht. Netz- und Belastungsdaten prüfen.");
}

TEST(ParkLoadFlow, StoredStudyChecks) {
    // There is no groundPark in this project, and the load flow still runs: the park data only
    // matters for the stamp comparison.
    const Json project = Json::object({{"electricalDesign", {{"cables", Json::array()}}}});
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"passes", [](Json&) {}, ""},
        {"blank source", [](Json& s) { s["network"]["source"] = " \t"; }, "Quelle und Lastfall des Netzes angeben."},
        {"stale stamp", [](Json& s) { s["network"]["inputStamp"] = std::string(64, '0'); }, kParkNetworkStale},
        {"null stamp is none", [](Json& s) { s["network"]["inputStamp"] = nullptr; }, ""},
        {"branch without source",
         [](Json& s) {
             // The first branch keeps its source and only the added one loses it, so the check has
             // to look at every branch, not just the first.
             s["network"]["branches"].push_back(branch("b", "a", 0.4, 0, 0, 0, 0));
             s["network"]["branches"][1]["source"] = "";
         },
         "Impedanz-/Lastfallquelle an jedem Netzknoten ergänzen."},
        // The source check of every branch runs before the range checks.
        {"xOhm null after sources pass",
         [](Json& s) { s["network"]["branches"][0]["xOhm"] = nullptr; },
         "Reaktanz X: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"sourcePu missing", [](Json& s) { s["network"].erase("sourcePu"); }, "Radialnetz oder Bezugsgrößen ungültig."},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the changes edit the study in place.
        Json studies = studiesWith(oneBranch());
        c.change(studies);
        EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studies); }), c.expected) << c.name;
    }
}

TEST(ParkLoadFlow, StampFollowsParkAndCables) {
    Json project = Json::object({{"groundPark", {{"enabled", true}}},
                                 {"electricalDesign", {{"cables", Json::array({{{"id", "c1"}, {"name", "Alt"}}})}}}});
    Json studies = studiesWith(oneBranch());
    const std::string stamp = computeParkCableStamp(project);
    EXPECT_EQ(stamp.size(), 64u);
    // The stamp is the SHA-256 of one compact text holding the cables and the park, so its
    // spelling and key order are part of the stored format. Changing either would make stamps
    // already saved in projects look stale.
    EXPECT_EQ(stamp, sha256Hex(R"({"cables":[{"id":"c1","name":"Alt"}],"park":{"enabled":true}})"));
    studies["network"]["inputStamp"] = stamp;
    EXPECT_NO_THROW(runParkLoadFlow(project, studies));

    // Renaming a cable is enough to make the network stale, although a name has no effect on the
    // load flow: the stamp covers the whole cable record.
    project["electricalDesign"]["cables"][0]["name"] = "Neu";
    EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studies); }), kParkNetworkStale);
    // Without a stamp there is nothing to compare, so the same changed project runs again.
    studies["network"].erase("inputStamp");
    EXPECT_NO_THROW(runParkLoadFlow(project, studies));

    // Missing parts are written as null, so even an empty project has a stamp instead of an error.
    EXPECT_EQ(computeParkCableStamp(Json::object()), sha256Hex(R"({"cables":null,"park":null})"));
}

// Ticking the park review after a take-over, as the report asks once the
// studies changed, leaves the taken-over network current; a network stored
// under the earlier stamp of the whole park stays current too.
TEST(ParkLoadFlow, ReviewTickLeavesTheNetworkCurrent) {
    Json project = Json::object({{"groundPark", {{"enabled", true}, {"inputReview", ""}}},
                                 {"electricalDesign", {{"cables", Json::array({{{"id", "c1"}}})}}}});
    Json studies = studiesWith(oneBranch());
    studies["network"]["inputStamp"] = computeParkCableStamp(project);
    project["groundPark"]["inputReview"] = std::string(64, 'a');
    // The expected text has no inputReview although the project now carries one: the key is left
    // out before hashing, which is why ticking the review cannot change the stamp.
    EXPECT_EQ(computeParkCableStamp(project), sha256Hex(R"({"cables":[{"id":"c1"}],"park":{"enabled":true}})"));
    EXPECT_NO_THROW(runParkLoadFlow(project, studies));

    // Builds the other accepted form of the stamp by hand, with inputReview kept inside the park.
    // It matches only because the 64 letters are the review the project holds at this moment.
    studies["network"]["inputStamp"] =
        sha256Hex(R"({"cables":[{"id":"c1"}],"park":{"enabled":true,"inputReview":")" + std::string(64, 'a') + R"("}})");
    EXPECT_NO_THROW(runParkLoadFlow(project, studies));
    // The enabled flag is part of both stamp forms, so after this change neither fits and the
    // network is stale.
    project["groundPark"]["enabled"] = false;
    EXPECT_EQ(sentenceOf([&] { runParkLoadFlow(project, studies); }), kParkNetworkStale);
}

// ---- an independent reference: nodal admittances, Gauss-Seidel ----------

using Complex = std::complex<double>;

// Holds the same network twice: as JSON in ohms and kW for the solver under test, and per unit for
// the reference. Index i means the same branch in all four lists, so they have to grow together.
struct Tree {
    Json branches = Json::array();
    std::vector<int> parent;  // -1: grid
    std::vector<Complex> z;   // pu
    std::vector<Complex> s;   // pu draw
};

// The fixed seed makes a run repeatable with one standard library. The distribution's algorithm is
// left to the implementation, so another library may build a different tree, and no expected value
// is written down for it.
Tree randomTree(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Tree tree;
    const double levels[] = {0.4, 0.69, 20.0};
    for (int i = 0; i < count; ++i) {
        // About one branch in ten hangs directly under the grid.
        const int p = (i == 0 || unit(random) < 0.1) ? -1 : static_cast<int>(unit(random) * i);
        // Truncating a draw below 1 times 3 gives index 0, 1 or 2; the remainder keeps the index
        // inside the array even if rounding were to give 3.
        const double kv = levels[static_cast<int>(unit(random) * 3) % 3];
        // On a base of 1000 kVA the base impedance in ohms is simply kV squared, for example 400 Ω
        // at 20 kV.
        const double zb = kv * kv;
        // Per unit this lies between 0.0005 and 0.0025. It is never zero, which the reference
        // needs because it divides by the impedance.
        const double r = (0.0005 + 0.002 * unit(random)) * zb;
        const double x = (0.0005 + 0.002 * unit(random)) * zb;
        // The ranges are centred on zero, so the tree mixes nodes that draw power with nodes that
        // feed in.
        const double pKw = -150.0 + 300.0 * unit(random);
        const double qKvar = -60.0 + 120.0 * unit(random);
        tree.branches.push_back(branch("n" + std::to_string(i), p < 0 ? "grid" : "n" + std::to_string(p), kv, r, x,
                                       pKw, qKvar));
        tree.parent.push_back(p);
        tree.z.emplace_back(r / zb, x / zb);
        tree.s.emplace_back(pKw / 1000.0, qKvar / 1000.0);
    }
    return tree;
}

// Node 0 of the admittance matrix is the grid (slack); node i + 1 is branch i.
std::vector<Complex> gaussSeidel(const Tree& tree, double sourcePu) {
    // Solves the node equations for the whole network at once and never walks the tree, so it
    // shares no method with the solver it checks. Each branch adds its admittance to the diagonal
    // of both end nodes and its negative between them.
    const std::size_t n = tree.parent.size() + 1;
    std::vector<std::vector<std::pair<std::size_t, Complex>>> offDiagonal(n);
    std::vector<Complex> diagonal(n);
    for (std::size_t b = 0; b < tree.parent.size(); ++b) {
        const Complex y = 1.0 / tree.z[b];
        // The shift by one turns parent −1 into node 0, the grid. It is added before the cast,
        // since −1 itself would become a huge unsigned index.
        const std::size_t i = b + 1, j = static_cast<std::size_t>(tree.parent[b] + 1);
        diagonal[i] += y;
        diagonal[j] += y;
        offDiagonal[i].emplace_back(j, -y);
        offDiagonal[j].emplace_back(i, -y);
    }
    std::vector<Complex> v(n, Complex(sourcePu, 0.0));
    for (int iteration = 0; iteration < 200000; ++iteration) {
        double change = 0.0;
        // Starts at 1 so that the grid node keeps the source voltage; it is the fixed point the
        // other voltages are measured against.
        for (std::size_t i = 1; i < n; ++i) {
            Complex sum = 0.0;
            for (const auto& [j, y] : offDiagonal[i]) sum += y * v[j];
            // The tree stores the power drawn, while the node equation needs the power fed into
            // the node, hence the sign.
            const Complex injected = -tree.s[i - 1];
            // From S = V · conj(I), the current into the node is conj(S) / conj(V). Subtracting
            // what the neighbours contribute and dividing by the diagonal gives the new voltage,
            // which later nodes in the same pass already use.
            const Complex next = (std::conj(injected) / std::conj(v[i]) - sum) / diagonal[i];
            change = std::max(change, std::abs(next - v[i]));
            v[i] = next;
        }
        // Stops at a change far below the 1e-7 used in the comparison, so what is left of the
        // iteration does not blur the result.
        if (change < 1e-13) break;
    }
    return v;
}

TEST(RadialLoadFlow, AgreesWithNodalGaussSeidelOnARandomTree) {
    const Tree tree = randomTree(20261217u, 100);
    const Json result = solveRadialLoadFlow(tree.branches, 1.02);
    const std::vector<Complex> reference = gaussSeidel(tree, 1.02);
    ASSERT_EQ(result["nodes"].size(), 100u);
    for (const Json& node : result["nodes"]) {
        // The solver returns the nodes layer by layer, so the index is read back from the id:
        // "n42" is branch 42 and therefore node 43 of the reference.
        const std::size_t index = std::stoul(node["id"].get<std::string>().substr(1));
        EXPECT_NEAR(node["voltagePu"].get<double>(), std::abs(reference[index + 1]), 1e-7) << node["id"];
    }
    // The grid power of the reference: S = V0 · conj(Σ y (V0 − Vchild)).
    Complex gridCurrent = 0.0;
    for (std::size_t b = 0; b < tree.parent.size(); ++b) {
        // Only branches directly under the grid carry current out of node 0; power for deeper
        // nodes is already contained in theirs.
        if (tree.parent[b] < 0) gridCurrent += (reference[0] - reference[b + 1]) / tree.z[b];
    }
    EXPECT_NEAR(result["gridKw"].get<double>(), (reference[0] * std::conj(gridCurrent)).real() * 1000.0, 1e-4);
}

}  // namespace
}  // namespace vantero
