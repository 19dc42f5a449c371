// The planner page offscreen on the real controller: the main path from
// drawn taps to "Verschaltung", busy and drawing states, measuring, the
// ground variant of the tiles and cards, and the two layouts.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "design/string_design_screen_state.hpp"
#include "document/schema_version.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/geo_fixture.hpp"
#include "layout/local_projection.hpp"
#include "parks/ground_site.hpp"
#include "planner/module_settings.hpp"
#include "planner/building_check_actions.hpp"
#include "planner/planner_drawing.hpp"
#include "document/building_check.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/ui/building_check_panel.hpp"
#include "planner/ui/busy_pointer_guard.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "planner/ui/planner_page.hpp"
#include "planner/ui/planner_side_panels.hpp"
#include "planner/ui/planner_undo_notice.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/input_guard.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/map/map_fixture.hpp"
#include "shell/said_edit.hpp"
#include "workspace/project_store.hpp"

namespace vantero {
namespace {

// Handling one event can post others, so the queue is run three times. Qt leaves deleteLater()
// objects alone when processEvents() runs outside a nested event loop, so their DeferredDelete
// events are sent explicitly, with nullptr standing for all receivers. After this call a widget
// pointer taken earlier may be dangling if a refresh replaced that widget, which is why many tests
// look their widgets up again.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The text must match exactly, and isVisibleTo(root) asks whether anything between the button and
// root is hidden. The first match is returned even when it is disabled. Null means no such button
// can be seen, and several tests rely on that to assert absence.
QPushButton* button(QWidget* root, const QString& text) {
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisibleTo(root)) return b;
    }
    return nullptr;
}

// Returns an empty string both when no snack bar is up and when the bar has no text label.
// Comparing with QString() therefore asserts that nothing is being said.
QString snackText(QWidget* root) {
    QFrame* bar = currentSnackBar(root);
    if (bar == nullptr) return {};
    auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
    return label ? label->text() : QString();
}

// A wrong label is recorded as a failure but the action is still clicked. A failed ASSERT leaves
// this helper alone, and the calling test goes on. The click is made by QPushButton::click(), so
// no mouse events are sent and no focus moves; a test that depends on the press itself has to use
// QTest::mouseClick.
void snackAction(QWidget* root, const QString& label) {
    QFrame* bar = currentSnackBar(root);
    ASSERT_NE(bar, nullptr);
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), label);
    action->click();
    settle();
}

// Matches a substring, and looks at QLabel texts alone: captions of buttons or contents of input
// fields do not count.
bool showsText(QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && label->text().contains(text)) return true;
    }
    return false;
}

// Runs a PlannerPage on a real controller. The controller is handed to the model, whose listener
// refreshes the page, so a change made through c reaches the screen once it is announced. Tests
// usually prepare c->project(), call markProjectChanged(), then open() the page and compare two
// copies of the plan: the page's working copy in state()->planner and the stored one in
// c->project()["planner"].
class PlannerPageTest : public test::WorkspaceFixture {
protected:
    std::unique_ptr<ControllerModel> model;
    // Taken before the controller is moved into the model. It does not own the controller and is
    // valid as long as model lives.
    WorkspaceController* c = nullptr;
    std::unique_ptr<PlannerPage> page;
    // Section numbers the page asked to open, in the order of the requests.
    std::vector<int> opened;
    testing::TileServer server;
    WorkspaceModel::ListenerId listener = 0;

    // The application has to exist before any widget is made. Both tile hosts are written to the
    // settings before a page exists, so that the map asks the fixture's own server for tiles. The
    // listener checks page because the project is often changed before open() or after the page
    // was reset.
    void SetUp() override {
        testing::ensureMapTestApplication();
        WorkspaceFixture::SetUp();
        start();
        c = controller.get();
        writeSetting(c->store(), kSettingEsriTileHost, server.host() + "/esri");
        writeSetting(c->store(), kSettingOsmTileHost, server.host() + "/osm");
        model = std::make_unique<ControllerModel>(std::move(controller));
        listener = model->addListener([this] {
            if (page) page->refresh();
        });
    }
    // The order matters. A layout still running is waited for while the page and its state exist,
    // then the listener goes so that no notification reaches a page being destroyed. settle()
    // carries out the deferred deletes while the model is still alive, and the model goes before
    // the base fixture is taken down.
    void TearDown() override {
        if (page && page->state()) dispatcher->runUntil([this] { return !page->state()->layoutBusy; });
        model->removeListener(listener);
        page.reset();
        settle();
        model.reset();
        WorkspaceFixture::TearDown();
    }
    // The default width of 1300 gives the wide layout and 700 the stacked one. Assigning the new
    // page would build it before the old one is destroyed, so tests that open a second time reset
    // page and settle first.
    void open(int width = 1300) {
        page = std::make_unique<PlannerPage>(*model, [this](int section) { opened.push_back(section); });
        page->resize(width, 1800);
        page->show();
        settle();
    }
    // The enabled state is asserted because click() on a disabled button does nothing, and the
    // test would then fail much later for no visible reason. As no pointer event is sent, this
    // path also does not test whether the busy guard absorbs input.
    void click(const QString& text) {
        QPushButton* b = button(page.get(), text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        ASSERT_TRUE(b->isEnabled()) << text.toStdString();
        b->click();
        settle();
    }
    // Takes metres east and north of test::kOrigin and converts them to latitude and longitude, so
    // that tests can write shapes in plain metres. The tap goes straight to the planner's tap
    // handler inside runPlannerEdit, without a mouse event on the map widget.
    void tapAt(double east, double north) {
        const LatLng p = initLocalProjection(test::kOrigin).toLatLng({east, north});
        runPlannerEdit(*page->state(), [&] { handlePlannerMapTap(*page->state(), p.lat, p.lng); });
        settle();
    }
    // Runs the dispatcher until the layout's answer has been taken over, then lets the page catch
    // up. It is also called where a layout may not have started; the condition then already holds.
    void finishLayout() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return !page->state()->layoutBusy; }));
        settle();
    }
    // The roof review confirmed as the building check does it: source and
    // basis first, then the stamp of the project as it stands.
    Json confirmRoofReview(const char* source) {
        Json review = readBrowserWorkflow(c->project());
        review["source"] = source;
        review["method"] = "measured";
        // This first write has to land before the stamp is computed, because buildingCheckStamp
        // reads the project. The second write stores the same review with the stamp added.
        c->setProjectField("browserWorkflow", review);
        review["stamp"] = buildingCheckStamp(c->project());
        c->setProjectField("browserWorkflow", review);
        settle();
        return review;
    }
};

// Follows one roof from the refused first attempt to the adopted layout. Each stage depends on the
// one before: a location allows drawing, four taps and the closing button make an area, the area
// can be placed, and a finished layout can be adopted.
TEST_F(PlannerPageTest, DrawnRectanglePlacedAndAdoptedOpensVerschaltung) {
    c->project()["system"]["installationType"] = "rooftop";
    c->markProjectChanged();
    open();
    // No location chosen yet: the map would only show its default centre.
    click(QStringLiteral("Fläche zeichnen"));
    EXPECT_FALSE(page->state()->drawing.has_value());
    EXPECT_EQ(snackText(page.get()), QString::fromUtf8(kLocationFirst));
    // The refused attempt must not leave an empty planner section in the project.
    EXPECT_TRUE(jsonAt(c->project(), "planner").is_null());
    const LatLng origin = initLocalProjection(test::kOrigin).toLatLng({0, 0});
    // The location is the projection's own zero point, so the metres passed to tapAt below lie
    // around the project's location.
    setProjectLocation(c->project(), c->referenceData(), "Köln", origin.lat, origin.lng);
    c->markProjectChanged();
    settle();

    click(QStringLiteral("Fläche zeichnen"));
    EXPECT_EQ(page->state()->drawing, std::optional<std::string>("roof"));
    // The corners of a rectangle 10 m by 6 m. The outline is not closed by tapping the first
    // corner again; the button below does that.
    tapAt(0, 0);
    tapAt(10, 0);
    tapAt(10, 6);
    tapAt(0, 6);
    click(QStringLiteral("Fläche abschließen"));
    ASSERT_FALSE(page->state()->drawing.has_value());
    ASSERT_EQ(page->state()->planner["roofs"].size(), 1u);
    EXPECT_TRUE(page->checkCard()->isVisibleTo(page.get()));
    EXPECT_EQ(page->checkCard()->title(), QStringLiteral("Dachprüfung"));

    // "Belegung übernehmen" appearing after the placing moves no panel below it.
    const QPoint drawAt = button(page.get(), QStringLiteral("Fläche zeichnen"))->mapTo(page.get(), QPoint());
    click(QStringLiteral("Module jetzt platzieren"));
    // The layout's answer waits in the dispatcher until finishLayout() runs it, so the busy state
    // holds still here and can be looked at.
    EXPECT_TRUE(page->busyCard()->isVisibleTo(page.get()));
    // Pointer input is absorbed, but nothing is disabled under a field in use.
    EXPECT_TRUE(page->blocks()->isEnabled());
    EXPECT_TRUE(page->busyGuard()->busy());
    finishLayout();
    EXPECT_FALSE(page->busyCard()->isVisibleTo(page.get()));
    ASSERT_EQ(page->state()->planner["layoutReady"], Json(true));
    ASSERT_TRUE(page->adoptButton()->isVisibleTo(page.get()));
    EXPECT_EQ(button(page.get(), QStringLiteral("Fläche zeichnen"))->mapTo(page.get(), QPoint()), drawAt);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Module · 0 erfasste Hindernisse")));
    click(QStringLiteral("Belegung übernehmen"));
    settle();
    // Adopting writes the layout into the project's system section, beyond the planner's own data.
    EXPECT_FALSE(jsonAt(jsonAt(c->project(), "system"), "surfaces").empty());
    EXPECT_TRUE(isPresent(c->project(), "roof"));
    // Compares the whole list: section 2 was requested exactly once, and none of the earlier steps
    // asked for a section.
    EXPECT_EQ(opened, std::vector<int>{2});
}

// Two different ways of holding input back are checked. While a layout runs, the controls stay
// enabled and the input is absorbed; while an outline is drawn, the controls that do not fit are
// really disabled.
TEST_F(PlannerPageTest, BusyAbsorbsClicksAndDrawingDisablesModesAndActions) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    // The project was edited directly, so the change has to be announced by hand.
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    ASSERT_TRUE(page->state()->layoutBusy);
    const std::size_t roofs = page->state()->planner["roofs"].size();
    // Fetched as a pointer instead of using click(), because the guard can only absorb input that
    // arrives as events. QTest sends real mouse and key events, whereas QPushButton::click() would
    // go past it.
    QPushButton* draw = button(page.get(), QStringLiteral("Fläche zeichnen"));
    ASSERT_NE(draw, nullptr);
    // Neither a click nor Space on the focused button starts drawing.
    QTest::mouseClick(draw, Qt::LeftButton);
    draw->setFocus(Qt::TabFocusReason);
    QTest::keyClick(draw, Qt::Key_Space);
    EXPECT_FALSE(page->state()->drawing.has_value());
    EXPECT_EQ(page->state()->planner["roofs"].size(), roofs);
    finishLayout();

    click(QStringLiteral("Fläche zeichnen"));
    for (const char* name : {"moduleMode", "measureMode"}) {
        auto* chip = page->toolWidget(QStringLiteral("toolbar"))->findChild<QPushButton*>(QString::fromUtf8(name));
        EXPECT_FALSE(chip->isEnabled()) << name;
    }
    EXPECT_FALSE(page->placeButton()->isEnabled());
    EXPECT_FALSE(page->adoptButton()->isEnabled());
    // No corner has been tapped yet, so there is no last point to delete, while cancelling has to
    // be possible from the start.
    EXPECT_FALSE(button(page.get(), QStringLiteral("Letzten Punkt löschen"))->isEnabled());
    EXPECT_TRUE(button(page.get(), QStringLiteral("Abbrechen"))->isEnabled());
}

// Measures from (0, 0) to (0, 100), that is 100 m due north, and expects 100,00 m with a decimal
// comma. Unlike drawing, measuring is used here without choosing a project location first.
TEST_F(PlannerPageTest, MeasuringHundredMetresNorth) {
    open();
    auto* chip = page->toolWidget(QStringLiteral("toolbar"))->findChild<QPushButton*>(QStringLiteral("measureMode"));
    chip->click();
    settle();
    ASSERT_TRUE(page->state()->measureMode);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Zwei Punkte auf der Karte wählen.")));
    tapAt(0, 0);
    tapAt(0, 100);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Abstand A–B: 100,00 m im horizontalen Grundriss. Dachneigung "
                                                     "und Kabelwege sind nicht eingerechnet.")));
}

// The installation type decides which tiles and cards are built. The test looks at the page twice,
// first without any area and then with one, because the terrain card and the GeoJSON export appear
// with the first area.
TEST_F(PlannerPageTest, GroundProjectShowsItsOwnTilesAndCards) {
    c->project()["system"]["installationType"] = "ground";
    c->project()["planner"] = test::basePlanner();
    c->markProjectChanged();
    open();
    // The tile is opened first because button() skips hidden buttons. In a closed tile the checks
    // for missing roof buttons would pass without proving anything; finding "Adresse suchen" shows
    // that the contents are visible.
    page->addressTile()->setOpen(true);
    settle();
    EXPECT_TRUE(page->addressTile()->title().contains(QStringLiteral("Karten")));
    EXPECT_FALSE(page->addressTile()->title().contains(QStringLiteral("Gebäude")));
    EXPECT_TRUE(button(page.get(), QStringLiteral("Adresse suchen")) != nullptr);
    EXPECT_EQ(button(page.get(), QStringLiteral("3D-Dachflächen laden")), nullptr);
    EXPECT_EQ(button(page.get(), QStringLiteral("Gebäude im Kartenausschnitt laden")), nullptr);
    EXPECT_NE(page->sidePanels()->card(QStringLiteral("site")), nullptr);
    EXPECT_EQ(page->sidePanels()->card(QStringLiteral("terrain")), nullptr);
    EXPECT_EQ(button(page.get(), QStringLiteral("GeoJSON exportieren")), nullptr);
    EXPECT_FALSE(page->buildingCheck()->isVisibleTo(page.get()));

    // The area is added to the page's working copy, and commitPlannerEdit then carries the change
    // on, the counterpart of changing c->project() and announcing it.
    page->state()->planner["roofs"].push_back(test::southRoof("roof-1", 30, 20, "ground", 20));
    commitPlannerEdit(*page->state());
    settle();
    EXPECT_EQ(page->checkCard()->title(), QStringLiteral("Flächenprüfung"));
    EXPECT_NE(page->sidePanels()->card(QStringLiteral("terrain")), nullptr);
    EXPECT_NE(button(page.get(), QStringLiteral("GeoJSON exportieren")), nullptr);
}

// Compares widget pointers across a refresh. A field that was rebuilt instead of updated would
// lose its focus and the text being typed, even if it looked the same afterwards.
TEST_F(PlannerPageTest, SelectedRoofFieldsKeepTheirWidgetAcrossRefreshesAndNarrowLayoutStacks) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    EXPECT_TRUE(page->wideLayout());
    QWidget* panels = page->sidePanels();
    const auto tiltField = [&] {
        for (QLabel* label : panels->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Modulneigung (°)") && label->isVisibleTo(panels)) return label;
        }
        // The cast gives both return statements the same type, which the deduced return type of
        // the lambda needs.
        return static_cast<QLabel*>(nullptr);
    };
    QLabel* before = tiltField();
    ASSERT_NE(before, nullptr);
    page->refresh();
    settle();
    EXPECT_EQ(tiltField(), before);

    page.reset();
    settle();
    // At 700 pixels the page stacks its parts, and the map then has a fixed height of 500.
    open(700);
    EXPECT_FALSE(page->wideLayout());
    EXPECT_EQ(page->mapArea()->height(), 500);
}

// The selected roof's summary writes its azimuth as precise as it is stored,
// without padded zeros.
TEST_F(PlannerPageTest, SelectedRoofSummaryWritesTheAzimuthAtItsPrecision) {
    // The numbers are expected in German form with a decimal comma, and the negative one with a
    // real minus sign instead of a hyphen: -7.25 becomes "−7,25°". The whole number 0.0 has to
    // appear as "0°", not as "0,00°".
    const struct Case {
        const char* name;
        double azimuth;
        const char* shown;
    } cases[] = {
        {"whole", 0.0, " · 0°"},
        {"one decimal", 12.5, " · 12,5°"},
        {"two decimals", -7.25, " · −7,25°"},
    };
    for (const Case& k : cases) {
        c->project()["planner"] = test::basePlanner();
        c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
        c->project()["planner"]["roofs"][0]["azimuth"] = k.azimuth;
        c->markProjectChanged();
        // Each case gets a new page, so the summary is built from the azimuth just stored and not
        // from the previous page's working copy.
        page.reset();
        settle();
        open();
        QStringList lines;
        for (QLabel* label : page->sidePanels()->findChildren<QLabel*>())
            if (label->isVisibleTo(page->sidePanels())) lines << label->text();
        // Exactly one visible line may contain the text. On failure all visible lines are printed,
        // joined by bars, to show what was written instead.
        EXPECT_EQ(lines.filter(QString::fromUtf8(k.shown)).size(), 1) << k.name << ": "
                                                                       << lines.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral(",00°")).isEmpty()) << k.name;
    }
}

// The column must not need more width than it is given beside the map, or its content would be cut
// off or push the map aside.
TEST_F(PlannerPageTest, SideColumnContentFitsItsWidth) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    ASSERT_TRUE(page->wideLayout());
    // The column beside the map holds the panels; the page scrolls it.
    QWidget* side = page->sidePanels()->parentWidget();
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->objectName(), QStringLiteral("plannerSideColumn"));
    const int room = side->width();
    // Collects class and caption of each visible widget whose minimum width exceeds the column.
    // The list decides nothing; it tells whoever reads a failure which widget is too wide.
    std::string wide;
    for (QWidget* w : side->findChildren<QWidget*>()) {
        if (w->isVisibleTo(side) && w->minimumSizeHint().width() > room) {
            wide += w->metaObject()->className();
            wide += " ";
            if (auto* b = qobject_cast<QAbstractButton*>(w)) wide += b->text().toStdString();
            wide += "; ";
        }
    }
    EXPECT_LE(side->minimumSizeHint().width(), room) << wide;
    // A scroll area's minimum size does not grow with its content, so one in here could hide
    // content that is too wide from the check above.
    EXPECT_TRUE(page->findChildren<QScrollArea*>().isEmpty());
}

// Separates three actions on the same placed layout: switching the limit on, switching it off, and
// typing a limit that is too low. The first two must leave modules, result and notice alone; only
// the third may drop the layout, and it has to say so and offer the way back.
TEST_F(PlannerPageTest, ThePowerLimitSwitchKeepsThePlacedModulesAndANewLimitSaysItDropsThem) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    // A copy, so that later comparisons are made with the layout as first placed and not with
    // whatever the state holds by then.
    const Json result = page->state()->planner["roofs"][0]["result"];
    ASSERT_GT(readNumber(jsonAt(result, "count")), 0.0);
    const std::size_t shown = page->mapArea()->scene().modules.size();
    ASSERT_GT(shown, 0u);
    // Placed without a catalog module: the snack bar says with what.
    const QString placedNotice = snackText(page.get());
    EXPECT_TRUE(placedNotice.startsWith(QStringLiteral("Ohne Katalogmodul platziert: "))) << placedNotice.toStdString();

    QCheckBox* limit = nullptr;
    for (QCheckBox* box : page->sidePanels()->findChildren<QCheckBox*>()) {
        // The caption may be broken over two lines to fit the column, so line breaks are turned
        // into spaces before comparing.
        if (box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) == QStringLiteral("Anlagenleistung begrenzen")) {
            limit = box;
        }
    }
    ASSERT_NE(limit, nullptr);
    limit->click();
    settle();
    EXPECT_TRUE(limit->isChecked());
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"], result);
    EXPECT_EQ(page->mapArea()->scene().modules.size(), shown);
    // Switching the limit on fills in a value no lower than the power already placed. That is why
    // no module has to go.
    EXPECT_GE(readNumber(page->state()->planner["maxKwp"]), readNumber(result["kwp"]));
    EXPECT_TRUE(page->adoptButton()->isVisibleTo(page.get()));

    // Without a limit every placed module still fits.
    limit->click();
    settle();
    EXPECT_FALSE(limit->isChecked());
    // Without a limit the key is absent altogether, not set to null or zero.
    EXPECT_FALSE(page->state()->planner.contains("maxKwp"));
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"], result);
    EXPECT_EQ(page->mapArea()->scene().modules.size(), shown);
    // Still the notice from the placing: neither switching on nor switching off said anything new.
    EXPECT_EQ(snackText(page.get()), placedNotice);

    // A lower limit drops the layout, says so and undoes.
    limit->click();
    settle();
    GermanNumberField* maxKwp = nullptr;
    for (GermanNumberField* f : page->sidePanels()->findChildren<GermanNumberField*>()) {
        if (f->labelText() == QStringLiteral("Maximale Anlagenleistung (kWp)") && f->isVisibleTo(page.get())) maxKwp = f;
    }
    ASSERT_NE(maxKwp, nullptr);
    // The limit the switch filled in, kept to check that the undo below returns to it.
    const Json limited = page->state()->planner["maxKwp"];
    maxKwp->lineEdit()->setFocus();
    maxKwp->lineEdit()->selectAll();
    // The old text is selected, so the typed digit replaces it. finishEdit() then ends the edit as
    // leaving the field would.
    QTest::keyClicks(maxKwp->lineEdit(), QStringLiteral("1"));
    maxKwp->finishEdit();
    settle();
    EXPECT_EQ(page->state()->planner["maxKwp"], Json(1.0));
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(false));
    EXPECT_TRUE(page->mapArea()->scene().modules.empty());
    EXPECT_EQ(snackText(page.get()), QString::fromUtf8(kPowerLimitDroppedLayout));
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    // The layout has to be ready again before it is compared with the first one, so any placement
    // the undo started is run to its end here.
    finishLayout();
    EXPECT_EQ(page->state()->planner["maxKwp"], limited);
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"], result);
    EXPECT_EQ(page->mapArea()->scene().modules.size(), shown);
}

// A catalog module of the shipped stock with its name.
std::pair<std::string, std::string> shippedModule(const Json& catalog, const char* id) {
    for (const Json& product : catalog["products"]) {
        if (product["id"] == id) return {id, product["name"].get<std::string>()};
    }
    // An unknown id gives two empty strings, so callers assert on the id before using the name.
    return {};
}

// Recognises the combo by the first label inside it. It relies on each LabelledCombo in the side
// panels having such a label, and does not ask whether the combo is visible.
LabelledCombo* moduleChoice(PlannerPage& page) {
    for (LabelledCombo* combo : page.sidePanels()->findChildren<LabelledCombo*>()) {
        if (combo->findChild<QLabel*>()->text() == QStringLiteral("Modul für die Dachbelegung")) return combo;
    }
    return nullptr;
}

// QComboBox sends activated only for a choice made by the user, not when the value is set by code,
// so the signal is emitted by hand. It is sent for an unchanged entry too, which lets a test
// choose the same module twice.
void chooseEntry(LabelledCombo* combo, const std::string& value) {
    combo->setCurrentValue(QString::fromStdString(value));
    emit combo->comboBox()->activated(combo->comboBox()->currentIndex());
    settle();
}

// For each field the test types a value out of range, then the stored one, then the refused one
// again. The project must stay the same throughout, and the error has to follow what is in the
// field, not what was there before.
TEST_F(PlannerPageTest, ARefusedValueThenTheStoredOneTypedBackLeavesNoRefusalAndChangesNothing) {
    struct Case {
        const char* label;
        const char* refused;
        const char* storedText;
    };
    // The third column is the stored number as the field writes it: the maxKwp of 14.7 set below
    // appears as "14,7". It has to match the stored value exactly, since typing it must leave the
    // project unchanged.
    const Case cases[] = {
        {"Maximale Anlagenleistung (kWp)", "2150", "14,7"},
        {"Randabstand (m)", "12", "0,3"},
        {"Modulabstand (m)", "2,5", "0,02"},
    };
    Json planner = test::basePlanner();
    planner["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    planner["maxKwp"] = 14.7;
    c->project()["planner"] = planner;
    c->markProjectChanged();
    open();
    // Looked up anew after each step instead of keeping the pointer, so the test also holds if a
    // refresh replaces the field.
    const auto field = [this](const char* label) -> GermanNumberField* {
        for (GermanNumberField* f : page->sidePanels()->findChildren<GermanNumberField*>()) {
            if (f->labelText() == QString::fromUtf8(label) && f->isVisibleTo(page.get())) return f;
        }
        return nullptr;
    };
    const auto typeAndLeave = [this](GermanNumberField* f, const char* text) {
        f->lineEdit()->setFocus();
        f->lineEdit()->selectAll();
        QTest::keyClicks(f->lineEdit(), QString::fromUtf8(text));
        f->finishEdit();
        settle();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The whole project as canonical text, so a side effect outside the field's own key would
        // be noticed as well.
        const std::string stored = canonicalJson(c->project());
        GermanNumberField* f = field(k.label);
        ASSERT_NE(f, nullptr);
        typeAndLeave(f, k.refused);
        f = field(k.label);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->shownError().isEmpty());
        EXPECT_EQ(canonicalJson(c->project()), stored);
        typeAndLeave(f, k.storedText);
        f = field(k.label);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->shownError(), QString());
        EXPECT_EQ(f->text(), QString::fromUtf8(k.storedText));
        EXPECT_EQ(canonicalJson(c->project()), stored);
        // Refused again after that: the sentence comes back.
        typeAndLeave(f, k.refused);
        EXPECT_FALSE(field(k.label)->shownError().isEmpty());
        // Leaves the field without an error, so the next case starts from the stored values.
        typeAndLeave(field(k.label), k.storedText);
    }
}

// Covers the module's whole way: placing without one, choosing one, choosing it again, and undoing
// the choice. A change of module places again by itself, unlike the settings in the next test,
// which drop the layout and wait for the button.
TEST_F(PlannerPageTest, AnotherModuleAfterPlacingIsPlacedAgainAndSaysSo) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    const auto [id, name] = shippedModule(c->catalog(), "hk-modul-gg-430");
    ASSERT_FALSE(id.empty());
    open();

    // Placing before any module is chosen says with what it placed.
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    // A copy of the plan as first placed; both the count in the notice and the result after the
    // undo are compared with it.
    const Json placed = page->state()->planner;
    const std::int64_t before = placedModuleCount(placed);
    ASSERT_GT(before, 0);
    EXPECT_EQ(snackText(page.get()),
              QStringLiteral("Ohne Katalogmodul platziert: %1 Module mit 1,134 × 1,762 m und 490 Wp. Ein gewähltes "
                             "„Modul für die Dachbelegung“ setzt sie mit dessen Maßen neu.")
                  .arg(before));
    EXPECT_TRUE(showsText(page->sidePanels(), QString::fromUtf8(kPlacedWithoutModuleHint)));

    LabelledCombo* choice = moduleChoice(*page);
    ASSERT_NE(choice, nullptr);
    chooseEntry(choice, id);
    finishLayout();
    // A reference to the live plan, so it shows the state at the time of reading. The layout
    // needed for the comparison further down is therefore copied out of it first.
    const Json& planner = page->state()->planner;
    EXPECT_EQ(planner["moduleId"], id);
    // The height was 1,762 m in the notice above and is now 1.722, which shows that the catalog
    // module's own dimensions are in use and not just its id.
    EXPECT_EQ(planner["spec"]["h"], 1.722);
    ASSERT_EQ(planner["layoutReady"], Json(true));
    const std::int64_t after = placedModuleCount(planner);
    EXPECT_GT(after, 0);
    EXPECT_EQ(c->project()["planner"]["moduleId"], id);
    EXPECT_EQ(c->project()["planner"]["layoutReady"], Json(true));
    EXPECT_EQ(snackText(page.get()),
              QStringLiteral("Modul gewechselt: mit „%1“ neu platziert, %2 Module (vorher %3).")
                  .arg(QString::fromStdString(name))
                  .arg(after)
                  .arg(before));
    EXPECT_FALSE(showsText(page->sidePanels(), QString::fromUtf8(kPlacedWithoutModuleHint)));

    // The same module again changes nothing.
    const std::size_t entries = page->state()->undoHistory->entries.size();
    const Json layout = planner["roofs"][0]["result"];
    // The choice goes through activated again with the same id. It must neither start a placement
    // that changes the result nor add an entry to the undo history.
    chooseEntry(moduleChoice(*page), id);
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"], layout);
    EXPECT_EQ(page->state()->undoHistory->entries.size(), entries);

    // "Rückgängig" of the notice goes back over the change and its new layout.
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    finishLayout();
    // The plan had no moduleId before the choice, so undoing it removes the key instead of leaving
    // an empty one.
    EXPECT_FALSE(page->state()->planner.contains("moduleId"));
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"], placed["roofs"][0]["result"]);
}

// The cases share one page. The second can only start from a placed layout because the undo at the
// end of the first brought it back.
TEST_F(PlannerPageTest, SettingsThatDropThePlacedModulesSaySoAndUndo) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    const Json result = page->state()->planner["roofs"][0]["result"];
    struct Case {
        const char* label;
        const char* typed;
        const char* notice;
    };
    const Case cases[] = {
        {"Modulbreite (m)", "1,2", "Modulmaß geändert: die gesetzten Module wurden verworfen. „Module jetzt platzieren“ belegt neu."},
        {"Randabstand (m)", "0,5", "Randabstand geändert: die gesetzten Module wurden verworfen. „Module jetzt platzieren“ belegt neu."},
    };
    for (const Case& k : cases) {
        GermanNumberField* field = nullptr;
        for (GermanNumberField* f : page->sidePanels()->findChildren<GermanNumberField*>()) {
            if (f->labelText() == QString::fromUtf8(k.label) && f->isVisibleTo(page.get())) field = f;
        }
        ASSERT_NE(field, nullptr) << k.label;
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QString::fromUtf8(k.typed));
        field->finishEdit();
        settle();
        // These settings do not place again by themselves: the layout stays dropped until the
        // button is pressed or the change is undone.
        EXPECT_EQ(page->state()->planner["layoutReady"], Json(false)) << k.label;
        EXPECT_EQ(snackText(page.get()), QString::fromUtf8(k.notice)) << k.label;
        snackAction(page.get(), QStringLiteral("Rückgängig"));
        finishLayout();
        EXPECT_EQ(page->state()->planner["layoutReady"], Json(true)) << k.label;
        EXPECT_EQ(page->state()->planner["roofs"][0]["result"], result) << k.label;
    }
}

// Deletes a corner of the first of three areas. That area is placed again on its smaller outline,
// the two others keep their modules, and one undo has to take back the corner and the new
// placement together.
TEST_F(PlannerPageTest, ACornerDeletedAfterPlacingKeepsTheOtherAreasAndOneRueckgaengigUndoesAll) {
    c->project()["system"]["installationType"] = "ground";
    Json planner = test::basePlanner(3);
    const char* names[] = {"Teilfläche West", "Teilfläche Mitte", "Teilfläche Ost"};
    for (int i = 0; i < 3; ++i) {
        Json area = test::southRoof("area-" + std::to_string(i), 20, 12, "ground", 20, 30.0 * i, 0);
        area["name"] = names[i];
        planner["roofs"].push_back(area);
    }
    c->project()["planner"] = planner;
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    const Json placed = page->state()->planner;
    const auto count = [](const Json& roof) { return static_cast<std::int64_t>(readNumber(roof["result"]["count"])); };

    // The handle index counts from zero, so index 2 is the corner the notice calls "Eckpunkt 3".
    tapVertexHandle(*page->state(), 2);
    settle();
    click(QStringLiteral("Ausgewählten Eckpunkt löschen"));
    finishLayout();
    settle();
    const Json& now = page->state()->planner;
    ASSERT_EQ(now["layoutReady"], Json(true));
    // Without one corner the outline encloses less ground, so fewer modules fit than before.
    EXPECT_LT(count(now["roofs"][0]), count(placed["roofs"][0]));
    for (int i : {1, 2}) EXPECT_EQ(count(now["roofs"][i]), count(placed["roofs"][i])) << names[i];
    EXPECT_EQ(snackText(page.get()).toStdString(),
              "Eckpunkt 3 von „Teilfläche West“ gelöscht. Neu platziert: „Teilfläche West“ " +
                  std::to_string(count(now["roofs"][0])) + " Module (vorher " + std::to_string(count(placed["roofs"][0])) +
                  "). Die übrigen Flächen behalten ihre Module.");
    for (const char* name : names) EXPECT_TRUE(showsText(page->sidePanels(), QString::fromUtf8(name) + ": ")) << name;

    snackAction(page.get(), QStringLiteral("Rückgängig"));
    finishLayout();
    // The outline has its four corners again in the working copy; the last check of the test asks
    // the same of the stored project.
    EXPECT_EQ(page->state()->planner["roofs"][0]["polygon"].size(), 4u);
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(count(page->state()->planner["roofs"][i]), count(placed["roofs"][i])) << names[i];
    }
    EXPECT_EQ(c->project()["planner"]["roofs"][0]["polygon"].size(), 4u);
}

// The visible number field with the label, or null.
GermanNumberField* shownNumberField(QWidget* root, const char* label) {
    // If several visible fields share the label, the last one found wins. Visibility is judged
    // relative to root, so passing the side panels instead of the page also narrows the search.
    GermanNumberField* field = nullptr;
    for (GermanNumberField* f : root->findChildren<GermanNumberField*>()) {
        if (f->labelText() == QString::fromUtf8(label) && f->isVisibleTo(root)) field = f;
    }
    return field;
}

// The visible number field with the label, typed over and left.
void typeInto(QWidget* root, const char* label, const char* text) {
    // Selecting all first makes the typed text replace the old value. The edit is ended by
    // finishEdit(), not by moving the focus, so tests that care about focus or about an edit still
    // open do these steps themselves.
    GermanNumberField* field = shownNumberField(root, label);
    ASSERT_NE(field, nullptr) << label;
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), QString::fromUtf8(text));
    field->finishEdit();
    settle();
}

// A flat roof with its own row gap, heights and a confirmed module response.
Json flatRoofPlanner() {
    Json planner = test::basePlanner();
    Json roof = test::southRoof("roof-1", 10, 6, "flat", 12);
    // These three values are what a later test types back as unchanged: 1.5 as "1,5", 6.0 as "6"
    // and 0.3 as "0,30". Whoever changes one here has to change that text too.
    roof["rowGap"] = 1.5;
    roof["baseHeightM"] = 6.0;
    roof["lowerEdgeM"] = 0.3;
    Json response = defaultPvResponse();
    response["source"] = "Datenblatt";
    // The response starts confirmed so that tests can see which edits end the confirmation and
    // whether an undo restores it.
    response["confirmed"] = true;
    roof["pvResponse"] = response;
    planner["roofs"].push_back(roof);
    return planner;
}

// The notice shown when the module response of roof-1 loses its confirmation. It is expected on
// its own, and also appended to the notice about dropped modules.
constexpr const char* kResponseEnded =
    "„Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft · Dach roof-1“ aufgehoben: Die geprüften "
    "Angaben wurden geändert. Bitte erneut prüfen.";

// Tries each area setting twice, first with the value it already has and then with a new one. Only
// a real change may drop the layout, add an undo step or speak up.
TEST_F(PlannerPageTest, AreaSettingsThatDropThePlacedModulesSaySoAndTheSameValueDropsNothing) {
    c->project()["planner"] = flatRoofPlanner();
    raiseSchemaVersion(c->project());
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    ASSERT_EQ(page->state()->planner["layoutReady"], Json(true));
    const Json result = page->state()->planner["roofs"][0]["result"];
    struct Case {
        const char* label;
        const char* same;
        const char* changed;
        const char* what;
    };
    // "0,30" is deliberately written differently from a plain 0,3: what counts as unchanged is the
    // number, not the text.
    const Case cases[] = {
        {"Lichter Abstand zwischen Reihen (m)", "1,5", "2", "Lichter Abstand zwischen Reihen"},
        {"Höhe der Dach-/Grundfläche über Bezugsebene (m)", "6", "7,5", "Höhe der Dach-/Grundfläche über Bezugsebene"},
        {"Modulunterkante über der Fläche (m)", "0,30", "0,4", "Modulunterkante über der Fläche"},
    };
    for (const Case& k : cases) {
        // The value already there drops nothing and says nothing.
        const std::size_t entries = page->state()->undoHistory->entries.size();
        // The notice now on screen, whatever it is, has to survive typing the same value.
        const QString notice = snackText(page.get());
        typeInto(page.get(), k.label, k.same);
        EXPECT_EQ(page->state()->planner["layoutReady"], Json(true)) << k.label;
        EXPECT_EQ(page->state()->planner["roofs"][0]["result"], result) << k.label;
        EXPECT_EQ(page->state()->undoHistory->entries.size(), entries) << k.label;
        EXPECT_EQ(snackText(page.get()), notice) << k.label;

        typeInto(page.get(), k.label, k.changed);
        EXPECT_EQ(page->state()->planner["layoutReady"], Json(false)) << k.label;
        EXPECT_EQ(snackText(page.get()), QString::fromStdString(droppedLayoutText(k.what))) << k.label;
        snackAction(page.get(), QStringLiteral("Rückgängig"));
        finishLayout();
        EXPECT_EQ(page->state()->planner["layoutReady"], Json(true)) << k.label;
        EXPECT_EQ(page->state()->planner["roofs"][0]["result"], result) << k.label;
    }
}

// Three fields are changed in a row after placing. The first drops the layout and shows the
// notice; the two later edits have nothing left to drop, but they must neither replace the notice
// nor fall outside its undo.
TEST_F(PlannerPageTest, SettingsTypedOneAfterTheOtherAreUndoneTogether) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    const Json placed = page->state()->planner;
    const QString dropped = QString::fromStdString(droppedLayoutText("Modulmaß"));
    typeInto(page.get(), "Modulbreite (m)", "1,2");
    EXPECT_EQ(snackText(page.get()), dropped);
    typeInto(page.get(), "Modulhöhe (m)", "1,8");
    typeInto(page.get(), "Randabstand (m)", "0,5");
    // The notice's "Rückgängig" still covers every step since the drop.
    EXPECT_EQ(snackText(page.get()), dropped);
    ASSERT_NE(currentSnackBar(page.get()), nullptr);
    EXPECT_TRUE(currentSnackBar(page.get())->isVisible());
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    finishLayout();
    // After the undo the bar is gone, so the same steps cannot be taken back twice from it.
    EXPECT_EQ(snackText(page.get()), QString());
    // Width and height are both part of spec, so this one comparison covers the first two edits;
    // the margin is compared separately.
    EXPECT_EQ(page->state()->planner["spec"], placed["spec"]);
    EXPECT_EQ(page->state()->planner["margin"], placed["margin"]);
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"], placed["roofs"][0]["result"]);
}

TEST_F(PlannerPageTest, APlannerEditThatEndsACheckNamesItAndUndoBringsItBack) {
    c->project()["planner"] = flatRoofPlanner();
    raiseSchemaVersion(c->project());
    c->markProjectChanged();
    open();
    // As in the workspace window, whose watch names ended checks.
    DocumentEditWatch watch(*model, page.get());
    // Reads the confirmation from the working copy and from the stored project together, so each
    // check below also shows that the two agree.
    const auto confirmed = [this] {
        return std::pair(page->state()->planner["roofs"][0]["pvResponse"]["confirmed"],
                         c->project()["planner"]["roofs"][0]["pvResponse"]["confirmed"]);
    };
    ASSERT_EQ(confirmed(), std::pair(Json(true), Json(true)));

    // The same module width keeps the check; another one ends it.
    typeInto(page.get(), "Modulbreite (m)", "1,134");
    // The stored width is 1.134, so this text changes nothing, and the check stays confirmed
    // without a notice.
    EXPECT_EQ(confirmed(), std::pair(Json(true), Json(true)));
    EXPECT_EQ(snackText(page.get()), QString());
    typeInto(page.get(), "Modulbreite (m)", "1,2");
    EXPECT_EQ(confirmed(), std::pair(Json(false), Json(false)));
    EXPECT_EQ(snackText(page.get()), QString::fromUtf8(kResponseEnded));
    // "Rückgängig" goes back through the planner's history: the working
    // copy and the project hold the check again.
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    EXPECT_EQ(confirmed(), std::pair(Json(true), Json(true)));
    EXPECT_EQ(page->state()->planner["spec"]["w"], 1.134);

    // With placed modules one notice names both.
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    typeInto(page.get(), "Modulhöhe (m)", "1,8");
    // The edit has two consequences, a dropped layout and an ended check. Both sentences stand in
    // one bar, so its single undo answers for both.
    EXPECT_EQ(snackText(page.get()),
              QString::fromStdString(droppedLayoutText("Modulmaß") + " " + kResponseEnded));
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    finishLayout();
    EXPECT_EQ(confirmed(), std::pair(Json(true), Json(true)));
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
}

// A roof review confirmed beside the planner belongs to the state before
// the next planner edit: the margin notice's first "Rückgängig" brings back
// the margin, the modules and the review, in the project and on screen.
TEST_F(PlannerPageTest, UndoOfAMarginChangeBringsBackTheReviewGivenBeforeIt) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->project()["system"]["installationType"] = "rooftop";
    c->markProjectChanged();
    open();
    // A local of the test body, so it is gone before TearDown destroys the page and the model it
    // was given.
    DocumentEditWatch watch(*model, page.get());
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    const Json placed = page->state()->planner;
    // The review is written straight to the project, not through a planner edit, so the planner's
    // history gets no step of its own for it. That is what makes the undo below delicate.
    const Json review = confirmRoofReview("Aufmaß vor Ort");
    const std::string reviewed = canonicalJson(c->project());

    typeInto(page.get(), "Randabstand (m)", "0,5");
    EXPECT_EQ(snackText(page.get()), QString::fromStdString(droppedLayoutText("Randabstand")));
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    // Compared before the layout is waited for: the undo itself already has to bring back the
    // whole project, review included, and not just the planner section.
    EXPECT_EQ(canonicalJson(c->project()), reviewed);
    finishLayout();
    EXPECT_EQ(canonicalJson(c->project()["browserWorkflow"]), canonicalJson(review));
    EXPECT_EQ(page->state()->planner["margin"], placed["margin"]);
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
    // The next planner edit starts from what was undone, not from before it.
    typeInto(page.get(), "Modulabstand (m)", "0,05");
    // Shows that the following edit did not write back an older copy of the project in which the
    // review was still missing.
    EXPECT_EQ(c->project()["browserWorkflow"]["source"], "Aufmaß vor Ort");
    EXPECT_EQ(c->project()["planner"]["margin"], placed["margin"]);
}

// A margin typed but not yet stored when "Rückgängig" of the module notice
// is pressed: the press stores it first, its step joins the notice, and the
// first click goes back over both, as the notice now shown says.
TEST_F(PlannerPageTest, TheFirstClickOnUndoAnswersWhileAFieldEditIsStillOpen) {
    installInputGuard();
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    const Json placed = page->state()->planner;
    typeInto(page.get(), "Modulbreite (m)", "1,2");
    ASSERT_EQ(snackText(page.get()), QString::fromStdString(droppedLayoutText("Modulmaß")));
    GermanNumberField* margin = shownNumberField(page->sidePanels(), "Randabstand (m)");
    ASSERT_NE(margin, nullptr);
    margin->lineEdit()->setFocus();
    margin->lineEdit()->selectAll();
    QTest::keyClicks(margin->lineEdit(), QStringLiteral("0,5"));
    // Confirms the starting point: the new margin is in the field but not yet stored. finishEdit()
    // is left out on purpose.
    ASSERT_TRUE(margin->editPending());

    QFrame* bar = currentSnackBar(page.get());
    ASSERT_NE(bar, nullptr);
    auto* undo = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    // A real mouse press instead of snackAction(). The click() used there would run the action
    // directly, without the pointer event that has to end the open edit first.
    QTest::mouseClick(undo, Qt::LeftButton);
    settle();
    finishLayout();
    // One click took back both the width, whose notice was showing, and the margin that was stored
    // by the press.
    EXPECT_EQ(page->state()->planner["spec"], placed["spec"]);
    EXPECT_EQ(page->state()->planner["margin"], placed["margin"]);
    EXPECT_EQ(c->project()["planner"]["margin"], placed["margin"]);
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
}

// The roof check's source typed back to what it was, and the same basis
// chosen again, keep the confirmed review: the store is as it was and
// nothing is said.
TEST_F(PlannerPageTest, TheRoofCheckKeepsItsReviewForTheSameSourceAndBasis) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->project()["system"]["installationType"] = "rooftop";
    c->markProjectChanged();
    open();
    DocumentEditWatch watch(*model, page.get());
    const Json review = confirmRoofReview("Aufmaß");
    watch.rebase();
    const std::string reviewed = canonicalJson(c->project());

    GermanNumberField* source = shownNumberField(page.get(), "Quelle der Gebäudezuordnung / Aufmaß");
    ASSERT_NE(source, nullptr);
    source->lineEdit()->setFocus();
    // Puts the cursor at the end without selecting anything, so Backspace removes just the last
    // letter and not the whole text.
    source->lineEdit()->end(false);
    QTest::keyClick(source->lineEdit(), Qt::Key_Backspace);
    settle();
    // This field stores while typing: the shortened text is in the project before the edit has
    // ended. The check really was interrupted for a moment and has to come back.
    ASSERT_EQ(c->project()["browserWorkflow"]["source"], "Aufma");
    QTest::keyClicks(source->lineEdit(), QStringLiteral("ß"));
    source->finishEdit();
    settle();
    // The stamp is part of the comparison, so the review is as confirmed as before and not merely
    // filled with the same text.
    EXPECT_EQ(canonicalJson(c->project()), reviewed);
    EXPECT_EQ(snackText(page.get()), QString());

    LabelledCombo* basis = nullptr;
    for (LabelledCombo* combo : page->findChildren<LabelledCombo*>()) {
        if (combo->findChild<QLabel*>() && combo->findChild<QLabel*>()->text() == QStringLiteral("Grundlage der Dachgrenzen")) {
            basis = combo;
        }
    }
    ASSERT_NE(basis, nullptr);
    // Calls the combo's handler directly with "measured", the basis confirmRoofReview() stored.
    basis->onChosen(QStringLiteral("measured"));
    settle();
    EXPECT_EQ(canonicalJson(c->project()), reviewed);
    EXPECT_EQ(snackText(page.get()), QString());
}

// The module is changed while no planner page exists. The change drops the layout in the stored
// project, and the next page to open has to notice that and place again without a click.
TEST_F(PlannerPageTest, TheModuleFromTheStringDesignIsPlacedAgainWhenThePlannerOpens) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    const auto [id, name] = shippedModule(c->catalog(), "hk-modul-gg-430");
    ASSERT_FALSE(id.empty());
    open();
    click(QStringLiteral("Module jetzt platzieren"));
    finishLayout();
    const std::int64_t before = placedModuleCount(page->state()->planner);
    page.reset();
    settle();

    // "Modulmaße im Dachplaner verwenden" on "Verschaltung".
    EXPECT_TRUE(applyChosenModuleToPlanner(*c, id));
    EXPECT_EQ(c->project()["planner"]["layoutReady"], Json(false));
    open();
    finishLayout();
    ASSERT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["moduleId"], id);
    EXPECT_EQ(c->project()["planner"]["layoutReady"], Json(true));
    EXPECT_EQ(snackText(page.get()), QString::fromStdString(replacedLayoutText(
                                         name, before, placedModuleCount(page->state()->planner), false)));
    page.reset();
    settle();

    // The module the planner uses already: nothing is dropped.
    const Json project = c->project();
    EXPECT_FALSE(applyChosenModuleToPlanner(*c, id));
    EXPECT_EQ(c->project(), project);
    open();
    finishLayout();
    EXPECT_EQ(page->state()->planner["layoutReady"], Json(true));
}

TEST_F(PlannerPageTest, ADeletedAreaIsNamedInTheSnackBarAndComesBackWithUndo) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->project()["planner"]["roofs"][0]["name"] = "Süddach";
    // Drawing asks for a project location first, and the second half of this test starts a
    // drawing.
    setProjectLocation(c->project(), c->referenceData(), "Köln", 50.94, 6.96);
    c->markProjectChanged();
    open();
    const Json before = c->project()["planner"];
    QToolButton* remove = nullptr;
    for (QToolButton* b : page->sidePanels()->findChildren<QToolButton*>()) {
        // The button carries no caption here to search for, so its tooltip identifies it.
        if (b->toolTip() == QStringLiteral("Fläche einschließlich Gauben löschen") && b->isVisibleTo(page.get())) remove = b;
    }
    ASSERT_NE(remove, nullptr);
    remove->click();
    settle();
    EXPECT_TRUE(page->state()->planner["roofs"].empty());
    EXPECT_TRUE(c->project()["planner"]["roofs"].empty());
    EXPECT_EQ(snackText(page.get()), QStringLiteral("„Süddach“ gelöscht."));

    snackAction(page.get(), QStringLiteral("Rückgängig"));
    ASSERT_EQ(page->state()->planner["roofs"].size(), 1u);
    // Compares the complete planner section, so the area has to come back with everything it had
    // and not just its name.
    EXPECT_TRUE(jsonEquals(c->project()["planner"], before)) << c->project()["planner"].dump();
    EXPECT_EQ(page->state()->planner["roofs"][0]["name"], Json("Süddach"));

    // With a step in between, the snack bar's undo would take back that
    // step instead: the notice withholds it at the next input, and a click
    // that came first only says how to go back.
    QPointer<QFrame> notice;
    // Searched again because the area was deleted and restored in the meantime, and the earlier
    // pointer belongs to a button that may no longer exist.
    for (QToolButton* b : page->sidePanels()->findChildren<QToolButton*>()) {
        if (b->toolTip() == QStringLiteral("Fläche einschließlich Gauben löschen") && b->isVisibleTo(page.get())) remove = b;
    }
    remove->click();
    settle();
    notice = currentSnackBar(page.get());
    ASSERT_NE(notice, nullptr);
    // This is the step in between: the newest entry to undo is no longer the deletion the notice
    // speaks of.
    runPlannerEdit(*page->state(), [&] { startDrawing(*page->state(), "roof"); });
    settle();
    ASSERT_TRUE(page->state()->drawing.has_value());
    auto* action = notice->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(action, nullptr);
    // Shift types nothing and triggers no action, so it serves as the plainest possible input for
    // the notice to react to.
    QTest::keyClick(page.get(), Qt::Key_Shift);
    settle();
    EXPECT_TRUE(action->isHidden());
    EXPECT_EQ(snackText(page.get()), QStringLiteral("„Süddach“ gelöscht."));
    // click() also works on a hidden button as long as it is enabled, so it can stand for a click
    // that arrived before the action was hidden. The area stays deleted and the drawing goes on;
    // just the text changes.
    action->click();
    settle();
    EXPECT_TRUE(page->state()->planner["roofs"].empty());
    EXPECT_TRUE(page->state()->drawing.has_value());
    EXPECT_EQ(snackText(page.get()), QString::fromUtf8(kUndoNoticeStale));
}

// Refused input may be seen in one place only, the field itself. The map label, the working copy
// and the stored project keep the last valid tilt.
TEST_F(PlannerPageTest, ARefusedTiltShowsItsSentenceAtTheFieldAndTheMapKeepsTheStoredTilt) {
    c->project()["planner"] = test::basePlanner();
    c->project()["planner"]["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    c->markProjectChanged();
    open();
    GermanNumberField* tilt = nullptr;
    for (GermanNumberField* f : page->sidePanels()->findChildren<GermanNumberField*>()) {
        if (f->labelText() == QStringLiteral("Modulneigung (°)") && f->isVisibleTo(page.get())) tilt = f;
    }
    ASSERT_NE(tilt, nullptr);
    ASSERT_EQ(page->mapArea()->scene().labels.size(), 1u);
    EXPECT_EQ(page->mapArea()->scene().labels[0].text, "Süd · 30°");

    const struct Case {
        const char* typed;
        bool refused;
        const char* label;
    } cases[] = {{"-35", true, "Süd · 30°"}, {"", true, "Süd · 30°"}, {"35", false, "Süd · 35°"}};
    for (const Case& k : cases) {
        tilt->lineEdit()->setFocus();
        tilt->lineEdit()->selectAll();
        // Clears the field separately because the empty case types no keys; without this step the
        // old value would remain and nothing would be refused.
        QTest::keyClick(tilt->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(tilt->lineEdit(), QString::fromUtf8(k.typed));
        tilt->finishEdit();
        settle();
        // A refused text stays as typed, so that it can be corrected.
        EXPECT_EQ(tilt->text(), QString::fromUtf8(k.typed)) << k.typed;
        EXPECT_EQ(tilt->shownError(),
                  k.refused ? QStringLiteral("Neigung: gültige Zahl von 0 bis 85 erforderlich.") : QString())
            << k.typed;
        // Not at the top of the page either (only the test's missing tiles are told there).
        EXPECT_EQ(page->state()->plannerMessage.find("Neigung"), std::string::npos) << k.typed;
        EXPECT_EQ(page->mapArea()->scene().labels[0].text, k.label) << k.typed;
        EXPECT_EQ(page->state()->planner["roofs"][0]["tilt"], c->project()["planner"]["roofs"][0]["tilt"]) << k.typed;
    }
    EXPECT_EQ(readNumber(c->project()["planner"]["roofs"][0]["tilt"]), 35.0);
}

// Fields whose value moves the placed modules, typed as a fast typist does:
// key by key with the event loop and the layout answers running between
// the keys, then Tab.
class TypedLayoutFieldTest : public PlannerPageTest {
protected:
    // A tracker area beside a fixed table area on a ground project, as the
    // tracker switch leaves them.
    void openPark() {
        // The tracker area comes first, so the tests edit roofs[0] and use the fixed area in
        // roofs[1] as a control: its modules must not change when the tracker's swing angle does.
        c->project()["system"]["installationType"] = "ground";
        Json planner = test::basePlanner(3);
        planner["shadingEnabled"] = true;
        planner["shadingModel"] = "scene3d";
        Json tracked = test::withTable(test::southRoof("area-0", 30, 20, "ground", 0), 4, 1, 0.5, 5.0);
        tracked["name"] = "Trackerfeld";
        tracked["azimuth"] = -90.0;
        tracked["tracker"] = defaultTrackerRecord();
        Json fixed = test::withTable(test::southRoof("area-1", 30, 20, "ground", 20, 40, 0), 4, 2, 0.5, 4.0);
        fixed["name"] = "Festfeld";
        planner["roofs"].push_back(tracked);
        planner["roofs"].push_back(fixed);
        openPlaced(planner);
    }
    void openRoof() {
        c->project()["system"]["installationType"] = "rooftop";
        openPlaced(flatRoofPlanner());
    }
    void openPlaced(const Json& planner) {
        c->project()["planner"] = planner;
        raiseSchemaVersion(c->project());
        c->markProjectChanged();
        open();
        // QApplication::focusWidget() is null as long as no window is active, and the focus checks
        // in these tests would then mean nothing.
        page->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
        click(QStringLiteral("Module jetzt platzieren"));
        finishLayout();
        ASSERT_EQ(page->state()->planner["layoutReady"], Json(true));
    }
    // Entered by Tab, so the value is selected and typing replaces it.
    // Between the keys the answers of any layout job arrive. False when the
    // field lost its focus on the way.
    bool typeKeyByKey(QLineEdit* edit, const QString& text, bool answers = true) {
        // The focus is checked before each key, so a refresh that takes it away ends the typing
        // with false instead of sending keys to a field that is no longer in use. With answers set
        // to false the layout's answers stay queued, which keeps a running layout busy during the
        // typing.
        for (const QChar key : text) {
            if (QApplication::focusWidget() != edit) return false;
            QTest::keyClicks(edit, QString(key));
            settle();
            if (answers) dispatcher->runPending();
            settle();
        }
        return QApplication::focusWidget() == edit;
    }
    // Sends Tab to whichever widget has the focus now, so repeated calls walk through the page as
    // a keyboard user would.
    void tabOn() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
};

TEST_F(TypedLayoutFieldTest, EveryKeyArrivesAndTheModulesArePlacedOnceTheEditEnds) {
    struct Case {
        const char* name;
        bool park;
        const char* label;
        const char* typed;
        // The stored value in the project's planner section.
        std::function<Json(const Json& planner)> stored;
        Json expected;
        // Placed again once the edit ended (else the setting drops the
        // placed modules until "Module jetzt platzieren").
        bool placesAgain;
    };
    // Both helpers build a reader for one key of the first area, or of its table. The same reader
    // is later applied to the stored plan and to the working copy.
    const auto area = [](const char* key) {
        return [key](const Json& planner) { return jsonAt(planner["roofs"][0], key); };
    };
    const auto table = [](const char* key) {
        return [key](const Json& planner) { return jsonAt(planner["roofs"][0]["table"], key); };
    };
    const std::vector<Case> cases = {
        {"tracker swing angle", true, "Maximaler Trackerschwenkwinkel (°)", "52,5",
         [](const Json& planner) { return planner["roofs"][0]["tracker"]["maxAngle"]; }, Json(52.5), true},
        {"table rows of the tracker area", true, "Modulreihen übereinander je Tischseite", "2", table("rows"),
         Json(2), false},
        {"table columns", true, "Module nebeneinander je Tisch", "16", table("columns"), Json(16), false},
        {"row gap of the park", true, "Lichter Abstand zwischen Tischreihen (m)", "7,25", area("rowGap"),
         Json(7.25), false},
        {"module tilt on the roof", false, "Modulneigung (°)", "17,5", area("tilt"), Json(17.5), false},
        {"row gap on the roof", false, "Lichter Abstand zwischen Reihen (m)", "2,75", area("rowGap"), Json(2.75),
         false},
        {"mounting height", false, "Höhe der Dach-/Grundfläche über Bezugsebene (m)", "12,5", area("baseHeightM"),
         Json(12.5), false},
        {"margin", false, "Randabstand (m)", "0,45", [](const Json& planner) { return planner["margin"]; }, Json(0.45),
         false},
    };
    for (const Case& k : cases) {
        if (k.park) {
            openPark();
        } else {
            openRoof();
        }
        const Json placed = page->state()->planner;
        // Every later statement about whether a placement was started is made by comparing with
        // this number.
        const std::int64_t jobs = page->state()->layoutJobGeneration;
        const std::ptrdiff_t step = page->state()->undoHistory->index;
        GermanNumberField* field = shownNumberField(page->sidePanels(), k.label);
        ASSERT_NE(field, nullptr) << k.name;
        field->lineEdit()->setFocus(Qt::TabFocusReason);
        settle();

        // For "52,5" the field passes through "5", "52" and "52,", and none of these may be taken
        // as a reason to place modules.
        EXPECT_TRUE(typeKeyByKey(field->lineEdit(), QString::fromUtf8(k.typed))) << k.name;
        // Nothing was placed while the keys came.
        EXPECT_EQ(page->state()->layoutJobGeneration, jobs) << k.name;
        tabOn();
        // The control Tab moved to keeps the focus while the layout runs.
        QWidget* next = QApplication::focusWidget();
        EXPECT_NE(next, field->lineEdit()) << k.name;
        EXPECT_TRUE(next != nullptr && page->isAncestorOf(next)) << k.name;
        EXPECT_TRUE(next == nullptr || next->isEnabled()) << k.name;
        finishLayout();
        // The finished layout refreshes the page, which must not move the focus away from the
        // control reached by Tab.
        EXPECT_EQ(QApplication::focusWidget(), next) << k.name;

        EXPECT_EQ(k.stored(c->project()["planner"]), k.expected) << k.name;
        EXPECT_EQ(k.stored(page->state()->planner), k.expected) << k.name;
        EXPECT_EQ(field->text(), QString::fromUtf8(k.typed)) << k.name;
        // Of all the cases, the swing angle alone places again by itself. Four keys must lead to a
        // single placement, and that placement belongs to the same undo step as the edit, so the
        // index rises by exactly one.
        if (k.placesAgain) {
            // One placement, with the value the edit ended on, in the edit's one step.
            EXPECT_EQ(page->state()->layoutJobGeneration, jobs + 1) << k.name;
            ASSERT_EQ(page->state()->planner["layoutReady"], Json(true)) << k.name;
            EXPECT_EQ(c->project()["planner"]["layoutReady"], Json(true)) << k.name;
            EXPECT_EQ(page->state()->planner["roofs"][1]["result"]["plane"]["modules"],
                      placed["roofs"][1]["result"]["plane"]["modules"])
                << k.name;
            EXPECT_EQ(page->state()->undoHistory->index, step + 1) << k.name;
        } else {
            // The other settings start no placement at all, even after the edit has ended; the
            // layout is merely marked as dropped.
            EXPECT_EQ(page->state()->layoutJobGeneration, jobs) << k.name;
            EXPECT_EQ(page->state()->planner["layoutReady"], Json(false)) << k.name;
        }
        // Closes the page so that the next case starts with a newly placed project.
        page.reset();
        settle();
    }
}

// The swing angle left with Tab starts the placement; the evidence typed in
// the next field while it runs arrives key by key, and the placement runs
// again with both values once that edit ended.
TEST_F(TypedLayoutFieldTest, KeysTypedWhileTheModulesArePlacedArriveAndThePlacementTakesTheNewestValues) {
    openPark();
    const Json placed = page->state()->planner;
    const std::ptrdiff_t step = page->state()->undoHistory->index;
    GermanNumberField* angle = shownNumberField(page->sidePanels(), "Maximaler Trackerschwenkwinkel (°)");
    ASSERT_NE(angle, nullptr);
    angle->lineEdit()->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(typeKeyByKey(angle->lineEdit(), QStringLiteral("45")));
    tabOn();
    // Leaving the field started the placement. Its answer is held back in the dispatcher, which
    // keeps the layout running during the steps that follow.
    ASSERT_TRUE(page->state()->layoutBusy);

    // On to the evidence field while the layout runs; its answer comes only
    // after the keys.
    GermanNumberField* source =
        shownNumberField(page->sidePanels(), "Trackerhersteller / Geometrie- und Höhennachweis");
    ASSERT_NE(source, nullptr);
    // Walks on by Tab until the evidence field has the focus. The loop also ends when the focus
    // leaves the page or comes round to the angle again, so an unreachable field fails the check
    // below instead of looping forever.
    while (QApplication::focusWidget() != source->lineEdit() && page->isAncestorOf(QApplication::focusWidget())) {
        if (QApplication::focusWidget() == angle->lineEdit()) break;
        tabOn();
    }
    ASSERT_EQ(QApplication::focusWidget(), source->lineEdit());
    ASSERT_TRUE(page->state()->layoutBusy);
    EXPECT_TRUE(typeKeyByKey(source->lineEdit(), QStringLiteral("Nachweis Hersteller 2025"), false));
    // The text is already in the project although the layout is still running and the edit is
    // still open.
    EXPECT_EQ(c->project()["planner"]["roofs"][0]["tracker"]["source"], "Nachweis Hersteller 2025");
    // Two waits for two placements: this one takes the answer of the run started by the angle, and
    // the one after Tab covers the run that uses both values.
    finishLayout();
    EXPECT_EQ(QApplication::focusWidget(), source->lineEdit());
    tabOn();
    finishLayout();

    const Json& stored = c->project()["planner"];
    EXPECT_EQ(stored["roofs"][0]["tracker"]["maxAngle"], 45.0);
    EXPECT_EQ(stored["roofs"][0]["tracker"]["source"], "Nachweis Hersteller 2025");
    ASSERT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(stored["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["tracker"]["maxAngle"], 45.0);
    // The fixed area's modules are the same after both runs, so the tracker's changes did not
    // spill over to it.
    EXPECT_EQ(page->state()->planner["roofs"][1]["result"]["plane"]["modules"],
              placed["roofs"][1]["result"]["plane"]["modules"]);
    // "Rückgängig" of the notice goes back over both edits and the placement.
    snackAction(page.get(), QStringLiteral("Rückgängig"));
    finishLayout();
    // The history is back where it was before the angle was typed, so a single click covered both
    // edits and what they placed.
    EXPECT_EQ(page->state()->undoHistory->index, step);
    // 60.0 and the empty evidence are what the tracker record held before anything was typed.
    EXPECT_EQ(c->project()["planner"]["roofs"][0]["tracker"]["maxAngle"], 60.0);
    EXPECT_EQ(c->project()["planner"]["roofs"][0]["tracker"]["source"], "");
    ASSERT_EQ(page->state()->planner["layoutReady"], Json(true));
    EXPECT_EQ(page->state()->planner["roofs"][0]["result"]["plane"]["modules"],
              placed["roofs"][0]["result"]["plane"]["modules"]);
}

}  // namespace
}  // namespace vantero
