// Drawing on the map of a ground site with real clicks at the zoom that
// fits the site: a narrow strip keeps every point, a removal says so and
// comes back with "Rückgängig", a click that finds nothing says why.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "geodata/reference_irradiation.hpp"
#include "layout/geo_fixture.hpp"
#include "layout/local_projection.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "planner/ui/planner_page.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/map/map_fixture.hpp"
#include "shell/map/map_view.hpp"
#include "workspace/project_store.hpp"

namespace vantero {
namespace {

// Drives a real planner page with mouse clicks and checks what the drawing tools store and what
// they tell the user. SetUp builds a project with one ground site, hands the controller to a
// model, shows the page and fits the map, and the tests then click at metre positions that are
// turned into map pixels. Results are read from the page's state, from the snack bar and from the
// stored project. Clicks and button presses go through settle, so the interface has caught up
// before the next check. The page refers to the model, so it is taken down first.
class SiteMapDrawing : public test::WorkspaceFixture {
public:
    // Several rounds are run because handling one event can post further ones. processEvents
    // leaves deleteLater requests alone, so they are sent explicitly; otherwise replaced widgets
    // would linger and findChild could still meet them.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives an empty string both when no bar is showing and when the bar has no text label, so an
    // empty result stands for "nothing was said".
    static QString snackText(QWidget* root) {
        QFrame* bar = currentSnackBar(root);
        if (bar == nullptr) return {};
        auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }

    std::unique_ptr<ControllerModel> model;
    // Plain pointer to the controller, which the model owns once SetUp has moved it there. It is
    // valid only as long as the model lives.
    WorkspaceController* c = nullptr;
    std::unique_ptr<PlannerPage> page;
    testing::TileServer server;
    WorkspaceModel::ListenerId listener = 0;
    // Turns the tests' metre coordinates into geographic points, and drawn points back into metres
    // for comparison.
    const LocalProjection projection = initLocalProjection(test::kOrigin);

    void SetUp() override {
        testing::ensureMapTestApplication();
        WorkspaceFixture::SetUp();
        start();
        // Taken before the move below, which leaves the controller object where it is but empties
        // the fixture's own pointer.
        c = controller.get();
        // Both tile hosts are set before the page is made, so the map finds the fixture's own
        // server from its first read.
        writeSetting(c->store(), kSettingEsriTileHost, server.host() + "/esri");
        writeSetting(c->store(), kSettingOsmTileHost, server.host() + "/osm");
        model = std::make_unique<ControllerModel>(std::move(controller));
        // The check on page matters because the listener exists before the page does: a change
        // reported while SetUp is still filling the project has nothing to refresh.
        listener = model->addListener([this] {
            if (page) page->refresh();
        });
        // A ground site of 250 × 160 m (4 ha), shown whole on the map.
        c->project()["system"]["installationType"] = "ground";
        setProjectLocation(c->project(), c->referenceData(), "Köln", 50.94, 6.96);
        Json planner = test::basePlanner();
        Json site = test::roofRecord("site", test::rectangle(0, 0, 250, 160), "ground", 20, 0);
        site["name"] = "Feld Nord";
        planner["roofs"].push_back(site);
        c->project()["planner"] = planner;
        c->markProjectChanged();
        page = std::make_unique<PlannerPage>(*model, [](int) {});
        // The page area of a 1.366 px wide window beside the navigation.
        page->resize(960, 680);
        // The fit has to wait until the page is shown and its events have run. Only then does the
        // map have its laid-out size, and the fitted zoom depends on that size.
        page->show();
        settle();
        page->mapArea()->fitMapToRoofs();
        settle();
    }
    void TearDown() override {
        // A layout still being computed is allowed to finish before the page goes away.
        if (page && page->state()) dispatcher->runUntil([this] { return !page->state()->layoutBusy; });
        // The listener goes first, as it captures this fixture and calls the page. The page
        // follows, and the model it refers to comes last.
        model->removeListener(listener);
        page.reset();
        settle();
        model.reset();
        WorkspaceFixture::TearDown();
    }

    PlannerScreenState& state() { return *page->state(); }
    MapView& map() { return page->mapArea()->map(); }
    // Rounds to whole pixels, so a click can miss its metre position by up to half a pixel on each
    // axis. The result holds for the current pan and zoom only, which is why it is worked out anew
    // for every click.
    QPoint screenAt(double east, double north) {
        const LatLng p = projection.toLatLng({east, north});
        const ScreenPoint s = map().toScreen({p.lat, p.lng});
        return QPoint(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
    }
    // A real click on the map.
    void clickAt(double east, double north) {
        QTest::mouseClick(&map(), Qt::LeftButton, {}, screenAt(east, north));
        settle();
    }
    // Presses the first button with this text that is not hidden within the page; finding none, or
    // finding it disabled, is a failure. A failed ASSERT or FAIL leaves only this helper, and the
    // calling test runs on.
    void press(const QString& text) {
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() == text && b->isVisibleTo(page.get())) {
                ASSERT_TRUE(b->isEnabled()) << text.toStdString();
                b->click();
                settle();
                // Leaves the loop at once: settle carries out pending deletions, so the remaining
                // pointers in the list may no longer be valid.
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }
    // Has to run while the message is still showing, as the undo action is looked up inside the
    // current bar.
    void undoInSnackBar() {
        QFrame* bar = currentSnackBar(page.get());
        ASSERT_NE(bar, nullptr);
        auto* action = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QStringLiteral("Rückgängig"));
        action->click();
        settle();
    }
    // The corners of a strip 6 m wide and 100 m long inside the site.
    static constexpr std::array<std::array<double, 2>, 4> kStrip{{{50, 20}, {56, 20}, {56, 120}, {50, 120}}};
    // Clicks in the order of kStrip, so point k of the draft can be compared with corner k.
    void clickStrip() {
        for (const auto& [east, north] : kStrip) clickAt(east, north);
    }
};

TEST_F(SiteMapDrawing, ANarrowStripAtTheFittedZoomKeepsEveryPoint) {
    // The premise: the next corner lies inside the handle of the one before.
    const QPoint a = screenAt(kStrip[0][0], kStrip[0][1]);
    const QPoint b = screenAt(kStrip[1][0], kStrip[1][1]);
    // At about 0.5 m a pixel the 6 m between the two corners are some 12 pixels, under the 14
    // allowed here. With a larger map or a closer zoom the test would no longer try the tight
    // case, so it stops.
    ASSERT_LT(std::abs(b.x() - a.x()), 14) << "fitted zoom shows 6 m wider than half a handle; map "
                                            << map().width() << " × " << map().height();

    press(QStringLiteral("Ausschlussfläche zeichnen"));
    clickStrip();
    ASSERT_EQ(state().draft.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const LocalPoint p = projectToLocal(projection, state().draft[k]);
        // Within a pixel of where it was clicked (about 0,5 m at this zoom).
        EXPECT_NEAR(p.x, kStrip[k][0], 0.6) << k;
        EXPECT_NEAR(p.y, kStrip[k][1], 0.6) << k;
    }
    // Checked before the outline is closed, so that it speaks for the four clicks alone.
    EXPECT_TRUE(snackText(page.get()).isEmpty()) << snackText(page.get()).toStdString();
    press(QStringLiteral("Fläche abschließen"));
    ASSERT_EQ(state().planner["obstacles"].size(), 1u);
    EXPECT_EQ(state().planner["obstacles"][0]["polygon"].size(), 4u);
    EXPECT_EQ(state().planner["obstacles"][0]["name"], Json("Ausschlussfläche 1"));
}

// Seen: a click on the first point to close the outline added a point on
// top of it. Within a few pixels of it, with three points set, it closes
// the outline as "Fläche abschließen" does; farther off it adds a point.
TEST_F(SiteMapDrawing, AClickOnTheFirstPointClosesTheOutline) {
    const struct Case {
        const char* name;
        std::size_t points;
        // An offset in screen pixels, not metres, so the cases do not depend on the zoom. The
        // offset 3, -4 is 5 pixels from the point and still closes; 7 pixels sideways does not.
        QPoint beside;
        bool closes;
    } cases[] = {
        {"on the first point", 4, {0, 0}, true},
        {"a few pixels beside it", 4, {3, -4}, true},
        {"three points set", 3, {0, 0}, true},
        {"two points set", 2, {0, 0}, false},
        {"beside its handle", 4, {7, 0}, false},
    };
    // Corners 40 m apart, far beyond a handle at this zoom.
    const std::array<std::array<double, 2>, 4> corners{{{60, 40}, {100, 40}, {100, 80}, {60, 80}}};
    for (const Case& k : cases) {
        press(QStringLiteral("Ausschlussfläche zeichnen"));
        for (std::size_t i = 0; i < k.points; ++i) clickAt(corners[i][0], corners[i][1]);
        // Counted anew in each case because closed outlines stay in the planner. The fifth case
        // starts with the three areas saved before it and draws over them.
        const std::size_t obstacles = state().planner["obstacles"].size();
        QTest::mouseClick(&map(), Qt::LeftButton, {}, screenAt(corners[0][0], corners[0][1]) + k.beside);
        settle();
        if (k.closes) {
            EXPECT_FALSE(state().drawing) << k.name;
            ASSERT_EQ(state().planner["obstacles"].size(), obstacles + 1) << k.name;
            // The closing click is not stored as a corner: four points set and a fifth click give
            // a polygon of four.
            EXPECT_EQ(state().planner["obstacles"].back()["polygon"].size(), k.points) << k.name;
        } else {
            EXPECT_TRUE(state().drawing) << k.name;
            // With two points set there is no area to close yet, so the click on the first point
            // becomes the third point.
            EXPECT_EQ(state().draft.size(), k.points + 1) << k.name;
            EXPECT_EQ(state().planner["obstacles"].size(), obstacles) << k.name;
            // Ends the open drawing, so that the next case can start its own.
            press(QStringLiteral("Abbrechen"));
        }
    }
}

TEST_F(SiteMapDrawing, ARemovedPointIsSaidAndComesBackWithUndo) {
    const struct Case {
        const char* name;
        std::function<void(SiteMapDrawing&)> arrange;
        const char* button;
        const char* said;
        // The point list the removal shortens.
        std::function<const Json&(PlannerScreenState&)> points;
        // Length of the point list before the button is pressed, and below it the length after.
        // Undo has to lead back to the first.
        std::size_t before;
        std::size_t after;
    } cases[] = {
        {"last drawn point",
         [](SiteMapDrawing& t) {
             t.press(QStringLiteral("Ausschlussfläche zeichnen"));
             t.clickStrip();
         },
         "Letzten Punkt löschen", "Punkt 4 gelöscht.", [](PlannerScreenState& s) -> const Json& { return s.draft; }, 4,
         3},
        {"saved corner of the site",
         // A click on the site selects it, a click on its corner handle the corner.
         [](SiteMapDrawing& t) {
             t.clickAt(100, 100);
             // The corner's handle can be clicked only once the site is selected. The state counts
             // corners from 0, so this one is point 2, while the message calls it "Eckpunkt 3".
             t.clickAt(250, 160);
             ASSERT_EQ(t.state().point, std::optional<std::int64_t>(2));
         },
         "Ausgewählten Eckpunkt löschen", "Eckpunkt 3 von „Feld Nord“ gelöscht.",
         [](PlannerScreenState& s) -> const Json& { return s.planner["roofs"][0]["polygon"]; }, 4, 3},
        {"a drawing given up",
         [](SiteMapDrawing& t) {
             t.press(QStringLiteral("Ausschlussfläche zeichnen"));
             t.clickStrip();
         },
         "Abbrechen", "Zeichnung mit 4 Punkten verworfen.",
         [](PlannerScreenState& s) -> const Json& { return s.draft; }, 4, 0},
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside press and undoInSnackBar, which do not know it.
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        ASSERT_EQ(c.points(state()).size(), c.before);
        // A copy, not a reference: it has to survive the removal unchanged to be compared with
        // what undo brings back.
        const Json kept = c.points(state());
        press(QString::fromUtf8(c.button));
        EXPECT_EQ(c.points(state()).size(), c.after);
        EXPECT_EQ(snackText(page.get()), QString::fromUtf8(c.said));
        undoInSnackBar();
        // Compares the points themselves, not just their number, so a corner restored in the wrong
        // place or order fails. The list is fetched again because the removal and the undo may
        // have replaced it.
        EXPECT_TRUE(jsonEquals(c.points(state()), kept)) << c.points(state()).dump();
        // An undone drawing step leaves the drawing open, and the next case needs a page that is
        // not drawing.
        if (state().drawing) press(QStringLiteral("Abbrechen"));
    }
    // Outside the loop c is the controller again, not the case. The stored project has its four
    // corners back, so the undo reached it and not only the page's state.
    EXPECT_EQ(c->project()["planner"]["roofs"][0]["polygon"].size(), 4u);
}

TEST_F(SiteMapDrawing, AClickOutsideTheSiteSaysWhyAndChangesNothing) {
    const Json planner = c->project()["planner"];
    const std::size_t entries = state().undoHistory->entries.size();
    // The site begins at 0 m east, so this point lies 20 m west of its edge.
    clickAt(-20, 100);
    EXPECT_EQ(snackText(page.get()), QString::fromStdString(nothingAtTapText(c->project())));
    // The check above ties the message to the shared text function; this one pins the wording, so
    // a change in that function is noticed.
    EXPECT_EQ(snackText(page.get()),
              QStringLiteral("Hier liegt keine Fläche: zum Zeichnen zuerst „Fläche zeichnen“ oder „Ausschlussfläche "
                             "zeichnen“ wählen."));
    EXPECT_TRUE(jsonEquals(c->project()["planner"], planner));
    // A click without effect must not add an undo step, or the user's next undo would appear to do
    // nothing.
    EXPECT_EQ(state().undoHistory->entries.size(), entries);
}

}  // namespace
}  // namespace vantero
