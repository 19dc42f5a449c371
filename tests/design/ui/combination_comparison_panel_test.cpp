// The combination comparison panel over a started workspace. The joint
// search is answered by hand (a manual job runner) except where the real
// search's start check is the point.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include "design/combination_fingerprint.hpp"
#include "design/ui/combination_comparison_panel.hpp"
#include "design/ui/ui_application.hpp"
#include "results/analysis_workspace.hpp"
#include "shell/field_list.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// One started job, kept with everything needed to finish it. The test plays the worker and decides
// when the answer arrives, so it can change the workspace in between.
struct PendingRun {
    std::string kind;
    Json input;
    PlanningResultCallback onResult;
    JobFailureCallback onFailure;
};

// Runs the panel against a real controller. Without useManualRunner() a click starts the real
// search, whose answer comes through the dispatcher; with it, runs are only collected in a list.
class CombinationComparisonPanelTest : public test::WorkspaceFixture {
protected:
    std::unique_ptr<CombinationComparisonPanel> panel;
    std::vector<PendingRun> runs;
    std::vector<int> openedSections;

    // The order matters: the application must exist before any widget, and the workspace must be
    // started before the panel takes a reference to its controller.
    void SetUp() override {
        test::designUiApplication();
        WorkspaceFixture::SetUp();
        start();
        // The callback plays the panel's owner: a changed job is handed straight back as the new
        // record. It goes through the panel pointer, which is set only once construction has
        // finished, so it must not be called from the constructor.
        panel = std::make_unique<CombinationComparisonPanel>(*controller, defaultOptimizationJob(),
                                                             [this](const Json& job) { panel->setRecord(job); });
        panel->setOpenSection([this](int section) { openedSections.push_back(section); });
    }
    // The panel refers to the controller, so it has to go before the fixture takes the workspace
    // down.
    void TearDown() override {
        panel.reset();
        WorkspaceFixture::TearDown();
    }
    // Call this before clicking the run button: a search already started is not affected by the
    // exchange.
    void useManualRunner() {
        panel->setJobRunner([this](BackgroundJob&, const std::string& kind, Json input, PlanningResultCallback onResult,
                                   JobFailureCallback onFailure) {
            runs.push_back({kind, std::move(input), std::move(onResult), std::move(onFailure)});
        });
    }
    // One permitted row, one rejected entry and three suggestions that all name the same row.
    // Cards are thus counted per goal, not per row: three cards for one combination.
    Json result() const {
        Json row = Json::object({{"id", "v1|-|0"},  {"name", "Süd · Bestand"}, {"project", controller->project()},
                                 {"kwp", 9.6},      {"acKw", 8},                {"storageKwh", 0},
                                 {"invest", 14000}, {"npv", 3200},              {"autarky", 0.41},
                                 {"pv", 9500},      {"selfUse", 3900},          {"clippingPercent", 0.5},
                                 {"storageAssumption", true}, {"reason", "Bestehende Kombination"}});
        Json suggestions = Json::array();
        for (const char* goal : {"Höchster Projektkapitalwert", "Niedrigste Investition",
                                 "Höchste Eigenversorgung / Erzeugung"}) {
            suggestions.push_back(Json::object({{"goal", goal}, {"id", "v1|-|0"}, {"reason", "einzige Kombination"}}));
        }
        return Json::object({{"rows", Json::array({row})},
                             {"rejected", Json::array({{{"name", "Ost"}, {"reason", "Budget überschritten."}}})},
                             {"suggestions", suggestions},
                             {"assumptionDifferences", Json::array()},
                             {"scope", "Suchraum: 1 Variante."}});
    }
    // Confirms the job and answers the run with the canned result.
    void runAndAnswer() {
        // Confirmed through the box, as a user would, so the job that reaches the runner carries
        // the confirmation.
        panel->confirmedBox()->click();
        useManualRunner();
        panel->runButton()->click();
        ASSERT_EQ(runs.size(), 1u);
        runs.back().onResult(result());
    }
};

TEST_F(CombinationComparisonPanelTest, TheRealSearchRefusesAnUnconfirmedSearchSpace) {
    EXPECT_TRUE(panel->introText().startsWith("1 gespeicherte Belegungsvariante im Suchraum."));
    // The click returns before the answer is delivered, so the busy state can be checked until the
    // dispatcher runs.
    panel->runButton()->click();
    EXPECT_TRUE(panel->busy());
    EXPECT_FALSE(panel->runButton()->isEnabled());
    EXPECT_EQ(panel->runButton()->text(), "Kombinationen werden berechnet …");
    // Works through worker answers until the panel is idle; only then are the message and the
    // button in their final state.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel->busy(); }));
    EXPECT_EQ(panel->errorText(), "Suchraum, vollständige Mehrkosten und Speicherannahmen bestätigen.");
    EXPECT_TRUE(panel->runButton()->isEnabled());
    EXPECT_FALSE(panel->resultShown());
}

// The tick alone is not enough. The refusal has the same wording as for an unconfirmed search, so
// the record is checked first to show that the confirmation did arrive.
TEST_F(CombinationComparisonPanelTest, TheRealSearchRefusesABlankSourceAlsoWhenConfirmed) {
    panel->confirmedBox()->click();
    ASSERT_EQ(panel->record()["confirmed"], true);
    panel->runButton()->click();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel->busy(); }));
    EXPECT_EQ(panel->errorText(), "Suchraum, vollständige Mehrkosten und Speicherannahmen bestätigen.");
}

TEST_F(CombinationComparisonPanelTest, FingerprintFollowsProjectCatalogAndVariants) {
    // Copied on purpose: the method returns a reference to the panel's cached text, which may be
    // replaced after the next change.
    const std::string first = panel->fingerprintComparisonInputs();
    const GroupVariant current = controller->listGroupVariants().front();
    // The panel must build the same text as the free function given the record, the projects by
    // variant id and the catalog. The map holds pointers, so the variant is kept in a local for
    // the length of the call.
    EXPECT_EQ(first, fingerprintComparisonInputs(panel->record(), {{current.id, &current.project}}, controller->catalog()));
    // Nothing changed: the cached text.
    EXPECT_EQ(&panel->fingerprintComparisonInputs(), &panel->fingerprintComparisonInputs());
    Json catalog = controller->catalog();
    catalog["products"].push_back(Json::object({{"id", "wr-x"}, {"category", "inverter"}}));
    controller->setCatalog(catalog);
    const std::string afterCatalog = panel->fingerprintComparisonInputs();
    EXPECT_NE(afterCatalog, first);
    // Compared with the text after the catalog change, not with the first one, so the difference
    // can come only from the new variant.
    controller->createVariant("Ost");
    EXPECT_NE(panel->fingerprintComparisonInputs(), afterCatalog);
    EXPECT_NE(panel->fingerprintComparisonInputs().find("\"entries\":[{"), std::string::npos);
}

TEST_F(CombinationComparisonPanelTest, AnyEditUnticksTheConfirmation) {
    panel->confirmedBox()->click();
    EXPECT_EQ(panel->record()["confirmed"], true);
    EXPECT_TRUE(panel->confirmedBox()->isChecked());
    Json job = panel->record();
    job["budget"] = 25000.0;
    // The job was copied while the box was ticked and still says confirmed. The false that follows
    // is therefore the panel's doing.
    panel->updateSearchSpace(job);
    EXPECT_EQ(panel->record()["confirmed"], false);
    EXPECT_FALSE(panel->confirmedBox()->isChecked());
    // A value the job rules refuse is not written.
    job["budget"] = -1.0;
    // The refusal has to come before anything is written: the budget stays at the 25000 accepted a
    // moment ago.
    EXPECT_THROW(panel->updateSearchSpace(job), FormatError);
    EXPECT_EQ(panel->record()["budget"], 25000.0);
}

TEST_F(CombinationComparisonPanelTest, ThreeGoalsOfOneRowGiveThreeCardsUntilTheProjectChanges) {
    runAndAnswer();
    EXPECT_EQ(runs[0].kind, "joint");
    EXPECT_EQ(runs[0].input["entries"].size(), 1u);
    EXPECT_EQ(runs[0].input["settings"]["confirmed"], true);
    ASSERT_TRUE(panel->resultShown());
    EXPECT_EQ(panel->countsText(), "1 zulässige Kombination · 1 ausgeschlossen");
    EXPECT_EQ(panel->suggestionCards().size(), 3u);
    // An edit inside analysisWorkspace keeps the stamp, and so the result.
    controller->project()["analysisWorkspace"] = Json::object({{"version", 1}, {"journal", nullptr}});
    // The edit above was written directly into the project, so the controller has to be told of it
    // separately.
    controller->markProjectChanged(false);
    // Handing back the same record makes the panel judge again whether its result still fits the
    // project.
    panel->setRecord(panel->record());
    EXPECT_TRUE(panel->resultShown());
    // An edit outside the three keys hides it without a message.
    editCustomer("Neuer Kunde");
    panel->setRecord(panel->record());
    EXPECT_FALSE(panel->resultShown());
    EXPECT_EQ(panel->errorText(), "");
    // Hiding the cards is not the only barrier: a direct call with a row of the outdated result is
    // refused as well.
    EXPECT_THROW(panel->adoptCombinationAsVariant(result()["rows"][0], "Niedrigste Investition"), FormatError);
}

// Unlike an edit made after the result has arrived, which hides it silently, a change during the
// run is reported, since the user is still waiting for an answer.
TEST_F(CombinationComparisonPanelTest, AChangeDuringTheRunDropsTheAnswer) {
    panel->confirmedBox()->click();
    useManualRunner();
    panel->runButton()->click();
    Json catalog = controller->catalog();
    catalog["products"] = Json::array();
    controller->setCatalog(catalog);
    // Arrives after the catalog was replaced. The answer itself is well formed, so it is dropped
    // only because its inputs are outdated, and the panel must still stop being busy.
    runs.back().onResult(result());
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(panel->errorText(), "Projekt, Varianten oder Katalog geändert; erneut vergleichen.");
    EXPECT_FALSE(panel->resultShown());
}

TEST_F(CombinationComparisonPanelTest, AdoptingASuggestionCreatesTheVariantAndOpensVariants) {
    runAndAnswer();
    std::string preset;
    // Receives the proposed name and returns another one. The variant must carry the returned
    // name, not the preset.
    panel->setNameDialog([&](const std::string& name) -> std::optional<std::string> {
        preset = name;
        return std::string("Vorschlag günstig");
    });
    ASSERT_EQ(panel->adoptButtons().size(), 3u);
    // Buttons follow the order of the suggestions, so index 1 is the goal "Niedrigste
    // Investition".
    panel->adoptButtons()[1]->click();
    // The fixture's clock stands at 12:00 UTC without offset.
    EXPECT_EQ(preset, "Niedrigste Investition 12:0");
    bool found = false;
    for (const GroupVariant& v : controller->listGroupVariants()) found |= v.name == "Vorschlag günstig";
    EXPECT_TRUE(found);
    // Exactly one section is opened, and only once.
    EXPECT_EQ(openedSections, std::vector<int>{6});
}

TEST_F(CombinationComparisonPanelTest, CancellingTheNameDialogCreatesNothing) {
    runAndAnswer();
    // No value means cancelled. The one variant left is the one the workspace started with, and no
    // section is opened.
    panel->setNameDialog([](const std::string&) { return std::nullopt; });
    panel->adoptButtons()[0]->click();
    EXPECT_EQ(controller->listGroupVariants().size(), 1u);
    EXPECT_TRUE(openedSections.empty());
}

TEST_F(CombinationComparisonPanelTest, SavesTheCustomerPageAsHtml) {
    runAndAnswer();
    test::ScriptedFileDialogs dialogs;
    // The scripted answer points into the fixture's own directory, where the page is read back
    // below.
    dialogs.answer = QDir(QString::fromStdString(dir.path().string())).filePath(QStringLiteral("kunde.html"));
    setFileDialogs(&dialogs);
    panel->saveButton()->click();
    // The dialogs object is local to this test, so its pointer must be withdrawn before it goes
    // out of scope.
    setFileDialogs(nullptr);
    EXPECT_EQ(dialogs.suggested, "Vantero-Kundenvergleich.html");
    const std::string page = readTextFile(dir.path() / "kunde.html");
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(page.rfind("<!doctype html><html lang=\"de\">", 0), 0u);
    EXPECT_NE(page.find("Vergleich vom 15.03.2026"), std::string::npos);
}

TEST_F(CombinationComparisonPanelTest, CatalogLineAndTheLimitOfSixAlternatives) {
    Json catalog = controller->catalog();
    Json products = Json::array();
    products.push_back(Json::object({{"id", "mod-1"}, {"name", "Modul"}, {"category", "module"}}));
    // 31 inverters are one more than the line lists: it ends with wr-30. The module added before
    // them does not appear, because the line names inverters, not modules.
    for (int i = 1; i <= 31; ++i) {
        products.push_back(Json::object({{"id", "wr-" + std::to_string(i)}, {"name", "WR " + std::to_string(i)},
                                         {"category", "inverter"}}));
    }
    catalog["products"] = products;
    controller->setCatalog(catalog);
    Json job = panel->record();
    // The same inverter six times: entries are counted, whether or not they differ.
    for (int i = 0; i < 6; ++i) {
        job["inverters"].push_back(
            Json::object({{"id", "wr-1"}, {"costDelta", 100.0}, {"replacementCost", 0.0}, {"source", "Angebot"}}));
    }
    panel->updateSearchSpace(job);
    const QString line = panel->catalogIdsText();
    EXPECT_TRUE(line.startsWith("Katalogkennungen: wr-1 · WR 1 | wr-2 · WR 2"));
    EXPECT_TRUE(line.endsWith("wr-30 · WR 30"));
    // 29 separators stand between 30 entries.
    EXPECT_EQ(line.count(" | "), 29);
    EXPECT_EQ(panel->inverterList()->rowCount(), 6);
    EXPECT_FALSE(panel->inverterList()->addButton()->isEnabled());
    // The storage list is still empty and can be extended: a full inverter list does not block it.
    EXPECT_TRUE(panel->storageList()->addButton()->isEnabled());
}

TEST(CombinationVariantName, HourAndMinuteWithoutLeadingZeros) {
    // 2026-03-15T14:07:00Z: 15:07 in Berlin on every machine.
    EXPECT_EQ(defaultCombinationVariantName("Niedrigste Investition", 1773583620000000LL),
              "Niedrigste Investition 15:7");
    // With a clock one hour ahead of UTC the result is again 15:7, so the offset is applied once
    // and not added on top of Berlin time.
    FixedClock berlin(1773583620000000LL, 3600);
    ScopedClock scoped(berlin);
    EXPECT_EQ(defaultCombinationVariantName("Ziel", 1773583620000000LL), "Ziel 15:7");
}

}  // namespace
}  // namespace vantero
