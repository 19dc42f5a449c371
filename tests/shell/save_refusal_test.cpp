// A refused save over the real controller: its sentence stands in the
// banner below every page until a save succeeds, leads to the field that
// mends it, and "Beenden" asks before the unsaved changes are dropped.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>

#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "controller_screen.hpp"
#include "document/schema_version.hpp"
#include "modal_dialog_answers.hpp"
#include "shell/jump_target.hpp"
#include "shell/save_refusal_banner.hpp"
#include "shell/workspace_page_frame.hpp"
#include "support/load_profile_fixture.hpp"

namespace vantero {
namespace {

using test::answerNextDialog;
using test::ModalDialogSeen;
using vantero::testing::settleEvents;

constexpr const char* kMeasuredRule =
    "Ein gemessener Gesamtlastgang enthält alle Verbraucher; zusätzliche Wärmepumpen-, E-Auto- und "
    "GGV-Profile deaktivieren.";

Json measuredProfile() { return parseLoadProfileCsv(test::hourlyLoadProfileCsv()); }

class SaveRefusal : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768)); }
    void autosave() {
        passAutosaveDelay();
        ASSERT_TRUE(dispatcher->runUntil([this] { return !c().saveRunning(); }));
        settleEvents();
    }
    SaveRefusalBanner* banner() const { return screen->saveRefusalBanner(); }
};

TEST_F(SaveRefusal, ARefusedSaveStandsOnEveryPageLeadsToTheFieldAndMakesQuittingAsk) {
    ASSERT_FALSE(banner()->isVisible());
    // Broken past the edit check, as an editor that writes in place could.
    Json& project = c().project();
    project["consumption"]["measured"] = measuredProfile();
    project["consumption"]["profile"] = "measured";
    Json ggv = defaultGgvSection(project);
    project["ggv"] = ggv;
    c().markProjectChanged();
    autosave();
    EXPECT_EQ(c().status(), std::string(kStatusSaveFailedPrefix) + kMeasuredRule);
    for (int section : {0, 3, 7}) {
        screen->selectWorkspaceSection(section);
        settleEvents();
        EXPECT_TRUE(banner()->isVisible()) << section;
    }
    EXPECT_EQ(banner()->text()->text().toStdString(),
              std::string("Nicht gespeichert: ") + kMeasuredRule +
                  " Oder unter „Lastprofil“ ein Standardprofil wählen. Gespeichert bleibt der letzte gültige Stand.");
    ASSERT_TRUE(banner()->jumpButton()->isVisible());
    banner()->jumpButton()->click();
    settleEvents();
    EXPECT_EQ(screen->sectionIndex(), 3);
    EXPECT_EQ(screen->pageFrame()->jumpTarget()->path(), std::optional<QString>(QStringLiteral("consumption.profile")));

    // "Beenden" asks with the rule's sentence; cancelling keeps the window.
    ModalDialogSeen seen;
    answerNextDialog(QStringLiteral("Abbrechen"), &seen);
    screen->findChild<QAction*>(QStringLiteral("quitAction"))->trigger();
    ASSERT_TRUE(dispatcher->runUntil([this] { return !c().saveRunning(); }));
    settleEvents();
    EXPECT_TRUE(seen.asked);
    EXPECT_EQ(seen.message.toStdString(), std::string("Die letzten Änderungen konnten nicht gespeichert werden: ") +
                                              kMeasuredRule + " Trotzdem beenden?");
    EXPECT_TRUE(screen->isVisible());

    // The mending edit saves, and the banner goes.
    c().setProjectField("ggv.enabled", false);
    autosave();
    EXPECT_EQ(c().status(), kStatusSaved);
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_TRUE(c().saveRefusal().empty());
}

TEST_F(SaveRefusal, ABannerWithoutAFieldOffersNoJump) {
    c().project()["planningWorkflow"]["purpose"] = "falsch";
    c().markProjectChanged(false);
    autosave();
    EXPECT_TRUE(banner()->isVisible());
    EXPECT_EQ(banner()->text()->text().toStdString(),
              "Nicht gespeichert: Planungszweck ungültig. Gespeichert bleibt der letzte gültige Stand.");
    EXPECT_FALSE(banner()->jumpButton()->isVisible());
    // Closing the window asks the same way.
    ModalDialogSeen seen;
    answerNextDialog(QStringLiteral("Abbrechen"), &seen);
    screen->close();
    ASSERT_TRUE(dispatcher->runUntil([this] { return !c().saveRunning(); }));
    settleEvents();
    EXPECT_EQ(seen.message.toStdString(),
              "Die letzten Änderungen konnten nicht gespeichert werden: Planungszweck ungültig. Trotzdem beenden?");
    EXPECT_TRUE(screen->isVisible());
}

}  // namespace
}  // namespace vantero
