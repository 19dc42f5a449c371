// What a tick shows appears below the ticked row: the tick and the controls
// beside it keep their place on screen within 2 px, on every page of the
// input form over the example house, a GGV project, a ground park and a
// balcony plant.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "consumption/ggv_section.hpp"
#include "controller_screen.hpp"
#include "document/project_document.hpp"
#include "support/result_fixtures.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

constexpr int kTickTolerancePx = 2;

bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

class TickReveal : public test::ControllerScreenFixture {
protected:
    void SetUp() override {
        showScreen(QSize(1366, 768), true);
        QApplication::setActiveWindow(screen->window());
    }
    QScrollArea* area() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    // Where w stands on the page: the scroll position that the page frame
    // keeps across a refresh is the page-place mechanism's own test.
    QPoint shown(const QWidget* w) const { return w->mapTo(area()->widget(), QPoint()); }


    void open(const Json& project, int section) {
        c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(section);
        settleEvents();
    }

    // The shown controls of the page, by the widget.
    std::vector<QWidget*> controls() const {
        std::vector<QWidget*> out;
        for (QWidget* w : area()->widget()->findChildren<QWidget*>()) {
            if (isControl(w) && w->isVisible()) out.push_back(w);
        }
        return out;
    }
    std::vector<QCheckBox*> ticks() const {
        std::vector<QCheckBox*> out;
        for (QCheckBox* box : area()->widget()->findChildren<QCheckBox*>()) {
            if (box->isVisible() && box->isEnabled()) out.push_back(box);
        }
        return out;
    }
    QCheckBox* tickNamed(const QString& text) const {
        for (QCheckBox* box : ticks()) {
            if (box->text() == text) return box;
        }
        return nullptr;
    }
};

TEST_F(TickReveal, PartsATickShowsAppearBelowItsRowAndItsNeighboursKeepTheirCells) {
    struct Case {
        const char* name;
        Json project;
    };
    std::vector<Case> cases;
    Json house = c().referenceData()["exampleProject"];
    house["battery"]["enabled"] = false;
    house["consumption"]["heatPump"]["enabled"] = false;
    house["consumption"]["ev"]["enabled"] = false;
    cases.push_back({"Beispielhaus", house});
    for (const char* fixture : {"rooftop", "ggv", "ground-park-market", "balcony"}) {
        Json result = testing_support::loadResultFixture(fixture);
        Json project = fullDocument(result["project"]);
        try {
            c().replaceCurrentProject(project);
        } catch (const std::exception&) {
            Json bare = result["project"];
            project = fullDocument(Json::object({{"system", bare["system"]}}));
        }
        cases.push_back({fixture, project});
    }
    int revealing = 0;
    for (const Case& c : cases) {
        for (const int section : {0, 3}) {
            open(c.project, section);
            std::vector<QString> names;
            for (QCheckBox* box : ticks()) names.push_back(box->text());
            for (const QString& name : names) {
                const std::string where = std::string(c.name) + " · " + std::to_string(section) + " · " +
                                          name.toStdString();
                open(c.project, section);
                QCheckBox* box = tickNamed(name);
                if (box == nullptr) continue;
                area()->verticalScrollBar()->setValue(box->mapTo(area()->widget(), QPoint()).y() - 250);
                settleEvents();
                const QRect row(shown(box), box->size());
                std::set<QWidget*> before;
                std::map<QWidget*, QPoint> beside;
                for (QWidget* w : controls()) {
                    before.insert(w);
                    // The controls of the tick's row: their tops stand level with the tick's.
                    if (std::abs(shown(w).y() - row.top()) <= 30) beside[w] = shown(w);
                }
                // A tick that asks first is answered with "Abbrechen".
                QTimer guard;
                QObject::connect(&guard, &QTimer::timeout, [] {
                    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
                });
                guard.start(10);
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center() - QPoint(box->width() / 2 - 8, 0));
                settleEvents();
                guard.stop();
                std::vector<QWidget*> appeared;
                for (QWidget* w : controls()) {
                    if (!before.count(w)) appeared.push_back(w);
                }
                if (appeared.empty()) continue;
                ++revealing;
                for (const auto& [w, at] : beside) {
                    if (!w->isVisible()) continue;
                    const QPoint now = shown(w);
                    EXPECT_LE((now - at).manhattanLength(), kTickTolerancePx)
                        << where << ": " << w->metaObject()->className() << " \""
                        << (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text().toStdString()
                                                              : w->objectName().toStdString())
                        << "\" from (" << at.x() << ", " << at.y() << ") to (" << now.x() << ", " << now.y() << ")";
                }
                const int rowBottom = shown(box).y() + box->height();
                for (QWidget* w : appeared) {
                    EXPECT_GE(shown(w).y(), rowBottom - kTickTolerancePx)
                        << where << ": a shown " << w->metaObject()->className() << " stands beside the tick";
                }
            }
        }
    }
    // The heat pump, the car, the storage, the phase comparison and the
    // others: the table holds real cases.
    EXPECT_GE(revealing, 8);
    QCursor::setPos(0, 0);
}

}  // namespace
}  // namespace vantero
