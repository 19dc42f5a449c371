// The wheel over every scroll area inside a page (a list, a text box, a
// scroll area of its own), swept over every page of three projects at
// 1366 × 768 with all groups open, and two with a stored result: passed on the way down the page, or
// turned at its end, it scrolls the page; clicked into with room left, it
// scrolls the area and the page holds.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "consumption/ggv_section.hpp"
#include "controller_screen.hpp"
#include "document/project_document.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_sections.hpp"
#include "support/park_fixtures.hpp"
#include "support/result_fixtures.hpp"
#include "support/wheel_over.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

struct WheelRoad {
    const char* name;
    std::function<Json(const Json& example)> project;
    const char* result = nullptr;  // a stored result shown with its project instead
};

const WheelRoad kWheelRoads[] = {
    {"Beispielhaus", [](const Json& example) { return example; }},
    {"GGV-Projekt", test::ggvRoadProject},
    {"Freiflächenpark", test::parkRoadProject},
    // Results show their tables on "Ergebnis", "Verschaltung" and for the GGV.
    {"Dachanlage mit Ergebnis", nullptr, "rooftop"},
    {"GGV mit Ergebnis", nullptr, "ggv"},
};

class InnerScrollWheel : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    QScrollArea* page() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    QScrollBar* pageBar() const { return page()->verticalScrollBar(); }

    // The road's project, with its stored result when it has one.
    Json projectOf(const WheelRoad& road) {
        if (road.result == nullptr) return road.project(c().referenceData()["exampleProject"]);
        Json result = testing_support::loadResultFixture(road.result);
        // The fixture keeps the sections its result reads; a new document of its kind gives the rest.
        ProjectDocumentService service(c().referenceData(), c().currentCompanyProfile());
        const Json& type = jsonAt(jsonAt(result["project"], "system"), "installationType");
        Json project = service.createProjectDocument(type.is_string() ? type.get<std::string>() : "rooftop");
        if (result["project"].contains("ggv")) project["ggv"] = defaultGgvSection(project);
        project.merge_patch(result["project"]);
        result_ = std::move(result);
        return project;
    }

    void open(const Json& project, int section) {
        c().replaceCurrentProject(project);
        if (result_) {
            c().lastResult = *result_;
            c().raiseCalculationRevision();
            c().notifyListeners();
        }
        screen->selectWorkspaceSection(section);
        settleEvents();
        // Every group open, so the areas inside them are swept too.
        for (int round = 0; round < 3; ++round) {
            for (CollapsibleGroup* g : page()->widget()->findChildren<CollapsibleGroup*>())
                if (g->isVisible() && !g->isOpen()) g->setOpen(true);
            settleEvents();
        }
    }

    // The scroll areas shown inside the page, the page's own aside.
    std::vector<QAbstractScrollArea*> innerAreas() const {
        std::vector<QAbstractScrollArea*> found;
        for (auto* a : page()->widget()->findChildren<QAbstractScrollArea*>()) {
            if (a->isVisible() && a->isEnabled() && a->viewport()->height() > 0) found.push_back(a);
        }
        return found;
    }

    // The part of area's viewport the page shows, in the viewport's frame.
    QRect shownPart(QAbstractScrollArea* area) const {
        QWidget* view = page()->viewport();
        const QRect inPage(area->viewport()->mapTo(view, QPoint()), area->viewport()->size());
        const QRect shown = inPage & view->rect();
        return shown.translated(-inPage.topLeft());
    }

    std::optional<Json> result_;

    // The page scrolled to show area's middle, with room left to scroll it down
    // where the page has it.
    void bringIntoView(QAbstractScrollArea* area) {
        const int top = area->mapTo(page()->widget(), QPoint()).y();
        const int middle = top + std::min(area->height(), page()->viewport()->height()) / 2;
        pageBar()->setValue(middle - page()->viewport()->height() / 2);
        settleEvents();
    }

    // One notch over the middle of the shown part of area, sent to the
    // widget there as the window would: down (-120) or up (+120).
    static void wheelOver(QAbstractScrollArea* area, const QRect& shown, int notch) {
        const QPoint at = shown.center();
        QWidget* target = area->viewport()->childAt(at);
        if (target == nullptr) target = area->viewport();
        test::wheelFromTheWindow(target, target->mapFrom(area->viewport(), at), notch);
        settleEvents();
    }
};

std::string nameOf(QAbstractScrollArea* area) {
    std::string name = area->metaObject()->className();
    if (!area->objectName().isEmpty()) name += " „" + area->objectName().toStdString() + "“";
    return name;
}

TEST_F(InnerScrollWheel, TheWheelOverAnInnerAreaScrollsThePageUntilClickedIntoWithRoomLeft) {
    struct Situation {
        const char* name;
        test::FocusBefore focus;
        bool atEnd;       // the area's bar stands at its end in the wheel's way
        bool areaScrolls;  // else the page does
    };
    const Situation situations[] = {
        {"passed on the way down", test::FocusBefore::None, false, false},
        {"clicked into, at its end", test::FocusBefore::Click, true, false},
        {"clicked into, room left", test::FocusBefore::Click, false, true},
        {"reached by Tab, room left", test::FocusBefore::Tab, false, true},
    };
    std::ostringstream faults;
    std::set<std::string> swept;
    int cases = 0;
    for (const WheelRoad& road : kWheelRoads) {
        result_.reset();
        const Json project = projectOf(road);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            const std::string where =
                std::string(road.name) + " · " + workspaceSectionLabels(project)[section].toStdString();
            const std::vector<QAbstractScrollArea*> areas = innerAreas();
            for (std::size_t k = 0; k < areas.size(); ++k) {
                QPointer<QAbstractScrollArea> area = areas[k];
                swept.insert(where + " · " + nameOf(area));
                for (const Situation& s : situations) {
                    if (!area || !area->isVisible()) break;
                    QScrollBar* inner = area->verticalScrollBar();
                    const bool innerRoom = inner->maximum() > inner->minimum();
                    if (s.areaScrolls && !innerRoom) continue;  // nothing to scroll there
                    bringIntoView(area);
                    // Down where the page has room below, else up.
                    const bool down = pageBar()->value() < pageBar()->maximum();
                    if (!s.areaScrolls && pageBar()->maximum() == 0) continue;  // a page that does not scroll
                    const bool toMax = down == s.atEnd;
                    inner->setValue(toMax ? inner->maximum() : inner->minimum());
                    test::giveFocus(area, s.focus);
                    settleEvents();
                    const QRect shown = shownPart(area);
                    if (shown.isEmpty()) continue;
                    const int pageBefore = pageBar()->value();
                    const int innerBefore = inner->value();
                    wheelOver(area, shown, down ? -120 : 120);
                    ++cases;
                    if (!area) break;
                    const bool pageMoved = pageBar()->value() != pageBefore;
                    const bool innerMoved = inner->value() != innerBefore;
                    if (s.areaScrolls ? (!innerMoved || pageMoved) : (!pageMoved || innerMoved)) {
                        faults << "\n" << where << " · " << nameOf(area) << " · " << s.name << ": page "
                               << pageBefore << "→" << pageBar()->value() << ", area " << innerBefore << "→"
                               << inner->value();
                    }
                }
            }
        }
    }
    std::ostringstream all;
    for (const std::string& s : swept) all << "\n" << s;
    EXPECT_TRUE(faults.str().empty()) << faults.str() << "\nswept:" << all.str();
    // The areas the wheel was seen stuck in are among those swept.
    const auto sweptOne = [&](const std::string& part) {
        return std::any_of(swept.begin(), swept.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(sweptOne("Produkte & Preise · vantero::CatalogProductList")) << all.str();
    EXPECT_GT(cases, 0);
}

// "Analyse & Projektakte" scrolls as one page: the cards lie in the page's
// own area, with no scroll area of their own around them.
TEST_F(InnerScrollWheel, TheAnalysisPageHasNoScrollAreaAroundItsCards) {
    const Json project = c().referenceData()["exampleProject"];
    open(project, 11);
    for (auto* area : innerAreas()) {
        auto* scroll = qobject_cast<QScrollArea*>(area);
        EXPECT_FALSE(scroll && scroll->widget() && scroll->widget()->findChild<CollapsibleGroup*>())
            << nameOf(area) << " holds the page's groups";
    }
}

}  // namespace
}  // namespace vantero
