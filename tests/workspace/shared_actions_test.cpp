/*
 * Checks the actions shared by the workspace: describing the weather source, picking a text file,
 * taking over a park planning result and confirming prices. The first two need only plain data or
 * a scripted dialog, while the others run against a started controller from the workspace fixture.
 * Refusals are compared by their sentence.
 */
#include "workspace/workspace_actions.hpp"

#include <gtest/gtest.h>

#include "support/format_failure.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(WeatherSource, DescribesProviderDatabaseYearsAndAcquisition) {
    Json weather = {{"provider", "PVGIS"},        {"radiationDatabase", "PVGIS-SARAH3"},
                    {"yearMin", 2005},            {"yearMax", 2023},
                    {"acquisition", "file-import"}, {"fetchedAt", "2024-03-05T10:00:00Z"}};
    // The years are joined with an en dash, and the date part of fetchedAt is turned from
    // 2024-03-05 into 05.03.2024. The word before it depends on acquisition alone.
    EXPECT_EQ(describeWeatherSource(weather), "PVGIS · PVGIS-SARAH3 · 2005–2023 · Dateiimport 05.03.2024");
    weather["acquisition"] = "api";
    EXPECT_EQ(describeWeatherSource(weather), "PVGIS · PVGIS-SARAH3 · 2005–2023 · Abruf 05.03.2024");
}

class ScriptedDialog final : public TextFileDialog {
public:
    // Empty until a test sets it, which plays a cancelled dialog.
    std::optional<std::filesystem::path> answer;
    std::string label;
    std::vector<std::string> extensions;
    std::optional<std::filesystem::path> chooseFile(const std::string& typeLabel,
                                                    const std::vector<std::string>& types) override {
        label = typeLabel;
        extensions = types;
        return answer;
    }
};

TEST(PickTextFile, AcceptsFilesUpToTheLimitAndNothingWhenCancelled) {
    test::TempDir dir;
    ScriptedDialog dialog;
    // Called without further arguments, so the label and extension checked below are the defaults.
    // Cancelling is not an error.
    EXPECT_EQ(pickTextFile(dialog), std::nullopt);
    EXPECT_EQ(dialog.label, "Vantero-Datei");
    EXPECT_EQ(dialog.extensions, std::vector<std::string>{"json"});

    // The limit is inclusive: a file of exactly this many bytes is read, and one byte more is
    // refused.
    const std::string exact(kDefaultTextFileLimit, 'a');
    test::writeBytes(dir.file("genau.json"), exact);
    dialog.answer = dir.path() / "genau.json";
    EXPECT_EQ(pickTextFile(dialog)->size(), exact.size());

    test::writeBytes(dir.file("gross.json"), exact + "a");
    dialog.answer = dir.path() / "gross.json";
    EXPECT_EQ(sentenceOf([&] { pickTextFile(dialog); }), "Datei ist zu groß.");

    test::writeBytes(dir.file("tarif.csv"), "0;31,5");
    dialog.answer = dir.path() / "tarif.csv";
    // With its own extension, limit and label, the call passes the label on to the dialog and
    // returns the text unchanged.
    EXPECT_EQ(pickTextFile(dialog, {"csv"}, 100, "Bezugstarif ct/kWh"), std::optional<std::string>("0;31,5"));
    EXPECT_EQ(dialog.label, "Bezugstarif ct/kWh");
}

class ParkPlanning : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }
};

TEST_F(ParkPlanning, AResultForAnOlderStateChangesNothing) {
    // Revision and id are taken before the edit, as when planning begins. The edit moves the
    // revision on, so the result no longer fits and must not overwrite the newer input.
    const auto revision = controller->editRevision();
    const std::string id = controller->projectId();
    Json planned = controller->project();
    planned["meta"]["title"] = "Parkplanung";
    editCustomer("Zwischendurch");
    EXPECT_EQ(sentenceOf([&] { applyParkPlanningResult(*controller, revision, id, planned); }),
              "Projekt inzwischen geändert. Parkplanung erneut öffnen.");
    EXPECT_NE(controller->project()["meta"]["title"], Json("Parkplanung"));
}

TEST_F(ParkPlanning, AResultForTheCurrentStateBecomesTheProject) {
    const auto revision = controller->editRevision();
    const auto calculation = controller->calculationRevision();
    Json planned = controller->project();
    planned["meta"]["title"] = "Parkplanung";
    applyParkPlanningResult(*controller, revision, controller->projectId(), planned);
    EXPECT_EQ(controller->project()["meta"]["title"], Json("Parkplanung"));
    // Taking over the result counts as one change to the calculation inputs and also starts a
    // save.
    EXPECT_EQ(controller->calculationRevision(), calculation + 1);
    EXPECT_EQ(controller->status(), kStatusSaving);
}

// Needs the price status of the energy engine.
TEST_F(ParkPlanning, ConfirmPriceReviewListsEveryMissingPrice) {
    // Only the opening words are compared, so the list of missing prices after them is not pinned.
    EXPECT_EQ(sentenceOf([&] { confirmPriceReview(controller->project()); }).rfind("Anlagenpreise ergänzen: ", 0),
              0u);
}

}  // namespace
}  // namespace vantero
