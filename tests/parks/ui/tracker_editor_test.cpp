// The tracker editor of a planner area offscreen: switching on writes the
// default record and the tracker geometry, the review needs a source and
// goes stale with the data it confirmed, only geometry moves the placed
// modules, switching off touches only `enabled`.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QLineEdit>

#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"
#include "parks/ui/tracker_editor.hpp"
#include "shell/german_number_field.hpp"
#include "support/number_field_typing.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

Json area() {
    return Json::object({{"id", "f1"},
                         {"polygon", Json::array({Json::array({0.0, 0.0}), Json::array({40.0, 0.0}),
                                                  Json::array({40.0, 30.0})})},
                         {"mounting", "flat"},
                         {"tilt", 15.0},
                         {"azimuth", 0.0}});
}

Json plannerRecord() {
    return Json::object({{"spec", Json::object({{"width", 1.13}, {"height", 2.28}})},
                         {"orientation", "portrait"},
                         {"gap", 0.02},
                         {"shadingEnabled", false},
                         {"shadingModel", "simple"}});
}

// The owner of the editor: its commit step counts and hands the working
// copies back, as the site planner's refresh does.
struct Planner {
    QApplication& app = test::testApplication();
    Json roof = area();
    Json planner = plannerRecord();
    int commits = 0;
    // Whether the last commit said it moves the placed modules.
    bool movesModules = false;
    TrackerEditor editor{roof, planner, [this](bool moves) {
                             ++commits;
                             movesModules = moves;
                             editor.rebind(roof, planner);
                         }};
};

bool detailsShown(const TrackerEditor& editor) { return editor.maxAngleField()->isVisibleTo(&editor); }

TEST(TrackerEditor, SwitchingOnWritesTheDefaultRecordAndTheTrackerGeometry) {
    struct Case {
        const char* name;
        Json table;  // the area's own table, null for none
        Json expectedTable;
    };
    const Json own = Json::object({{"columns", 6}, {"rows", 1}, {"gap", 0.3}});
    const Case cases[] = {
        {"area without table", Json(), defaultTableGrid()},
        {"area with its own table", own, own},
    };
    for (const Case& c : cases) {
        Planner p;
        if (!c.table.is_null()) p.roof["table"] = c.table;
        p.editor.rebind(p.roof, p.planner);
        EXPECT_FALSE(p.editor.enabledSwitch()->isChecked()) << c.name;
        EXPECT_FALSE(detailsShown(p.editor)) << c.name;

        p.editor.enabledSwitch()->click();
        EXPECT_EQ(p.commits, 1) << c.name;
        EXPECT_EQ(p.roof["tracker"], defaultTrackerRecord()) << c.name;
        EXPECT_EQ(p.roof["mounting"], "ground") << c.name;
        EXPECT_EQ(p.roof["tilt"], Json(0.0)) << c.name;
        EXPECT_EQ(p.roof["azimuth"], Json(-90.0)) << c.name;
        EXPECT_EQ(p.roof["table"], c.expectedTable) << c.name;
        EXPECT_EQ(p.planner["shadingEnabled"], true) << c.name;
        EXPECT_EQ(p.planner["shadingModel"], "scene3d") << c.name;
        // The record's values are shown.
        EXPECT_TRUE(detailsShown(p.editor)) << c.name;
        EXPECT_EQ(p.editor.maxAngleField()->lineEdit()->text(), "60") << c.name;
        EXPECT_TRUE(p.editor.backtrackSwitch()->isChecked()) << c.name;
        EXPECT_EQ(p.editor.sourceField()->lineEdit()->text(), "") << c.name;
        EXPECT_FALSE(p.editor.confirmedBox()->isChecked()) << c.name;
    }
}

TEST(TrackerEditor, ReviewNeedsASourceAndGoesStaleAfterAnAngleChange) {
    Planner p;
    p.editor.enabledSwitch()->click();
    QCheckBox* confirmed = p.editor.confirmedBox();
    EXPECT_FALSE(confirmed->isEnabled());
    confirmed->click();  // disabled: nothing is written
    EXPECT_EQ(p.roof["tracker"]["confirmed"], false);

    test::retypeNumberField(p.editor.sourceField(), QStringLiteral("   "));
    EXPECT_FALSE(confirmed->isEnabled()) << "a blank source";
    test::retypeNumberField(p.editor.sourceField(), QStringLiteral("Hersteller A · Datenblatt 2026"));
    EXPECT_EQ(p.roof["tracker"]["source"], "Hersteller A · Datenblatt 2026");
    ASSERT_TRUE(confirmed->isEnabled());

    confirmed->click();
    EXPECT_EQ(p.roof["tracker"]["confirmed"], true);
    EXPECT_EQ(p.roof["tracker"]["review"], computeTrackerReviewStamp(p.roof, p.planner));
    EXPECT_TRUE(isTrackerReviewCurrent(p.roof, p.planner));
    EXPECT_TRUE(confirmed->isChecked());

    // A new angle: the stamp no longer matches and the box shows open.
    const Json stamp = p.roof["tracker"]["review"];
    test::retypeNumberField(p.editor.maxAngleField(), QStringLiteral("55"));
    EXPECT_EQ(p.roof["tracker"]["maxAngle"], Json(55));
    EXPECT_EQ(p.roof["tracker"]["review"], stamp);
    EXPECT_FALSE(isTrackerReviewCurrent(p.roof, p.planner));
    EXPECT_FALSE(confirmed->isChecked());

    // Ticking again confirms the new state; unticking clears the review.
    confirmed->click();
    EXPECT_TRUE(isTrackerReviewCurrent(p.roof, p.planner));
    EXPECT_NE(p.roof["tracker"]["review"], stamp);
    confirmed->click();
    EXPECT_EQ(p.roof["tracker"]["confirmed"], false);
    EXPECT_EQ(p.roof["tracker"]["review"], "");
    EXPECT_FALSE(confirmed->isChecked());
}

// The evidence text and the tick place no module: the planner keeps its
// layout while they are typed and given; geometry places the modules anew.
TEST(TrackerEditor, OnlyGeometryMovesThePlacedModules) {
    struct Case {
        const char* name;
        std::function<void(TrackerEditor&)> act;
        bool moves;
    };
    const Case cases[] = {
        {"swing angle", [](TrackerEditor& e) { test::retypeNumberField(e.maxAngleField(), QStringLiteral("50")); }, true},
        {"backtracking", [](TrackerEditor& e) { e.backtrackSwitch()->click(); }, true},
        {"evidence text",
         [](TrackerEditor& e) { test::retypeNumberField(e.sourceField(), QStringLiteral("Hersteller B · 2027")); }, false},
        {"review tick", [](TrackerEditor& e) { e.confirmedBox()->click(); }, false},
    };
    for (const Case& c : cases) {
        Planner p;
        p.editor.enabledSwitch()->click();
        EXPECT_TRUE(p.movesModules) << c.name << ": switching on";
        test::retypeNumberField(p.editor.sourceField(), QStringLiteral("Hersteller A"));
        const int commits = p.commits;
        c.act(p.editor);
        EXPECT_GT(p.commits, commits) << c.name;
        EXPECT_EQ(p.movesModules, c.moves) << c.name;
    }
}

TEST(TrackerEditor, TheSameValueAgainKeepsTheReviewAndCommitsNothing) {
    Planner p;
    p.editor.enabledSwitch()->click();
    test::retypeNumberField(p.editor.sourceField(), QStringLiteral("Hersteller A"));
    p.editor.confirmedBox()->click();
    ASSERT_TRUE(isTrackerReviewCurrent(p.roof, p.planner));
    struct Case {
        const char* name;
        GermanNumberField* field;
        const char* typed;
    };
    const Case cases[] = {
        {"the same angle", p.editor.maxAngleField(), "60"},
        // The stamp hashes the stored text: 60,0 must not turn 60 into 60.0.
        {"the same angle with a decimal", p.editor.maxAngleField(), "60,0"},
    };
    for (const Case& c : cases) {
        const Json roof = p.roof;
        const int commits = p.commits;
        test::retypeNumberField(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(p.commits, commits) << c.name;
        EXPECT_EQ(p.roof, roof) << c.name;
        EXPECT_TRUE(isTrackerReviewCurrent(p.roof, p.planner)) << c.name;
        EXPECT_TRUE(p.editor.confirmedBox()->isChecked()) << c.name;
    }
}

TEST(TrackerEditor, SwitchingOffChangesOnlyEnabled) {
    Planner p;
    p.editor.enabledSwitch()->click();
    test::retypeNumberField(p.editor.sourceField(), QStringLiteral("Hersteller A"));
    test::retypeNumberField(p.editor.maxAngleField(), QStringLiteral("52,5"));
    p.editor.backtrackSwitch()->click();
    p.editor.confirmedBox()->click();
    // The user turned the area afterwards; switching off keeps that.
    p.roof["azimuth"] = -85.0;
    p.editor.rebind(p.roof, p.planner);
    const Json roofBefore = p.roof;
    const Json plannerBefore = p.planner;
    const int commitsBefore = p.commits;

    p.editor.enabledSwitch()->click();
    EXPECT_EQ(p.commits, commitsBefore + 1);
    Json expected = roofBefore;
    expected["tracker"]["enabled"] = false;
    EXPECT_EQ(p.roof, expected);
    EXPECT_EQ(p.planner, plannerBefore);
    EXPECT_FALSE(detailsShown(p.editor));

    // On again: the values come back as they were.
    p.editor.enabledSwitch()->click();
    EXPECT_EQ(p.roof["tracker"], roofBefore["tracker"]);
    EXPECT_EQ(p.editor.maxAngleField()->lineEdit()->text(), "52,5");
    EXPECT_FALSE(p.editor.backtrackSwitch()->isChecked());
    EXPECT_EQ(p.editor.sourceField()->lineEdit()->text(), "Hersteller A");
}

}  // namespace
}  // namespace vantero
