// Every dialog of the electrician plan page and of the hand-over screens,
// opened as the program opens it over a filled project on a 1,366 × 768
// laptop screen: each fits the screen and shows its buttons, and the plan
// page with a saved cable is no wider than the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "design/cable_edit.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/ui/cable_editor_dialog.hpp"
#include "electrician_plan/ui/diagram_sheet_view.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/planned_generation_dialog.hpp"
#include "electrician_plan/ui/single_line_card.hpp"
#include "exports/ui/handover_dialogs.hpp"
#include "exports/ui/handover_screen.hpp"
#include "exports/ui/quotara_export_dialog.hpp"
#include "handover/quote_fixtures.hpp"
#include "handover/ui/crm_handover_screen.hpp"
#include "handover/ui/quotara_connect_dialog.hpp"
#include "handover/ui/quotara_plan_export.hpp"
#include "handover/ui/quote_choice_dialog.hpp"
#include "handover/ui/quote_cost_takeover_dialog.hpp"
#include "shell/app_root.hpp"
#include "shell/application_setup.hpp"
#include "shell/controller_model.hpp"
#include "shell/dialog_look.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_screen.hpp"
#include "support/test_application.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
constexpr int kElectricalPlanSection = 10;

// The program's own application on an offscreen screen of laptop size; the
// screen is chosen before the application starts.
QApplication& laptopScreenApplication() {
    if (QCoreApplication::instance() == nullptr) {
        const std::filesystem::path config =
            std::filesystem::temp_directory_path() / ("vantero-laptop-screen-" + std::to_string(getpid()) + ".json");
        std::ofstream(config) << R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": )" << kScreenWidth
                              << R"(, "height": )" << kScreenHeight
                              << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray(config.string().c_str()));
        test::testApplication();
        std::filesystem::remove(config);
    }
    QApplication& app = test::testApplication();
    static const bool setUp = [&app] {
        setUpApplication(app);
        return true;
    }();
    (void)setUp;
    return app;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1×%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The innermost widget below top whose minimum is wider than width: where a
// line that cannot wrap sits.
QString widestCause(QWidget* top, int width) {
    QWidget* found = nullptr;
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(top) || child->minimumSizeHint().width() <= width) continue;
        if (found == nullptr || found->isAncestorOf(child)) found = child;
    }
    if (found == nullptr) return QStringLiteral("-");
    return QString::fromLatin1(found->metaObject()->className()) + QLatin1Char(' ') + found->objectName() +
           QStringLiteral(" min ") + QString::number(found->minimumSizeHint().width());
}

// The nearest scroll area between widget and top, or null.
const QAbstractScrollArea* scrollAreaAround(const QWidget* widget, const QWidget* top) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != top; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) return area;
    }
    return nullptr;
}

// What of a shown dialog does not fit the screen; empty when all does.
QStringList misfits(QDialog& dialog) {
    QStringList found;
    const QRect screen = dialog.screen()->availableGeometry();
    const QSize hint = dialog.sizeHint();
    const QSize least = dialog.minimumSizeHint();
    if (hint.width() > screen.width()) {
        found << QStringLiteral("size hint %1 wide, cause %2")
                     .arg(hint.width())
                     .arg(widestCause(&dialog, screen.width()));
    }
    if (least.width() > screen.width() || least.height() > screen.height()) {
        found << QStringLiteral("minimum %1×%2").arg(least.width()).arg(least.height());
    }
    if (!screen.contains(dialog.frameGeometry())) {
        found << QStringLiteral("window ") + rectText(dialog.frameGeometry());
    }
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&dialog)) continue;
        const QString name = QStringLiteral("button \"") + button->text() + QStringLiteral("\" ");
        // Narrower than it needs: its text is cut.
        if (button->width() < button->minimumSizeHint().width()) {
            found << name + QStringLiteral("%1 of %2 wide").arg(button->width()).arg(button->minimumSizeHint().width());
        }
        if (const QAbstractScrollArea* area = scrollAreaAround(button, &dialog)) {
            // Scrolled out of sight vertically is fine, cut at the side is not.
            const QWidget* viewport = area->viewport();
            const int left = button->mapTo(area->window(), QPoint(0, 0)).x() -
                             viewport->mapTo(area->window(), QPoint(0, 0)).x();
            if (left < 0 || left + button->width() > viewport->width()) {
                found << name + QStringLiteral("cut at the side of its scroll area");
            }
            continue;
        }
        const QRect shown(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        if (!dialog.rect().contains(shown)) found << name + rectText(shown) + QStringLiteral(" outside");
    }
    return found;
}

// Calls open, which brings up a modal dialog and waits for it; look gets
// the dialog once it is shown and closes it. Nothing is looked at when no
// dialog came up.
void whenModalShows(const std::function<void()>& open, const std::function<void(QDialog&)>& look,
                    const QDialog* below = nullptr) {
    auto done = std::make_shared<bool>(false);
    auto pollHeld = std::make_shared<std::function<void()>>();
    *pollHeld = [done, below, look, weak = std::weak_ptr<std::function<void()>>(pollHeld)] {
        if (*done) return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == below) {
            if (auto again = weak.lock()) QTimer::singleShot(10, *again);
            return;
        }
        *done = true;
        look(*dialog);
        if (dialog->isVisible()) dialog->reject();
    };
    QTimer::singleShot(10, *pollHeld);
    open();
    *done = true;
    settle();
}

struct DialogCase {
    const char* name;
    // Opens the dialog as the page or screen does.
    std::function<void()> open;
    // When set, opens the dialog to look at from the one open brought up.
    std::function<void(QDialog&)> inner = {};
};

class DialogsFitScreen : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        laptopScreenApplication();
        WorkspaceFixture::SetUp();
        start();
        model = std::make_unique<ControllerModel>(std::move(controller));
    }
    void TearDown() override {
        planWindow.reset();
        handover.reset();
        WorkspaceController* c = model->workspaceController();
        if (c && c->saveRunning()) dispatcher->runUntil([c] { return !c->saveRunning(); });
        model.reset();
        WorkspaceFixture::TearDown();
    }
    WorkspaceController& ctl() { return *model->workspaceController(); }

    // A plan with one saved cable with long texts whose checks are open,
    // the open points of a fresh plan and a material row of the hand-over.
    void fillProject() {
        Json plan = defaultElectricalDesign();
        plan["enabled"] = true;
        Json cable = newCableRecord("k1");
        cable["name"] = "Strang 1 · Dach Nord";
        // A pasted designation without a blank.
        cable["from"] = "GAK_Dach_Nord_Feld_3_Generatoranschlusskasten_Strang_1_bis_4_Abgang_DC_Trennschalter_"
                        "Q_DC1_Q_DC2_Q_DC3_Q_DC4_Ueberspannungsschutz_Typ_2_Kabelweg_ueber_Dachboden_und_"
                        "Treppenhaus_Schacht_Nord";
        cable["to"] = "Wechselrichter Technikraum Untergeschoss";
        cable["current"] = 48;
        cable["section"] = 1.5;
        cable["length"] = 180;
        cable["iz"] = 12;
        Json segment = newCableSegment(cable);
        // Stored as a filled segment dialog leaves it; the edit check refuses an empty one.
        segment["r20OhmKm"] = 12.1;
        segment["installation"] =
            "NYM-J 5x1,5 im Installationsrohr auf Putz, gebündelt mit drei weiteren Stromkreisen, Umgebung bis 35 °C "
            "im Dachboden, danach im Schacht neben der Heizungsleitung";
        cable["segments"] = Json::array({segment});
        plan["cables"] = Json::array({cable});
        ctl().setProjectField("electricalDesign", plan);
        ctl().setProjectField("materialExtras", Json::array({Json::object({{"id", "x1"}, {"kind", "cable"},
                                                       {"name", "Solarkabel 6 mm² schwarz, doppelt isoliert"},
                                                       {"manufacturer", "Kabelwerk"}, {"sku", "K-6"},
                                                       {"quantity", 120}, {"unit", "m"}, {"notes", ""}})}));
    }

    void openPages() {
        planWindow = std::make_unique<QWidget>();
        planWindow->resize(kScreenWidth, kScreenHeight);
        auto* layout = new QVBoxLayout(planWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        planScroll = new QScrollArea(planWindow.get());
        planScroll->setWidgetResizable(true);
        page = new ElectricianPlanWorkspace(*model, [](int) {});
        planScroll->setWidget(page);
        layout->addWidget(planScroll);
        model->addListener([this] {
            if (page) page->refresh();
            if (handover) handover->refresh();
        });
        planWindow->show();
        handover = std::make_unique<HandoverScreen>(*model, [](int) {});
        handover->resize(kScreenWidth, kScreenHeight);
        handover->show();
        settle();
    }

    void trigger(QToolButton* menu, const char* id) {
        QAction* action = menu->menu()->findChild<QAction*>(QString::fromUtf8(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<QWidget> planWindow;
    QScrollArea* planScroll = nullptr;
    ElectricianPlanWorkspace* page = nullptr;
    std::unique_ptr<HandoverScreen> handover;
};

TEST_F(DialogsFitScreen, EveryDialogFitsALaptopScreenWithItsButtonsInSight) {
    fillProject();
    openPages();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(kScreenWidth, kScreenHeight)) << "the laptop screen did not take";

    // The saved cable's open checks wrap on its card instead of widening the page.
    ASSERT_EQ(page->cableTitles().size(), 1);
    EXPECT_LE(page->minimumSizeHint().width(), kScreenWidth) << widestCause(page, kScreenWidth).toStdString();
    EXPECT_LE(page->width(), planScroll->viewport()->width());
    const QByteArray shots = qgetenv("VANTERO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(QString::fromUtf8(shots));
        // The cable card, then the single-line preview above it.
        planScroll->ensureWidgetVisible(page->addCableButton(), 0, 300);
        settle();
        planWindow->grab().save(QString::fromUtf8(shots) + QStringLiteral("/plan-laptop-cables.png"));
        if (page->singleLineCard()->sheetBlockCount() > 0) {
            planScroll->ensureWidgetVisible(page->singleLineCard()->sheetBlock(0), 0, 0);
            settle();
            planWindow->grab().save(QString::fromUtf8(shots) + QStringLiteral("/plan-laptop-sheet.png"));
        }
    }

    // In the program's own window at the width of the screen, beside the
    // section list, the page needs no sideways scrolling.
    {
        AppRoot root(*model);
        root.show();
        WorkspaceScreen* workspace = root.screen();
        workspace->resize(kScreenWidth, kScreenHeight);
        workspace->selectWorkspaceSection(kElectricalPlanSection);
        settle();
        auto* shownPage = workspace->findChild<ElectricianPlanWorkspace*>();
        ASSERT_NE(shownPage, nullptr);
        ASSERT_EQ(shownPage->cableTitles().size(), 1);
        EXPECT_EQ(workspace->pageArea()->horizontalScrollBar()->maximum(), 0)
            << widestCause(workspace->pageArea()->widget(), workspace->pageArea()->viewport()->width()).toStdString();
        if (!shots.isEmpty()) {
            workspace->pageArea()->ensureWidgetVisible(shownPage->addCableButton(), 0, 300);
            settle();
            workspace->grab().save(QString::fromUtf8(shots) + QStringLiteral("/workspace-plan-laptop.png"));
        }
    }

    const Json attachment = Json::object({{"id", "foto1"}, {"name", "Zählerschrank.jpg"},
                                          {"path", "/nirgends/Zählerschrank.jpg"}, {"category", "photo"},
                                          {"sha256", std::string(64, 'a')}, {"addedAt", "2026-03-01T08:00:00.000Z"},
                                          {"size", 2560}, {"notes", "Zählerplatz links"}});
    const Json quotes = parseJson(R"([
      {"id": "Q-1", "number": "A-17", "revision": 2, "companyName": "Solar Berg GmbH", "grossCents": 1190000},
      {"id": "Q-2", "number": "", "revision": 1, "companyName": "Solar Berg GmbH", "grossCents": null}])");
    const DiagramSheet* mainSheet = nullptr;
    for (const DiagramSheet& sheet : page->sheets())
        if (sheet.anchor("Z0")) mainSheet = &sheet;
    ASSERT_NE(mainSheet, nullptr) << page->sheetError().toStdString();

    const DialogCase cases[] = {
        {"Leitung planen", [&] { page->addCableButton()->click(); }},
        {"gespeicherte Leitung", [&] { page->openCableButton(0)->click(); }},
        {"Verlegeabschnitt der Leitung", [&] { page->openCableButton(0)->click(); },
         [](QDialog& cable) { dynamic_cast<CableEditorDialog&>(cable).segmentList()->addButton()->click(); }},
        {"Prüfnachweis", [&] { page->reviewButton(0)->click(); }},
        {"Zählerzuordnung", [&] {
             page->editUnitMeter(Json::object(
                 {{"id", "we-1"}, {"name", "Wohnung 1 · Erdgeschoss links"}, {"meter", Json::object()}}));
         }},
        {"Stationsdaten", [&] {
             page->editStationEquipment(Json::object({{"id", "st-1"}, {"name", "Übergabestation Süd"}}));
         }},
        {"Betriebsmittel im Schaltplan",
         [&] {
             const DiagramAnchor* z0 = mainSheet->anchor("Z0");
             openDiagramDeviceAt(*page, *mainSheet, QPointF(z0->x, z0->y),
                                 QSizeF(mainSheet->width(), mainSheet->height()), page);
         }},
        {"Blatt vergrößern", [&] {
             DiagramZoomDialog zoom(*page, *mainSheet, planWindow.get());
             page->runDialog(zoom);
         }},
        {"geplante Erzeugung", [&] { page->singleLineCard()->plannedStrings()->editButton()->click(); }},
        {"Materialposition ergänzen", [&] { handover->addPositionButton()->click(); }},
        {"Baustellenblatt bearbeiten", [&] { trigger(handover->documentsMenuButton(), "site-edit"); }},
        {"CSV-Profil konfigurieren", [&] { trigger(handover->documentsMenuButton(), "csv-profile"); }},
        {"Projektunterlage zuordnen", [&] { openAttachmentAssignmentDialog(*handover, attachment); }},
        {"Für Quotara exportieren", [&] {
             QuotaraExportInputs inputs;
             inputs.planningRecord = Json{{"format", "vantero.quotara-planning"}};
             inputs.projectCopy = ctl().project();
             inputs.extras = Json{{"aerialSource", ""}, {"meterKinds", Json::object()}};
             QuotaraExportDialog dialog(std::move(inputs), offerFolderViewFactory(), handover.get());
             dialog.exec();
         }},
        {"Mit Quotara verbinden", [&] {
             QuotaraConnectDialog dialog(dispatcher, QStringLiteral("https://quotara.example.de/"), {},
                                         handover.get());
             dialog.offerForeignAddress(QStringLiteral(
                 "https://angebote.sehr-lange-adresse-eines-anderen-dienstes.example.de/verbindung/"));
             dialog.exec();
         }},
        {"Angebot wählen", [&] {
             QuoteChoiceDialog dialog(quotes, handover.get());
             dialog.exec();
         }},
        {"Angebotskosten übernehmen", [&] {
             test::QuoteSample sample;
             sample.lines = {{"pv", 1000000, 1190000}, {"other", 100000, 119000}};
             QuoteCostTakeoverDialog dialog(ctl().project(), ctl().projectId(), test::quoteEnvelope(sample),
                                            handover.get());
             dialog.exec();
         }},
        {"CRM-Übergabe", [&] {
             CrmHandoverScreen dialog(ctl(), true, {}, handover.get());
             dialog.exec();
         }},
    };
    int shown = 0;
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        QStringList found;
        const auto look = [&](QDialog& dialog) {
            seen = true;
            // Opened groups show the dialog with all its content.
            for (CollapsibleGroup* group : dialog.findChildren<CollapsibleGroup*>()) group->setOpen(true);
            settle();
            found = misfits(dialog);
            if (!shots.isEmpty()) {
                const QString name = QStringLiteral("/dialog-%1.png").arg(++shown, 2, 10, QLatin1Char('0'));
                dialog.grab().save(QString::fromUtf8(shots) + name);
            }
        };
        if (c.inner) {
            whenModalShows(c.open, [&](QDialog& outer) { whenModalShows([&] { c.inner(outer); }, look, &outer); });
        } else {
            whenModalShows(c.open, look);
        }
        EXPECT_TRUE(seen) << "no dialog came up";
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString();
    }
}

// The last guard: a dialog that asks for more than the screen, even by its
// minimum, opens inside it and centred.
TEST(DialogLargerThanTheScreen, OpensShrunkIntoIt) {
    laptopScreenApplication();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QSize asked : {QSize(3000, 500), QSize(600, 2000), QSize(4614, 900)}) {
        SCOPED_TRACE(asked.width());
        QDialog dialog;
        dialog.setMinimumSize(asked);
        QStringList found;
        QSize shownSize;
        whenModalShows([&] { dialog.exec(); },
                       [&](QDialog& shown) {
                           found = misfits(shown);
                           shownSize = shown.size();
                       });
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString();
        EXPECT_GT(shownSize.width(), std::min(asked.width(), screen.width()) - 80);
        EXPECT_GT(shownSize.height(), std::min(asked.height(), screen.height()) - 80);
    }
    // One that fits keeps its size.
    QDialog small;
    small.resize(500, 300);
    QSize shownSize;
    whenModalShows([&] { small.exec(); }, [&](QDialog& shown) { shownSize = shown.size(); });
    EXPECT_EQ(shownSize, QSize(500, 300));
}

}  // namespace
}  // namespace vantero
