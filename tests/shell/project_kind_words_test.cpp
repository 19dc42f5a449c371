// The words a ground park's planner reads on the pages of the workspace:
// where a text names the roof or the building of a home, a ground project
// reads its own word (or the neutral "Fläche"), and a home keeps its text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "controller_screen.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/local_projection.hpp"
#include "planner/ui/planner_page.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/workspace_navigation.hpp"
#include "shell/workspace_page_frame.hpp"
#include "support/calculated_park.hpp"
#include "workspace/new_project.hpp"

#include "../layout/planner_fixture.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

// Labels, buttons, list entries and group titles shown under top.
QStringList shownTexts(QWidget* top) {
    QStringList out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            out << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            out << button->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
        }
    }
    return out;
}

class ProjectKindWords : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    // A new project of the wizard's kind, located, with one drawn area
    // selected in the planner.
    void openKind(const char* kind) {
        Json project = projectTemplateForKind(c().documents(), kind);
        const LatLng origin = initLocalProjection(test::kOrigin).toLatLng({0, 0});
        setProjectLocation(project, c().referenceData(), "Köln", origin.lat, origin.lng);
        Json planner = test::basePlanner();
        planner["roofs"].push_back(std::string(kind) == "ground" ? test::southRoof("area-1", 30, 20, "ground", 20)
                                                                 : test::southRoof("area-1", 10, 6, "flat", 10));
        project["planner"] = planner;
        c().replaceCurrentProject(project);
        settleEvents();
    }
    QStringList sectionTexts(int section) {
        screen->selectWorkspaceSection(section);
        settleEvents();
        for (int round = 0; round < 2; ++round) {
            for (CollapsibleGroup* group : screen->findChildren<CollapsibleGroup*>())
                if (!group->isOpen()) group->setOpen(true);
            settleEvents();
        }
        return shownTexts(screen->pageFrame());
    }
};

TEST_F(ProjectKindWords, AGroundProjectReadsItsOwnWordsWhereAHomeReadsRoofAndBuilding) {
    const struct Case {
        const char* name;
        int section;
        const char* home;
        const char* ground;
    } cases[] = {
        {"purpose card", 0,
         "Vor Dimensionierung und Wirtschaftlichkeit: richtiges Gebäude, tatsächliche Flächen, Quellen und aktuelle "
         "Belegung prüfen.",
         "Vor Dimensionierung und Wirtschaftlichkeit: richtige Fläche, tatsächliche Flächen, Quellen und aktuelle "
         "Belegung prüfen."},
        {"area name", 1, "Name der Dach- oder Freifläche", "Name der Fläche"},
        {"direction edge", 1, "Traufkante für Richtung wählen", "Kante für Richtung wählen"},
        {"base height", 1, "Höhe der Dach-/Grundfläche über Bezugsebene (m)", "Höhe der Fläche über Bezugsebene (m)"},
        {"module choice", 1, "Modul für die Dachbelegung", "Modul für die Flächenbelegung"},
        {"module card intro", 2,
         "Nach der übernommenen Dachbelegung werden passende Wechselrichter und vollständige Stringaufteilungen aus "
         "Ihrem Produktkatalog gesucht. Unterschiedliche Teilflächen erhalten getrennte MPP-Tracker.",
         "Nach der übernommenen Flächenbelegung werden passende Wechselrichter und vollständige Stringaufteilungen "
         "aus Ihrem Produktkatalog gesucht. Unterschiedliche Teilflächen erhalten getrennte MPP-Tracker."},
        {"module to the planner", 2, "Modulmaße im Dachplaner verwenden", "Modulmaße im Flächenplaner verwenden"},
        {"no adopted layout", 2, "Zuerst Module im Dachplaner platzieren und die Belegung übernehmen.",
         "Zuerst Module im Flächenplaner platzieren und die Belegung übernehmen."},
        {"supply during a grid failure", 2, "Ersatzstrom für Haus / Anlage", "Ersatzstrom für die Anlage"},
        {"variants hint", 6,
         "Jede Variante ist ein eigenes gespeichertes Projekt mit eigener Dachbelegung, Technik und Kalkulation. "
         "Erstellen Sie eine Kopie und bearbeiten Sie anschließend nur diese Variante.",
         "Jede Variante ist ein eigenes gespeichertes Projekt mit eigener Flächenbelegung, Technik und Kalkulation. "
         "Erstellen Sie eine Kopie und bearbeiten Sie anschließend nur diese Variante."},
        {"unconfirmed area values", 7,
         "Ausrichtung und Neigung noch nicht bestätigt. Herkunft und Richtung im Dachplaner prüfen.",
         "Ausrichtung und Neigung noch nicht bestätigt. Herkunft und Richtung im Flächenplaner prüfen."},
    };
    for (const char* kind : {"home", "ground"}) {
        SCOPED_TRACE(kind);
        const bool ground = std::string(kind) == "ground";
        openKind(kind);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            const QStringList texts = sectionTexts(k.section);
            const QString shown = QString::fromUtf8(ground ? k.ground : k.home);
            const QString other = QString::fromUtf8(ground ? k.home : k.ground);
            EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
            EXPECT_FALSE(texts.contains(other)) << other.toStdString();
        }
        // The planner's entry in the navigation shows no house on a ground project.
        const QImage icon = screen->navigation()->entry(1)->icon().pixmap(22).toImage();
        EXPECT_EQ(icon, appIconPixmap(ground ? AppIcon::KindGround : AppIcon::SectionRoof, 22).toImage());
        EXPECT_NE(icon, appIconPixmap(ground ? AppIcon::SectionRoof : AppIcon::KindGround, 22).toImage());
        // Placed without a catalog module, the snack bar names the module
        // choice as the card does.
        sectionTexts(1);
        auto* planner = screen->findChild<PlannerPage*>();
        ASSERT_NE(planner, nullptr);
        planner->placeButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !planner->state()->layoutBusy; }));
        settleEvents();
        QFrame* bar = currentSnackBar(screen);
        ASSERT_NE(bar, nullptr);
        auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().endsWith(ground ? QStringLiteral("Ein gewähltes „Modul für die Flächenbelegung“ setzt "
                                                                   "sie mit dessen Maßen neu.")
                                                  : QStringLiteral("Ein gewähltes „Modul für die Dachbelegung“ setzt "
                                                                   "sie mit dessen Maßen neu.")))
            << label->text().toStdString();
    }
}

// On a ground park the plant form leaves out what cannot apply to a plant
// that feeds all it generates at its grid connection point (a building's
// meter, consumers, shared building supply, home storage, phase comparison,
// the retail electricity price, the scenarios' unpaid share of the feed-in);
// a card whose switch is on stays, so that it can be switched off. A home
// keeps all of it.
TEST_F(ProjectKindWords, AGroundParksPlantFormLeavesOutAHomesConsumptionAndStorage) {
    const QString phaseNote = QStringLiteral(
        "Phasensaldierender Zähler: Gleichzeitige Erzeugung und Verbrauch werden über alle drei Phasen verrechnet. "
        "Bei gleicher AC-Leistung, gleichen Kosten und Verlusten ist die Wirtschaftlichkeit ein- und dreiphasig "
        "gleich.");
    const QStringList homeOnly = {QStringLiteral("Verbraucher"), QStringLiteral("Batteriespeicher"),
                                  QStringLiteral("Mehrfamilienhaus & GGV"), QStringLiteral("Ein- und dreiphasig vergleichen"),
                                  QStringLiteral("CSV-Lastgang importieren"), phaseNote,
                                  QStringLiteral("Strompreis (ct/kWh)"), QStringLiteral("Unvergütete Einspeisung (%)")};
    const Json park = park_fixtures::calculatedFullFeedInPark(c().referenceData())["project"];
    const struct Case {
        const char* name;
        bool park;
        const char* switchedOn;  // a home card's switch left on in the park
        QStringList shown;
    } cases[] = {
        {"home", false, nullptr, homeOnly},
        {"park", true, nullptr, {}},
        {"park with home storage on", true, "battery", {QStringLiteral("Batteriespeicher")}},
        {"park with phase comparison on", true, "phaseComparison", {QStringLiteral("Ein- und dreiphasig vergleichen")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.park) {
            Json project = park;
            if (k.switchedOn) project[k.switchedOn]["enabled"] = true;
            c().replaceCurrentProject(project);
            settleEvents();
        } else {
            openKind("home");
        }
        const QStringList texts = sectionTexts(3);
        for (const QString& text : homeOnly) {
            EXPECT_EQ(texts.contains(text), k.shown.contains(text)) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace vantero
