// The state behind the studies panel: defaults without writing, results only
// while their inputs stand, the park take-over with its question, the curve
// import per side and the export object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "parks/electrical_studies.hpp"
#include "parks/electrical_studies_texts.hpp"
#include "parks/protection_selectivity.hpp"
#include "parks/short_circuit.hpp"
#include "parks/grid_studies_panel_state.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The name stays the one newCableRecord gives; ResultsOnlyWhileInputsStand later writes that same
// name back to make a stamp match again.
Json cable(const std::string& id, double voltage, double cosPhi = 1.0) {
    Json c = newCableRecord(id);
    c["length"] = 100.0;
    c["current"] = 50.0;
    c["voltage"] = voltage;
    c["cosPhi"] = cosPhi;
    c["source"] = "Datenblatt";
    return c;
}

// The three cable ids named in the park (col, mv1, ac1) each have a record in
// electricalDesign.cables. Their order matters too: the tests that edit a cable use index 0, which
// is the collector cable.
Json parkProject() {
    Json project = parseJson(R"({"meta": {"title": "Solarpark Ost"},
      "groundPark": {"enabled": true, "collectorCableId": "col",
        "stations": [{"id": "S1", "ratedKva": 1000, "noLoadKw": 1.2, "loadLossKw": 10.5, "mvCableId": "mv1"}],
        "blocks": [{"id": "G1", "units": 2, "unitAcKw": 250.0, "stationId": "S1", "acCableId": "ac1"}]},
      "electricalDesign": {"cables": []}})");
    project["electricalDesign"]["cables"] =
        Json::array({cable("col", 20000.0), cable("mv1", 20000.0), cable("ac1", 800.0, 0.95)});
    return project;
}

// The workspace around the state: stores what onStudies hands over and
// gives the state the new project, answers the dialogs as scripted.
struct Workspace {
    Json project;
    std::unique_ptr<GridStudiesPanelState> state;
    int stores = 0;
    std::vector<std::string> questions;
    bool confirmAnswer = true;
    std::optional<std::string> pickedText;
    bool pickTooLarge = false;
    std::optional<Json> saved;
    std::string savedName;

    // The callbacks capture this, so a Workspace has to stay at its address for as long as its
    // state lives. They also reach through state, which is assigned last, so onStudies can work
    // only once construction is over.
    explicit Workspace(Json p) : project(std::move(p)) {
        GridStudiesCallbacks callbacks;
        callbacks.onStudies = [this](const Json& studies) {
            // The count goes up once per hand-over, which lets tests prove that a refused or
            // cancelled action wrote nothing. The project is updated before the state sees it, so
            // the state reads back exactly what it handed over.
            ++stores;
            project["electricalDesign"]["studies"] = studies;
            state->setProject(project);
        };
        callbacks.confirm = [this](const std::string& question) {
            questions.push_back(question);
            return confirmAnswer;
        };
        callbacks.pickCurveFile = [this]() -> std::optional<std::string> {
            // Two outcomes besides a picked text can be scripted: a throw stands for a file that
            // cannot be taken, an empty optional for a dialog closed without a choice.
            if (pickTooLarge) throw FormatError("Datei ist zu groß.");
            return pickedText;
        };
        callbacks.saveJson = [this](const std::string& name, const Json& value) {
            savedName = name;
            saved = value;
            return true;
        };
        callbacks.shown = [] { return true; };
        state = std::make_unique<GridStudiesPanelState>(project, callbacks);
    }
    // Changes the project without going through onStudies, as another part of the program would,
    // so stores does not move.
    void editElsewhere(const std::function<void(Json&)>& change) {
        change(project);
        state->setProject(project);
    }
    Json studies() const { return state->readElectricalStudies(); }
};

TEST(GridStudiesPanelState, DefaultsWithoutWriting) {
    Workspace w(parkProject());
    const Json studies = w.studies();
    EXPECT_EQ(studies, defaultElectricalStudies());
    EXPECT_EQ(studies["fault"]["voltage"].get<double>(), 400.0);
    EXPECT_EQ(studies["fault"]["voltageFactor"].get<double>(), 1.0);
    EXPECT_EQ(studies["protection"]["requiredRatio"].get<double>(), 1.2);
    EXPECT_EQ(studies["network"]["sourcePu"].get<double>(), 1.0);
    EXPECT_EQ(studies["network"]["branches"], Json::array());
    // The default studies have no source, so the run stops at that rule before it looks at any
    // figures. Neither reading the defaults nor the failed run may leave a studies record in the
    // project.
    w.state->runElectricalStudy("fault");
    EXPECT_EQ(w.state->error(), "Netz-/Trafodaten mit Quelle belegen.");
    EXPECT_EQ(w.stores, 0);
    EXPECT_FALSE(w.project["electricalDesign"].contains("studies"));
}

TEST(GridStudiesPanelState, ResultsOnlyWhileInputsStand) {
    Workspace w(parkProject());
    Json studies = w.studies();
    // With the source given, the next run gets one rule further and stops at the missing grid data
    // instead.
    studies["source"] = "Netzauskunft 2026";
    w.state->storeElectricalStudies(studies);
    EXPECT_EQ(w.stores, 1);
    w.state->runElectricalStudy("fault");
    EXPECT_EQ(w.state->error(), "Netz- und Impedanzdaten vollständig angeben.");
    EXPECT_EQ(w.state->currentResult("fault"), nullptr);

    Json fault = w.studies()["fault"];
    // The grid current is the one figure still missing. At the other defaults it passes straight
    // through, so 10 kA in gives 10 kA out.
    fault["gridKa"] = 10.0;
    w.state->setElectricalStudy("fault", fault);
    w.state->runElectricalStudy("fault");
    EXPECT_FALSE(w.state->error().has_value());
    ASSERT_NE(w.state->currentResult("fault"), nullptr);
    EXPECT_NEAR((*w.state->currentResult("fault"))["threePhaseKa"].get<double>(), 10.0, 1e-12);
    EXPECT_TRUE(w.state->exportAvailable());

    // Any change through the panel drops the results.
    fault["gridRx"] = 0.2;
    w.state->setElectricalStudy("fault", fault);
    EXPECT_EQ(w.state->currentResult("fault"), nullptr);
    EXPECT_FALSE(w.state->exportAvailable());

    // A cable edited elsewhere hides them while they are kept.
    w.state->runElectricalStudy("fault");
    ASSERT_NE(w.state->currentResult("fault"), nullptr);
    // Index 0 is the collector cable. Even its name counts as an input of the stamp, so renaming
    // it is enough to make the result stale.
    w.editElsewhere([](Json& p) { p["electricalDesign"]["cables"][0]["name"] = "Sammelleitung"; });
    EXPECT_EQ(w.state->currentResult("fault"), nullptr);
    EXPECT_FALSE(w.state->exportAvailable());
    // Writing back the original name restores the old stamp, and the result shows again without a
    // new run. This proves that it was hidden and not dropped, unlike after setElectricalStudy
    // above.
    w.editElsewhere([](Json& p) { p["electricalDesign"]["cables"][0]["name"] = "Neue Leitung"; });
    EXPECT_NE(w.state->currentResult("fault"), nullptr);
}

TEST(GridStudiesPanelState, ARunUnderNewInputsDropsResultsOfOldOnes) {
    Workspace w(parkProject());
    Json studies = w.studies();
    studies["source"] = "Netzauskunft";
    studies["fault"]["gridKa"] = 10.0;
    studies["network"]["source"] = "Lastfall";
    // One branch hanging directly on "grid" is enough for a load flow run, so both studies can be
    // computed in this test.
    studies["network"]["branches"] = Json::array({Json::object({{"id", "a"}, {"parent", "grid"}, {"kv", 0.4},
        {"rOhm", 0.01}, {"xOhm", 0.0}, {"pKw", 10.0}, {"qKvar", 0.0}, {"source", "Datenblatt"}})});
    w.state->storeElectricalStudies(studies);
    w.state->runElectricalStudy("fault");
    // The length goes from 100 to 150, so the stored fault result now belongs to an older stamp
    // than the one the network run will set.
    w.editElsewhere([](Json& p) { p["electricalDesign"]["cables"][0]["length"] = 150.0; });
    // The fault result was computed with the cable as it was; it must not
    // turn current again under the stamp of the next run.
    w.state->runElectricalStudy("network");
    EXPECT_NE(w.state->currentResult("network"), nullptr);
    EXPECT_EQ(w.state->currentResult("fault"), nullptr);
    // Under unchanged inputs the other results stay.
    w.state->runElectricalStudy("fault");
    EXPECT_NE(w.state->currentResult("network"), nullptr);
    EXPECT_NE(w.state->currentResult("fault"), nullptr);
}

TEST(GridStudiesPanelState, RefusedRecordIsNotStored) {
    Workspace w(parkProject());
    Json studies = w.studies();
    // One character over the limit of 1500. The refusal comes as an exception from
    // storeElectricalStudies, not through error(), and it must come before onStudies is called.
    studies["source"] = std::string(1501, 'x');
    EXPECT_EQ(sentenceOf([&] { w.state->storeElectricalStudies(studies); }),
              "Studienquelle: Text mit höchstens 1.500 Zeichen erforderlich.");
    EXPECT_EQ(w.stores, 0);
}

TEST(GridStudiesPanelState, ParkTakeOverAsksBeforeReplacing) {
    Workspace w(parkProject());
    // Three cables and one station yield four branches. The network was still empty, so nothing
    // would be lost and no question is asked.
    EXPECT_EQ(w.state->adoptParkNetworkModel(), std::optional<std::size_t>(4));
    EXPECT_TRUE(w.questions.empty());
    EXPECT_EQ(w.stores, 1);
    EXPECT_EQ(w.studies()["network"]["branches"].size(), 4u);
    // The stamp of the park and cables is stored with the branches, so the model can be traced to
    // the inputs it was taken from.
    EXPECT_EQ(w.studies()["network"]["inputStamp"], computeParkCableStamp(w.project));

    Json network = w.studies()["network"];
    // Removing one branch makes the outcomes distinguishable: three branches mean the edited
    // network was kept, four mean the park model replaced it.
    network["branches"].erase(network["branches"].begin());
    w.state->setElectricalStudy("network", network);
    // A declined question gives an empty result and leaves the network alone, so callers must not
    // read the empty optional as a failure only.
    w.confirmAnswer = false;
    EXPECT_EQ(w.state->adoptParkNetworkModel(), std::nullopt);
    EXPECT_EQ(w.questions, std::vector<std::string>{kReplaceNetworkQuestion});
    EXPECT_EQ(w.studies()["network"]["branches"].size(), 3u);
    w.confirmAnswer = true;
    w.state->adoptParkNetworkModel();
    EXPECT_EQ(w.studies()["network"]["branches"].size(), 4u);

    // Here the empty result does come with an error text, because a disabled park has no network
    // to take over.
    w.editElsewhere([](Json& p) { p["groundPark"]["enabled"] = false; });
    EXPECT_EQ(w.state->adoptParkNetworkModel(), std::nullopt);
    EXPECT_EQ(w.state->error(), "Zuerst die Parkelektrik zuordnen.");
}

TEST(GridStudiesPanelState, CurveImportReplacesOneSide) {
    Workspace w(parkProject());
    Json protection = w.studies()["protection"];
    protection["source"] = "Katalog";
    // The upstream side gets a point of its own so that the test can see it survive an import into
    // the downstream side.
    protection["upstream"] = Json::array({Json::object({{"current", 10.0}, {"min", 1.0}, {"max", 2.0}})});
    w.state->setElectricalStudy("protection", protection);

    // Fields are split at semicolons and decimals use a comma, so the first row means 100 A with
    // times from 0.5 to 1.0 s. The heading is not counted, which leaves two points.
    w.pickedText = "A;min_s;max_s\n100;0,5;1,0\n1000;0,05;0,1\n";
    w.state->importProtectionCurve("downstream");
    const Json stored = w.studies()["protection"];
    EXPECT_EQ(stored["downstream"].size(), 2u);
    EXPECT_EQ(stored["upstream"], protection["upstream"]);
    EXPECT_EQ(stored["source"], "Katalog");

    // The next three imports end in a short row, an oversized file and a cancelled choice. None of
    // them may store anything, so the count taken here has to hold at the end.
    const int stores = w.stores;
    w.pickedText = "A;min_s;max_s\n100;0,5\n";
    w.state->importProtectionCurve("downstream");
    EXPECT_EQ(w.state->error(), "Drei Kennlinienspalten erforderlich.");
    EXPECT_EQ(w.studies()["protection"], stored);
    w.pickTooLarge = true;
    w.state->importProtectionCurve("upstream");
    EXPECT_EQ(w.state->error(), "Datei ist zu groß.");
    w.pickTooLarge = false;
    w.pickedText.reset();
    w.state->importProtectionCurve("upstream");
    EXPECT_EQ(w.stores, stores);
}

TEST(GridStudiesPanelState, ExportHoldsInputsAndNullForStudiesNotRun) {
    // 2026-12-17T10:20:30.123456Z, one hour east of UTC.
    const FixedClock clock(1797502830123456, 3600);
    const ScopedClock scoped(clock);
    Workspace w(parkProject());
    Json studies = w.studies();
    studies["source"] = "Netzauskunft";
    studies["fault"]["gridKa"] = 10.0;
    w.state->storeElectricalStudies(studies);
    EXPECT_FALSE(w.state->exportElectricalStudies());  // nothing run yet
    w.state->runElectricalStudy("fault");
    ASSERT_TRUE(w.state->exportElectricalStudies());
    EXPECT_EQ(w.savedName, "Vantero-Elektrische-Studie.json");
    // The assertion above also guards this access: saved is filled by the saveJson callback, so it
    // holds a value once the export has reported success.
    const Json& e = *w.saved;
    std::vector<std::string> keys;
    for (const auto& [key, value] : e.items()) keys.push_back(key);
    // Comparing a list pins the order of the keys as well as their presence. Studies that were not
    // run keep their key and carry null.
    EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "project", "inputStamp", "inputs", "fault", "protection",
                                              "network"}));
    // 10:20 UTC plus one hour is 11:20 local time, written without any offset suffix.
    EXPECT_EQ(e["createdAt"], "2026-12-17T11:20:30.123456");
    EXPECT_EQ(e["project"]["title"], "Solarpark Ost");
    EXPECT_EQ(e["inputStamp"], computeParkCableStamp(w.project));
    EXPECT_EQ(e["inputs"], w.studies());
    EXPECT_NEAR(e["fault"]["threePhaseKa"].get<double>(), 10.0, 1e-12);
    EXPECT_TRUE(e["protection"].is_null());
    EXPECT_TRUE(e["network"].is_null());
}

TEST(GridStudiesPanelState, LocalTimestamp) {
    // The fraction has three digits when the microseconds are whole milliseconds and six
    // otherwise: 123000 becomes .123, 123456 stays .123456, and zero still prints .000. An offset
    // of -7200 seconds turns 10:20 into 08:20.
    EXPECT_EQ(formatLocalTimestamp(1797502830123000, 0), "2026-12-17T10:20:30.123");
    EXPECT_EQ(formatLocalTimestamp(1797502830123456, -7200), "2026-12-17T08:20:30.123456");
    EXPECT_EQ(formatLocalTimestamp(0, 0), "1970-01-01T00:00:00.000");
}

TEST(ElectricalStudiesTexts, ResultLines) {
    // The line can be checked by hand: R 0.0038 and X 0.0265 give an impedance of about 0.0268 Ω,
    // and 1.1 × 400 V / (√3 × 0.0268 Ω) is about 9.49 kA.
    const Json fault = computeThreePhaseFault(0, 0, 20.0, 0.1, 630.0, 6.5, 6.0, 400.0, 1.1);
    EXPECT_EQ(describeShortCircuitResult(fault), "9,490 kA · R 0,0038 Ω · X 0,0265 Ω");
    const auto point = [](double c, double lo, double hi) {
        return Json::object({{"current", c}, {"min", lo}, {"max", hi}});
    };
    // The ratio sets the upstream minimum time against the downstream maximum time. At 1000 A that
    // is 0.08 / 0.1 = 0.8, below the required 1.2.
    const Json down = Json::array({point(100.0, 0.5, 1.0), point(1000.0, 0.05, 0.1)});
    const Json up = Json::array({point(100.0, 1.5, 3.0), point(1000.0, 0.08, 0.2)});
    EXPECT_EQ(describeSelectivityResult(compareTripTimeEnvelopes(down, up, 200.0, 1000.0, 1.2)),
              "Zeitabstand nicht eingehalten · kleinstes Verhältnis 0,8");
    // Both minimum times are twice the downstream maximum (2.0 to 1.0 and 0.2 to 0.1), so the
    // ratio is 2 and the required 1.2 is met.
    const Json slow = Json::array({point(100.0, 2.0, 4.0), point(1000.0, 0.2, 0.4)});
    EXPECT_EQ(describeSelectivityResult(compareTripTimeEnvelopes(down, slow, 200.0, 1000.0, 1.2)),
              "Zeitabstand im untersuchten Bereich eingehalten · kleinstes Verhältnis 2");
    const Json flow = parseJson(R"({"gridKw": 1010.20512, "lossKw": 10.20512, "iterations": 6})");
    EXPECT_EQ(describeLoadFlowResult(flow), "Netzbezug 1.010,21 kW · Verluste 10,21 kW · 6 Iterationen");
    const Json node = parseJson(R"({"voltageKv": 19.79796, "voltagePu": 0.9898979, "currentA": 29.16214, "lossKw": 10.20512})");
    EXPECT_EQ(describeLoadFlowNode(node), "19,798 kV · 99,0 % · 29,2 A · 10,21 kW Verlust");
    // Missing figures become dashes while the units stay, so a node without results keeps the
    // shape of its line.
    EXPECT_EQ(describeLoadFlowNode(Json::object()), "– kV · – % · – A · – kW Verlust");
}

}  // namespace
}  // namespace vantero
