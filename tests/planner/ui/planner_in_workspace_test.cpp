// The planner inside the workspace window at 1440 × 900: one scrolling page,
// the wheel over the map, "Belegung übernehmen" in view, "Fortsetzen"
// leading to the map and its action row, and Ctrl+Z taking back the latest
// step, the planner's or the building check's.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "layout/geo_fixture.hpp"
#include "planner/building_check_actions.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/said_edit.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "planner/ui/planner_page.hpp"
#include "shell/controller_model.hpp"
#include "shell/map/map_fixture.hpp"
#include "shell/map/map_view.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/project_store.hpp"

namespace vantero {
namespace {

// One pass can post further events, such as a layout request made while a page is being shown, so
// four passes run. Outside a running event loop processEvents leaves deferred deletions pending;
// sendPostedEvents carries them out, so that a later findChildren doesn't meet widgets already
// released with deleteLater.
void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fixture hands its controller to the model and shows the real window on top of it. From then
// on the tests reach the project through model->workspaceController(), since the controller member
// has been moved from.
class PlannerInWorkspaceTest : public test::WorkspaceFixture {
protected:
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<WorkspaceScreen> screen;
    testing::TileServer server;

    void SetUp() override {
        testing::ensureMapTestApplication();
        WorkspaceFixture::SetUp();
        start();
        // Both tile hosts point at the local server, so the maps ask it for tiles instead of a
        // public host. The settings must be in the store before the window is built.
        writeSetting(controller->store(), kSettingEsriTileHost, server.host() + "/esri");
        writeSetting(controller->store(), kSettingOsmTileHost, server.host() + "/osm");
        Json& project = controller->project();
        project["system"]["installationType"] = "rooftop";
        project["location"]["lat"] = test::kOrigin.lat;
        project["location"]["lon"] = test::kOrigin.lng;
        project["planner"] = test::basePlanner();
        project["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
        // A study without a building check: what the roof step has left is
        // placing and adopting, at the map.
        project["planningWorkflow"]["purpose"] = "sensitivity";
        // The project was edited through a plain reference, so the controller has to be told of
        // the change. This and the edits above must come before the move in the next line.
        controller->markProjectChanged();
        model = std::make_unique<ControllerModel>(std::move(controller));
        screen = std::make_unique<WorkspaceScreen>(*model);
        screen->resize(1440, 900);
        screen->show();
        settle();
    }
    // The order matters: a layout still running is waited out while the page lives, then the
    // window goes, then the model it was built on. The settle between them lets deferred deletions
    // run while the model still exists.
    void TearDown() override {
        if (PlannerPage* p = planner(); p && p->state()) {
            dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        }
        screen.reset();
        settle();
        model.reset();
        WorkspaceFixture::TearDown();
    }

    // Null while another section's page is shown or the window is gone. Fetch the pointer again
    // after each change of section, as the page behind it may be a different one.
    PlannerPage* planner() const {
        return screen ? qobject_cast<PlannerPage*>(screen->pageFrame()->page()) : nullptr;
    }
    // The planner, its layout placed.
    PlannerPage* openPlacedPlanner() {
        screen->selectWorkspaceSection(1);
        settle();
        PlannerPage* p = planner();
        if (p == nullptr) return nullptr;
        // The click may return before the modules are placed. Results are read only once
        // layoutBusy has dropped, and settle then lets the widgets catch up.
        p->placeButton()->click();
        dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        settle();
        return p;
    }
    // The part of w the page area shows, in the page area's viewport.
    QRect shownPart(QWidget* w) const {
        QWidget* viewport = screen->pageArea()->viewport();
        // The rectangle is moved into viewport coordinates and cut at its edges. A widget 200 high
        // whose top lies 50 above the viewport gets y = -50 and keeps 150 rows; one wholly outside
        // gives an empty rectangle.
        const QRect inViewport(w->mapTo(viewport, QPoint(0, 0)), w->size());
        return inViewport.intersected(viewport->rect());
    }
    // Cutting can only shrink a rectangle, so an equal size means nothing was cut off. The window
    // is checked as well, because lying inside the viewport alone doesn't prove that the window
    // shows that part.
    bool fullyShown(QWidget* w) const {
        return w->isVisible() && shownPart(w).size() == w->size() &&
               screen->rect().contains(QRect(w->mapTo(screen.get(), QPoint(0, 0)), w->size()));
    }
};

TEST_F(PlannerInWorkspaceTest, OnePageScrollsAndTheAdoptionButtonIsInViewWhenThePlannerOpens) {
    PlannerPage* p = openPlacedPlanner();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->state()->planner["layoutReady"], Json(true));
    // The bar must still stand at the top, otherwise the buttons could be in view only because
    // something had scrolled to them.
    EXPECT_EQ(screen->pageArea()->verticalScrollBar()->value(), 0);
    // A scroll area inside the planner would be a second scroller within the page area's own.
    EXPECT_TRUE(p->findChildren<QScrollArea*>().isEmpty());
    EXPECT_TRUE(fullyShown(p->adoptButton()));
    EXPECT_TRUE(fullyShown(p->placeButton()));
}

TEST_F(PlannerInWorkspaceTest, TheWheelOverTheUnfocusedMapScrollsThePage) {
    PlannerPage* p = openPlacedPlanner();
    ASSERT_NE(p, nullptr);
    MapView& map = p->mapArea()->map();
    // This is the precondition of the case: the test speaks only for a map without focus.
    ASSERT_FALSE(map.hasFocus());
    const double zoom = map.camera().zoom();
    QScrollBar* bar = screen->pageArea()->verticalScrollBar();
    // On a page that fits the window the bar could not move, and the last check would fail for the
    // wrong reason.
    ASSERT_GT(bar->maximum(), 0);
    const QPointF at(map.width() / 2.0, 40);
    // An angle delta of -120 is one notch towards the user, which scrolls down. The pixel delta
    // stays empty, as with a plain mouse wheel.
    QWheelEvent wheel(at, map.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The event goes to the map itself. Qt passes a wheel event that a widget ignores on to its
    // parents, and that is how it can reach the page area.
    QApplication::sendEvent(&map, &wheel);
    // Exact equality is meant here: the zoom must not have been touched at all.
    EXPECT_EQ(map.camera().zoom(), zoom);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(PlannerInWorkspaceTest, FortsetzenShowsTheMapWithItsActionRow) {
    // From the project page (its full overview) and from the planner's own page
    // (the compact overview above it), scrolled to the foot.
    for (const int from : {0, 1}) {
        PlannerPage* p = openPlacedPlanner();
        ASSERT_NE(p, nullptr);
        // For 0 this leaves the planner that was just placed; for 1 it stays in the planner's
        // section.
        screen->selectWorkspaceSection(from);
        settle();
        QScrollBar* bar = screen->pageArea()->verticalScrollBar();
        // From the foot the click has to move the page itself; from the top, the map might already
        // have been in view.
        bar->setValue(bar->maximum());
        QPushButton* lead = nullptr;
        // Several buttons can carry this object name, so only a visible one counts.
        for (QPushButton* b : screen->findChildren<QPushButton*>(QStringLiteral("progressLeadButton"))) {
            if (b->isVisible()) lead = b;
        }
        ASSERT_NE(lead, nullptr) << from;
        ASSERT_EQ(lead->text(), QStringLiteral("Fortsetzen")) << from;
        lead->click();
        settle();
        ASSERT_EQ(screen->sectionIndex(), 1) << from;
        // The click may have changed the section, so the pointer from the start of the pass is not
        // used again.
        p = planner();
        ASSERT_NE(p, nullptr) << from;
        // A reopened planner lays its modules out again first.
        dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        settle();
        EXPECT_TRUE(fullyShown(p->mapArea())) << from;
        EXPECT_TRUE(fullyShown(p->adoptButton())) << from;
        // A value above 0 shows that the page came to rest at the map and did not just jump back
        // to its top.
        EXPECT_GT(bar->value(), 0) << from;
    }
}

TEST_F(PlannerInWorkspaceTest, CtrlZTakesBackTheLatestStepWhicheverHoldsItAndTheRoofCheckStays) {
    // The two flags are independent: which step is the latest, and which widget receives the key.
    // The four cases cover each combination.
    struct Case {
        const char* name;
        bool plannerStepsAfterTheNotes;
        bool focusOnTheMap;
    };
    const Case cases[] = {
        {"notes last, focus in the building check", false, false},
        {"notes last, focus on the map", false, true},
        {"planner step last, focus in the building check", true, false},
        {"planner step last, focus on the map", true, true},
    };
    // The cases share one window and one project, so each starts from what the one before left
    // behind. That works because each ends on the confirmed state again.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlannerPage* p = openPlacedPlanner();
        ASSERT_NE(p, nullptr);
        WorkspaceController& c = *model->workspaceController();
        // The roof is null only until the first adoption, so later passes skip this. After
        // adopting, the planner is opened again and fetched anew, and the layout is waited for.
        if (c.project()["roof"].is_null()) {
            p->adoptButton()->click();
            settle();
            screen->selectWorkspaceSection(1);
            settle();
            p = planner();
            dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
            settle();
        }
        // These fields are filled in before the confirmation is asked for. The notes get "+-5 cm"
        // here, the value that the undo must bring back.
        for (const auto& [field, value] : std::vector<std::pair<std::string, Json>>{
                 {"demonstration", true}, {"source", "Aufmaß"}, {"sourceDate", "2025-03-01"}, {"method", "measured"},
                 {"notes", "Traufe +-5 cm"}, {"buildingChecked", true}, {"obstaclesChecked", true}}) {
            setBuildingCheckField(c, field, value);
        }
        // A returned value would be a refusal, so an empty result means that the check is
        // confirmed.
        ASSERT_FALSE(confirmBuildingCheck(c).has_value());
        settle();
        // This snapshot holds the stamp and is the state that each case must return to.
        const Json confirmed = c.project();
        ASSERT_FALSE(confirmed["browserWorkflow"]["stamp"].get<std::string>().empty());
        // "Traufe +-3 cm" typed into the notes, then Tab.
        GermanNumberField* notes = nullptr;
        // The field is found by its visible label, so a changed label text ends the test at the
        // assertion below.
        for (GermanNumberField* f : p->findChildren<GermanNumberField*>()) {
            if (f->labelText() == QStringLiteral("Genauigkeit und offene Punkte")) notes = f;
        }
        ASSERT_NE(notes, nullptr);
        notes->lineEdit()->setFocus();
        notes->lineEdit()->selectAll();
        QTest::keyClicks(notes->lineEdit(), QStringLiteral("Traufe +-3 cm"));
        notes->finishEdit();
        settle();
        ASSERT_EQ(c.project()["browserWorkflow"]["notes"], Json("Traufe +-3 cm"));
        // Editing the notes also empties the stamp. Both belong to one step, so one undo has to
        // restore both.
        ASSERT_EQ(c.project()["browserWorkflow"]["stamp"], Json(""));
        const Json noted = c.project();
        if (k.plannerStepsAfterTheNotes) {
            // The margin is a planner edit made after the notes, so the first Ctrl+Z must take it
            // back and leave the notes alone.
            runPlannerEdit(*p->state(), [p] { setPlannerSpacing(*p->state(), "margin", 0.4); });
            dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
            settle();
        }
        const Json stepped = c.project();
        QComboBox* basis = nullptr;
        // Combo boxes inside blocks() are passed over, so the focus lands on one elsewhere on the
        // page.
        for (QComboBox* combo : p->findChildren<QComboBox*>()) {
            if (p->blocks()->isAncestorOf(combo)) continue;
            basis = combo;
        }
        ASSERT_NE(basis, nullptr);
        QWidget* focus = k.focusOnTheMap ? static_cast<QWidget*>(&p->mapArea()->map()) : basis;
        focus->setFocus();
        settle();
        // With the notes last, this single key press must already lead back to the confirmed
        // state. With the planner step last, it takes back the margin only, and a second press
        // below reaches the notes.
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        settle();
        if (k.plannerStepsAfterTheNotes) {
            // The planner's step goes; the notes stay as typed.
            EXPECT_EQ(canonicalJson(c.project()["browserWorkflow"]), canonicalJson(noted["browserWorkflow"]));
            EXPECT_EQ(c.project()["planner"]["margin"], noted["planner"]["margin"]);
            EXPECT_TRUE(c.project()["roof"].is_object());
            QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
            settle();
        }
        // The notes go back with the confirmation they lifted; the adoption stays.
        EXPECT_EQ(canonicalJson(c.project()), canonicalJson(confirmed));
        EXPECT_TRUE(c.project()["roof"].is_object());
    }
}

TEST_F(PlannerInWorkspaceTest, TheNoticesRueckgaengigAfterAPlannerUndoSaysWhyItCannot) {
    PlannerPage* p = openPlacedPlanner();
    ASSERT_NE(p, nullptr);
    WorkspaceController& c = *model->workspaceController();
    // The steps so far are the placing and then this note. The planner's undo further down must
    // skip the notes and take back the placing.
    setBuildingCheckField(c, "notes", "Traufe +-5 cm");
    settle();
    // A said edit: the notice's offer, then the planner's own "Rückgängig".
    showDocumentUndoNotice(p, *model, c.project(), QStringLiteral("Geändert."));
    setBuildingCheckField(c, "notes", "Traufe +-3 cm");
    const Json noted = c.project();
    QFrame* bar = currentSnackBar(screen.get());
    ASSERT_NE(bar, nullptr);
    // The guarded pointer turns null if the button is destroyed, which lets the test tell a hidden
    // offer from a deleted one.
    const QPointer<QPushButton> offer = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(offer, nullptr);
    // This goes through the planner's own undo, not through the notice, so the project changes
    // behind the notice's back.
    applyUndoStep(*p->state(), UndoDirection::Backward);
    dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
    settle();
    // The placing is taken back; the notes typed after it stay.
    EXPECT_EQ(c.project()["browserWorkflow"]["notes"], Json("Traufe +-3 cm"));
    EXPECT_NE(p->state()->planner["layoutReady"], Json(true));
    const std::string undone = canonicalJson(c.project());
    // At the next input the notice keeps its text and withholds its offer.
    QTest::keyClick(screen.get(), Qt::Key_Shift);
    settle();
    ASSERT_FALSE(offer.isNull());
    EXPECT_TRUE(offer->isHidden());
    ASSERT_EQ(currentSnackBar(screen.get()), bar);
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text(), QStringLiteral("Geändert."));
    // The window's undo of that edit says why it cannot.
    EXPECT_TRUE(undoLastSaidEdit(screen.get()));
    settle();
    QFrame* said = currentSnackBar(screen.get());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->findChild<QLabel*>(QStringLiteral("snackBarText"))->text().toStdString(), kDocumentUndoStale);
    EXPECT_EQ(canonicalJson(c.project()), undone);
}

}  // namespace
}  // namespace vantero
