// The planner inside the workspace window at 1440 × 900: one scrolling page,
// the wheel over the map, "Belegung übernehmen" in view and "Fortsetzen"
// leading to the map and its action row.
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "layout/geo_fixture.hpp"
#include "planner/planner_screen_fixture.hpp"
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

void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PlannerInWorkspaceTest : public test::WorkspaceFixture {
protected:
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<WorkspaceScreen> screen;
    testing::TileServer server;

    void SetUp() override {
        testing::ensureMapTestApplication();
        WorkspaceFixture::SetUp();
        start();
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
        controller->markProjectChanged();
        model = std::make_unique<ControllerModel>(std::move(controller));
        screen = std::make_unique<WorkspaceScreen>(*model);
        screen->resize(1440, 900);
        screen->show();
        settle();
    }
    void TearDown() override {
        if (PlannerPage* p = planner(); p && p->state()) {
            dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        }
        screen.reset();
        settle();
        model.reset();
        WorkspaceFixture::TearDown();
    }

    PlannerPage* planner() const {
        return screen ? qobject_cast<PlannerPage*>(screen->pageFrame()->page()) : nullptr;
    }
    // The planner, its layout placed.
    PlannerPage* openPlacedPlanner() {
        screen->selectWorkspaceSection(1);
        settle();
        PlannerPage* p = planner();
        if (p == nullptr) return nullptr;
        p->placeButton()->click();
        dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        settle();
        return p;
    }
    // The part of w the page area shows, in the page area's viewport.
    QRect shownPart(QWidget* w) const {
        QWidget* viewport = screen->pageArea()->viewport();
        const QRect inViewport(w->mapTo(viewport, QPoint(0, 0)), w->size());
        return inViewport.intersected(viewport->rect());
    }
    bool fullyShown(QWidget* w) const {
        return w->isVisible() && shownPart(w).size() == w->size() &&
               screen->rect().contains(QRect(w->mapTo(screen.get(), QPoint(0, 0)), w->size()));
    }
};

TEST_F(PlannerInWorkspaceTest, OnePageScrollsAndTheAdoptionButtonIsInViewWhenThePlannerOpens) {
    PlannerPage* p = openPlacedPlanner();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(screen->pageArea()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(p->findChildren<QScrollArea*>().isEmpty());
    EXPECT_TRUE(fullyShown(p->adoptButton()));
    EXPECT_TRUE(fullyShown(p->placeButton()));
}

TEST_F(PlannerInWorkspaceTest, TheWheelOverTheUnfocusedMapScrollsThePage) {
    PlannerPage* p = openPlacedPlanner();
    ASSERT_NE(p, nullptr);
    MapView& map = p->mapArea()->map();
    ASSERT_FALSE(map.hasFocus());
    const double zoom = map.camera().zoom();
    QScrollBar* bar = screen->pageArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QPointF at(map.width() / 2.0, 40);
    QWheelEvent wheel(at, map.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    EXPECT_EQ(map.camera().zoom(), zoom);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(PlannerInWorkspaceTest, FortsetzenShowsTheMapWithItsActionRow) {
    // From the project page (its full overview) and from the planner's own page
    // (the compact overview above it), scrolled to the foot.
    for (const int from : {0, 1}) {
        PlannerPage* p = openPlacedPlanner();
        ASSERT_NE(p, nullptr);
        screen->selectWorkspaceSection(from);
        settle();
        QScrollBar* bar = screen->pageArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QPushButton* lead = nullptr;
        for (QPushButton* b : screen->findChildren<QPushButton*>(QStringLiteral("progressLeadButton"))) {
            if (b->isVisible()) lead = b;
        }
        ASSERT_NE(lead, nullptr) << from;
        ASSERT_EQ(lead->text(), QStringLiteral("Fortsetzen")) << from;
        lead->click();
        settle();
        ASSERT_EQ(screen->sectionIndex(), 1) << from;
        p = planner();
        ASSERT_NE(p, nullptr) << from;
        // A reopened planner lays its modules out again first.
        dispatcher->runUntil([p] { return !p->state()->layoutBusy; });
        settle();
        EXPECT_TRUE(fullyShown(p->mapArea())) << from;
        EXPECT_TRUE(fullyShown(p->adoptButton())) << from;
        EXPECT_GT(bar->value(), 0) << from;
    }
}

}  // namespace
}  // namespace vantero
