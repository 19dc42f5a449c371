/*
 * Runs loadBuildingModels against the planner screen, both with a chosen CityGML file and as a
 * download for the map centre. The call marks the screen as busy and returns; the answer arrives
 * later through the dispatcher, which a test has to run before it can read candidates, message and
 * camera calls. Refused or outdated answers leave the earlier candidates as they are. The file
 * dialog, the camera and the tile server are played by test objects.
 */
#include "planner/building_model_load.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "geodata/building_model_tile_index.hpp"
#include "geodata/citygml_fixtures.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "workspace/files.hpp"
#include "workspace/loopback_server.hpp"
#include "workspace/project_store.hpp"
#include "workspace/temp_dir.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {
namespace {

// Answers at once with the prepared path, or with none as if the user had cancelled, and records
// label and file types for the checks.
class ScriptedFileDialog final : public TextFileDialog {
public:
    std::optional<std::filesystem::path> answer;
    std::string typeLabel;
    std::vector<std::string> extensions;
    std::optional<std::filesystem::path> chooseFile(const std::string& label,
                                                    const std::vector<std::string>& types) override {
        typeLabel = label;
        extensions = types;
        return answer;
    }
};

struct Fit {
    std::size_t points = 0;
    int margin = 0;
    double maxZoom = 0;
};

class BuildingModelLoadTest : public test::PlannerScreenFixture {
protected:
    test::TempDir files;
    ScriptedFileDialog dialog;
    std::vector<Fit> fits;
    BuildingModelLoadContext context;

    void SetUp() override {
        PlannerScreenFixture::SetUp();
        openWith(onePlanner());
        context.fileDialog = &dialog;
        context.fitCamera = [this](const std::vector<LatLng>& points, int margin, double zoom) {
            fits.push_back({points.size(), margin, zoom});
        };
    }

    std::filesystem::path fileWith(const std::string& name, const std::string& bytes) {
        const auto path = files.path() / name;
        writeTextFile(path, bytes);
        return path;
    }

    void finishLoad() {
        // A failed ASSERT in a helper leaves only the helper, not the test that called it.
        ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->geodataBusy; }));
    }
};

TEST_F(BuildingModelLoadTest, ImportedFileWithOneBuildingIsSelectedAndFitted) {
    dialog.answer = fileWith("gable_roof.gml", test::cityGmlFixture("gable_roof"));
    loadBuildingModels(*screen, true, context);
    // Checked before the dispatcher runs: the load is under way and no answer has been handled
    // yet.
    EXPECT_TRUE(screen->geodataBusy);
    EXPECT_EQ(screen->plannerMessage, kBuildingModelsLoading);
    EXPECT_EQ(dialog.typeLabel, "3D-Gebäudemodell (CityGML)");
    EXPECT_EQ(dialog.extensions, (std::vector<std::string>{"gml", "xml", "zip"}));
    finishLoad();
    ASSERT_EQ(screen->buildingCandidates.size(), 1u);
    ASSERT_TRUE(screen->selectedBuilding.has_value());
    EXPECT_EQ((*screen->selectedBuilding)["source"], "CityGML · gable_roof.gml");
    EXPECT_EQ(screen->plannerMessage, "1 Gebäude mit 3D-Dachflächen. Gebäude auswählen und Dachflächen übernehmen.");
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].points, 4u);
    EXPECT_EQ(fits[0].margin, 40);
    EXPECT_EQ(fits[0].maxZoom, 20.0);
}

TEST_F(BuildingModelLoadTest, SeveralBuildingsSelectNone) {
    const std::string gable = test::cityGmlFixture("gable_roof");
    const std::string hip = test::cityGmlFixture("hip_roof");
    const auto member = [](const std::string& doc) {
        const auto start = doc.find("<core:cityObjectMember>");
        // 24 is the length of the closing tag, so the cut ends behind it and the two members can
        // be joined into one model.
        const auto end = doc.find("</core:cityObjectMember>") + 24;
        return doc.substr(start, end - start);
    };
    dialog.answer = fileWith("two.gml", test::cityModelXml(member(gable) + member(hip)));
    loadBuildingModels(*screen, true, context);
    finishLoad();
    EXPECT_EQ(screen->buildingCandidates.size(), 2u);
    EXPECT_FALSE(screen->selectedBuilding.has_value());
    // Four points per building: the camera takes in both candidates although none is selected.
    EXPECT_EQ(fits.at(0).points, 8u);
}

TEST_F(BuildingModelLoadTest, CancelledDialogAndRefusedFiles) {
    // A candidate from an earlier load, which neither a cancelled dialog nor a refused file may
    // remove.
    screen->buildingCandidates = Json::array({Json::object({{"id", "kept"}})});
    loadBuildingModels(*screen, true, context);
    EXPECT_FALSE(screen->geodataBusy);
    EXPECT_EQ(screen->plannerMessage, "");
    EXPECT_EQ(screen->buildingCandidates.size(), 1u);

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no buildings", test::cityModelXml(""), "Keine CityGML-Gebäude gefunden. LoD2 mit Dachflächen verwenden."},
        {"doctype", "<!DOCTYPE a><a/>", "XML mit Dokumenttyp oder Entitäten wird nicht unterstützt."},
        {"roof type 9999", [] {
             std::string doc = test::cityGmlFixture("gable_roof");
             // Changes the first 3100 only; the file can still be parsed but ends in the sentence
             // for no roof faces.
             return doc.replace(doc.find("3100"), 4, "9999");
         }(),
         kNoRoofFacesFound},
    };
    for (const Case& c : cases) {
        dialog.answer = fileWith("case.gml", c.bytes);
        loadBuildingModels(*screen, true, context);
        finishLoad();
        EXPECT_EQ(screen->plannerMessage, c.message) << c.name;
        EXPECT_EQ(screen->buildingCandidates.size(), 1u) << c.name;
    }
    // Too large before anything is read.
    const auto big = files.path() / "big.gml";
    { std::ofstream(big, std::ios::binary); }
    // Grows the empty file to 96 × 1024 × 1024 + 1 bytes without writing content. The refusal
    // comes at once, so geodataBusy is already false with no dispatcher run.
    std::filesystem::resize_file(big, 100663297);
    dialog.answer = big;
    loadBuildingModels(*screen, true, context);
    EXPECT_FALSE(screen->geodataBusy);
    EXPECT_EQ(screen->plannerMessage, "3D-Datei zu groß.");
}

TEST_F(BuildingModelLoadTest, AnAnswerAfterUndoChangesNothing) {
    screen->planner["margin"] = 0.4;
    // A committed edit gives the undo below a step to take back.
    commitPlannerEdit(*screen);
    dialog.answer = fileWith("gable_roof.gml", test::cityGmlFixture("gable_roof"));
    loadBuildingModels(*screen, true, context);
    applyUndoStep(*screen, UndoDirection::Backward);
    EXPECT_FALSE(screen->geodataBusy);
    // A newer request runs when the old answer arrives.
    dialog.answer = fileWith("flat_roof.gml", test::cityGmlFixture("flat_roof"));
    loadBuildingModels(*screen, true, context);
    ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->geodataBusy; }));
    ASSERT_EQ(screen->buildingCandidates.size(), 1u);
    EXPECT_EQ(screen->buildingCandidates[0]["id"], "DEBW_FLAT");
    // One camera call, that of the flat roof: the dropped answer did not move the map either.
    EXPECT_EQ(fits.size(), 1u);
}

TEST_F(BuildingModelLoadTest, AClosedScreenDropsTheAnswer) {
    dialog.answer = fileWith("gable_roof.gml", test::cityGmlFixture("gable_roof"));
    const auto load = loadBuildingModels(*screen, true, context);
    view.shown = false;
    load->cancel();
    // Waits for the end of the load itself; checking earlier would pass even if a late answer were
    // still to come.
    ASSERT_TRUE(dispatcher->runUntil([&load] { return load->ended(); }));
    EXPECT_TRUE(screen->buildingCandidates.empty());
    EXPECT_TRUE(fits.empty());
}

TEST_F(BuildingModelLoadTest, DownloadsForTheMapCentre) {
    // This point is refused for its region, so no server is needed for the first half.
    context.mapCentre = LatLng{49.86, 8.0};
    loadBuildingModels(*screen, false, context);
    finishLoad();
    EXPECT_EQ(screen->plannerMessage, kLod2RegionUnsupported);

    // A North Rhine-Westphalia tile without buildings near the centre.
    test::LoopbackServer loopback;
    std::string asked;
    // The handler runs on a thread of the server; asked is read only after finishLoad, when the
    // answer has been taken in.
    loopback.server().Get("/produkte/geobasis/3dg/lod2_gml/lod2_gml/(.*)",
                          [&asked](const httplib::Request& req, httplib::Response& res) {
                              asked = req.path;
                              res.set_content(test::cityGmlFixture("gable_roof"), "application/xml");
                          });
    loopback.start();
    // Points the service host at the local server, so the download stays on this machine.
    writeSetting(controller->store(), kSettingLod2NrwServiceHost, loopback.url(""));
    context.mapCentre = LatLng{51.5, 7.4};
    loadBuildingModels(*screen, false, context);
    finishLoad();
    EXPECT_EQ(asked, nrwLod2Path(51.5, 7.4));
    EXPECT_EQ(screen->plannerMessage, kNoRoofFacesFound);
    EXPECT_TRUE(fits.empty());
}

}  // namespace
}  // namespace vantero
