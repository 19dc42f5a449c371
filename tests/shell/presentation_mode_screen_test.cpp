// The presentation mode screen: disabled while the example computes, the
// step cards once the results are in, and a close during the computation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "fake_workspace.hpp"
#include "presentation/presentation_mode_state.hpp"
#include "shell/presentation_mode_screen.hpp"

namespace vantero {
namespace {

// Qt allows no widget before an application object exists, so SetUp provides one before any test
// body builds a screen.
struct PresentationModeScreenTest : ::testing::Test {
    void SetUp() override { vantero::testing::ensureTestApplication(); }
};

// Joins the texts of all labels below the card, nested ones included, so a check can look for a
// phrase without knowing which label carries it.
QString cardTexts(QWidget* card) {
    QString out;
    for (QLabel* label : card->findChildren<QLabel*>()) out += label->text() + QStringLiteral("\n");
    return out;
}

TEST_F(PresentationModeScreenTest, WaitsForTheExampleThenWalksThroughTheSteps) {
    // The test drives this dispatcher itself through runUntil, which leaves room to check the
    // loading state before the results arrive.
    auto dispatcher = std::make_shared<ManualDispatcher>();
    bool closed = false;
    PresentationModeScreen screen(testing::referenceDataForTests(), [&closed] { closed = true; }, dispatcher);
    ASSERT_EQ(screen.stepChips().size(), 5u);
    EXPECT_EQ(screen.stepChips()[0]->text(), QStringLiteral("1 · Beispiel wählen"));
    EXPECT_TRUE(screen.stepChips()[0]->isChecked());
    EXPECT_FALSE(screen.progressBar()->isHidden());
    for (QPushButton* chip : screen.stepChips()) EXPECT_FALSE(chip->isEnabled());
    ASSERT_EQ(screen.exampleOptions().size(), 3u);
    EXPECT_FALSE(screen.exampleOptions()[0]->isEnabled());
    EXPECT_FALSE(screen.nextButton()->isEnabled());
    EXPECT_TRUE(screen.backButton()->isHidden());

    ASSERT_TRUE(dispatcher->runUntil([&] { return !screen.state().loading(); }));
    ASSERT_TRUE(screen.state().results()) << screen.state().errorText();
    EXPECT_TRUE(screen.progressBar()->isHidden());
    EXPECT_TRUE(screen.nextButton()->isEnabled());

    screen.nextButton()->click();
    EXPECT_EQ(screen.state().step(), 1);
    EXPECT_TRUE(cardTexts(screen.stepCard()).contains(QStringLiteral("Einfamilienhaus · Steildach")));
    EXPECT_TRUE(cardTexts(screen.stepCard()).contains(QStringLiteral(" kWp")));
    // Chip indexes start at 0, so this goes from step 1 straight to step 3; the chips need not be
    // taken in order.
    screen.stepChips()[3]->click();
    EXPECT_TRUE(cardTexts(screen.stepCard()).contains(QStringLiteral("Ohne Speicher")));
    screen.stepChips()[4]->click();
    ASSERT_NE(screen.sampleReportButton(), nullptr);
    EXPECT_EQ(screen.sampleReportButton()->text(), QStringLiteral("Musterbericht speichern"));
    // Index 4 is the last of the five steps, so there is nothing left for the button to lead to.
    EXPECT_TRUE(screen.nextButton()->isHidden());
    EXPECT_FALSE(closed);
}

TEST_F(PresentationModeScreenTest, CloseDuringTheComputationAppliesNothing) {
    auto dispatcher = std::make_shared<ManualDispatcher>();
    {
        // The inner block destroys the screen while it is still loading. The dispatcher is
        // declared outside and outlives it, so pending work can still run.
        PresentationModeScreen screen(testing::referenceDataForTests(), nullptr, dispatcher);
        EXPECT_TRUE(screen.state().loading());
    }
    // Whatever the worker answers later finds no screen to apply it to.
    dispatcher->runPending();
    // Nothing is compared here: the test passes by getting this far without a crash.
    SUCCEED();
}

}  // namespace
}  // namespace vantero
