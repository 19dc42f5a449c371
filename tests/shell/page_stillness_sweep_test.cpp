// The page holds still under the hand, swept over every page of three
// projects (the example house, a GGV project, a ground park) at 1366 × 768:
// every check box and confirmation button is clicked with the pointer on
// it, a dialog it opens is saved, "Rückgängig" is clicked where it is
// offered, and a typed value is followed by Tab and the autosave. The acted
// control and its neighbours stay within 2 px on screen; the focused field
// stays in view.
#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "catalog/ui/catalog_product_list.hpp"
#include "catalog/ui/editor_test_steps.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "catalog/ui/product_catalog_screen.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "shell/new_project_wizard.hpp"
#include "shell/outcome_view.hpp"
#include "controller_screen.hpp"
#include "design/string_design_screen_state.hpp"
#include "design/ui/string_design_screen.hpp"
#include "geodata/citygml_fixtures.hpp"
#include "geodata/citygml_reader.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "planner/ui/planner_page.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/map/map_view.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_cards.hpp"
#include "shell/section_anchor.hpp"
#include "shell/jump_target.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/german_number_field.hpp"
#include "shell/tab_order.hpp"
#include "shell/workspace_sections.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

constexpr int kTolerancePx = 2;
constexpr const char* kShippedModule = "hk-modul-mono-450";
// A module of the shipped catalog, by the name its list row shows.
constexpr const char* kGlassModule = "Glas-Glas-Modul 430 Wp bifazial";
// Names the page's own area where a seen move names the control that holds the focus.
const QString kThePage = QStringLiteral("(die Seite)");
// The button under a list of entries that adds one through its dialog.
constexpr const char* kVehicleButton = "Fahrzeug mit Anwesenheit und Abfahrtsziel";
// Longer than an animated scroll of the page.
constexpr int kAnimatedScrollMs = 2 * kAnchorScrollMs;

// A control the sweep acts on, found again after a refresh by its text.
bool confirmsOrAdopts(const QString& text) {
    return text.contains(QStringLiteral("bestätig"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("übernehmen"), Qt::CaseInsensitive);
}

// Answers every modal dialog the action opens: Enter saves it; one that is
// still up on the next look (its save refused) is cancelled.
class DialogSaver final : public QObject {
public:
    DialogSaver() {
        if (!current) current = this;
        timer_.setInterval(15);
        connect(&timer_, &QTimer::timeout, this, [this]() { look(); });
        timer_.start();
    }
    ~DialogSaver() override {
        if (current == this) current = nullptr;
    }
    // The saver that answers now; a step that opens a dialog inside a case
    // hands its answer to it.
    static inline DialogSaver* current = nullptr;
    int saved = 0;
    // Looks at the page behind the dialog before it is answered.
    std::function<void()> behind;
    // Types what the case enters before the dialog is saved.
    std::function<void(QDialog&)> answer;

private:
    void look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (dialog == last_) {
            dialog->reject();
            return;
        }
        last_ = dialog;
        ++saved;
        if (behind) behind();
        if (auto* product = qobject_cast<ProductEditorDialog*>(dialog)) answerAsPlanner(*product);
        if (answer) answer(*dialog);
        // Where the user presses it: in the focused field, which takes what
        // was typed there last.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, Qt::Key_Return);
    }
    // "Produkt anlegen" as a planner who checked the data sheet answers it:
    // the values a proposal needs and the review tick.
    static void answerAsPlanner(ProductEditorDialog& dialog) {
        ProductDatasheetEditor* sheet = dialog.datasheetEditor();
        if (!sheet || !sheet->reviewedBox()) return;
        if (dialog.working()["category"] == "module") {
            // The shipped data sheet leaves the reverse current out: 0 is "unknown".
            test::typeInto(sheet->valueField(QStringLiteral("block"), "maxReverseCurrent"), QStringLiteral("0"));
        }
        test::typeInto(sheet->valueField(QStringLiteral("block"), "checkedAt"), QStringLiteral("2026-03-15"));
        if (!sheet->reviewedBox()->isChecked()) sheet->reviewedBox()->click();
    }
    QTimer timer_;
    QPointer<QDialog> last_;
};

class PageStillnessSweep : public test::ControllerScreenFixture {
protected:
    void SetUp() override {
        showScreen(QSize(1366, 768), true);
        setFileDialogs(&files);
        files.answer = QString::fromStdString((exports.path() / "Datei.pdf").string());
    }
    void TearDown() override {
        setFileDialogs(nullptr);
        test::ControllerScreenFixture::TearDown();
    }
    QScrollArea* area() const { return screen->findChild<QScrollArea*>(QStringLiteral("pageArea")); }
    QScrollBar* bar() const { return area()->verticalScrollBar(); }

    // The controls of the shown page the sweep acts on, in shown order.
    std::vector<QAbstractButton*> actedControls() const {
        std::vector<QAbstractButton*> found;
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled()) continue;
            if (qobject_cast<QCheckBox*>(b) || confirmsOrAdopts(b->text())) found.push_back(b);
        }
        std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) { return top(a) < top(b); });
        return found;
    }
    QAbstractButton* buttonWithText(const QString& text) const {
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == text) return b;
        return nullptr;
    }
    int top(QWidget* w) const { return w->mapTo(area()->widget(), QPoint()).y(); }
    // The shown control named by its text: a button's text, a drop-down's
    // caption or a field's label.
    // A control of a catalog row is named by its product: „Produkt › …“.
    QWidget* controlNamed(const QString& name) const {
        if (const qsizetype cut = name.indexOf(QStringLiteral(" › ")); cut > 0) {
            CatalogProductRow* row = catalogRow(name.left(cut));
            for (QWidget* w : row ? row->controls() : std::vector<QWidget*>()) {
                const auto* b = qobject_cast<QAbstractButton*>(w);
                if (b && b->isVisible() && b->text() == name.mid(cut + 3)) return w;
            }
            return nullptr;
        }
        if (QAbstractButton* b = buttonWithText(name)) return b;
        for (LabelledCombo* combo : area()->widget()->findChildren<LabelledCombo*>())
            if (combo->isVisible() && combo->findChild<QLabel*>() && combo->findChild<QLabel*>()->text() == name)
                return combo->comboBox();
        for (GermanNumberField* f : area()->widget()->findChildren<GermanNumberField*>())
            if (f->lineEdit()->isVisible() &&
                (f->labelText() == name || f->labelText().startsWith(name + QStringLiteral(" ("))))
                return f->lineEdit();
        // A line without a label of its own (a search) by the name it is read out by.
        for (QLineEdit* e : area()->widget()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->accessibleName() == name) return e;
        return nullptr;
    }
    // Where each named control stands on screen; none for one not shown.
    std::vector<std::optional<QPoint>> placesNamed(const QStringList& names) const {
        std::vector<std::optional<QPoint>> at;
        for (const QString& name : names) {
            QWidget* w = controlNamed(name);
            at.push_back(w ? std::optional<QPoint>(w->mapToGlobal(QPoint())) : std::nullopt);
        }
        return at;
    }
    // Names the controls, found again by their names, that moved more than
    // the tolerance or went.
    static std::string movedNamed(const QStringList& names, const std::vector<std::optional<QPoint>>& before,
                                  const std::vector<std::optional<QPoint>>& after) {
        std::ostringstream out;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto& was = before[static_cast<std::size_t>(i)];
            const auto& now = after[static_cast<std::size_t>(i)];
            if (!was) continue;
            if (!now) {
                out << " [" << names[i].toStdString() << " fehlt]";
            } else if (std::abs(now->y() - was->y()) > kTolerancePx || std::abs(now->x() - was->x()) > kTolerancePx) {
                out << " [" << names[i].toStdString() << " (" << was->x() << "," << was->y() << ")→(" << now->x()
                    << "," << now->y() << ")]";
            }
        }
        return out.str();
    }
    PlannerPage* planner() const { return qobject_cast<PlannerPage*>(screen->pageFrame()->page()); }
    void selectArea(int index) {
        ASSERT_NE(planner(), nullptr);
        planner()->prepareJump(QStringLiteral("planner.roofs.%1.name").arg(index));
        settleEvents();
    }
    // A building chosen on the map, with the address tile open: its roofs
    // wait to be taken over.
    void selectBuilding(const Json& building) {
        ASSERT_NE(planner(), nullptr);
        PlannerScreenState& state = *planner()->state();
        state.selectedBuilding = building;
        state.view().redraw();
        planner()->addressTile()->setOpen(true);
        settleEvents();
    }
    // An outline away from the drawn roofs.
    static Json outlineBuilding() {
        return Json{{"id", "way/1"},
                    {"polygon", test::geoPolygon({{-200, 0}, {-190, 0}, {-190, 6}, {-200, 6}})},
                    {"tags", Json::object()}};
    }
    // A 3D model with one flat roof face, far from the drawn roofs.
    static Json modelBuilding() {
        return parseCityGmlBuildings(test::cityGmlFixture("flat_roof"), std::nullopt, "CityGML · flat_roof.gml").at(0);
    }
    // Sets points on the planner's map with the pointer, as the hand does:
    // offsets from the map's middle, in pixels.
    void clickMap(const std::vector<QPoint>& offsets) {
        ASSERT_NE(planner(), nullptr);
        auto* map = planner()->findChild<MapView*>();
        ASSERT_NE(map, nullptr);
        for (const QPoint& offset : offsets) {
            const QPoint at = map->rect().center() + offset;
            QCursor::setPos(map->mapToGlobal(at));
            QTest::mouseClick(map, Qt::LeftButton, {}, at);
            settleEvents();
        }
    }
    // "Fläche zeichnen" and four points of a face set on the map.
    void drawFourPoints() {
        clickWithPointer(QStringLiteral("Fläche zeichnen"));
        settleEvents();
        clickMap({{-120, -80}, {120, -80}, {120, 80}, {-120, 80}});
    }
    // Chooses the entry of the drop-down with caption in its open list, as the hand does.
    void chooseInList(const QString& caption, const QString& entry) {
        auto* combo = qobject_cast<QComboBox*>(controlNamed(caption));
        ASSERT_NE(combo, nullptr) << caption.toStdString();
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, combo->height() / 2));
        settleEvents();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible()) << caption.toStdString();
        const QPoint at = list->visualRect(list->model()->index(index, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        settleEvents();
    }
    // Clicks into the field with the label and types text, as the keys come.
    void typeInto(const QString& label, const QString& text) {
        QWidget* edit = controlNamed(label);
        ASSERT_NE(edit, nullptr) << label.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        typeOn(text, edit);
    }
    // Types text into the control (the focused one when none is given), as the keys come.
    void typeOn(const QString& text, QWidget* into = nullptr) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(into ? into : QApplication::focusWidget(), &press);
            settleEvents();
        }
    }
    // The same choice made straight, without the open list.
    void choose(const QString& caption, const QString& value) {
        for (LabelledCombo* combo : area()->widget()->findChildren<LabelledCombo*>())
            if (combo->isVisible() && combo->findChild<QLabel*>()->text() == caption) {
                combo->onChosen(value);
                settleEvents();
                return;
            }
        FAIL() << caption.toStdString();
    }

    // The acted control and the controls beside it on its row.
    std::vector<QPointer<QWidget>> beside(QWidget* target) const {
        std::vector<QPointer<QWidget>> near{target};
        const QRect row(target->mapTo(area()->widget(), QPoint()), target->size());
        for (QWidget* w : area()->widget()->findChildren<QWidget*>()) {
            if (w == target || !w->isVisible() || w->focusPolicy() == Qt::NoFocus || !inView(w)) continue;
            if (w->isAncestorOf(target) || target->isAncestorOf(w)) continue;
            const QRect r(w->mapTo(area()->widget(), QPoint()), w->size());
            if (r.top() < row.bottom() && r.bottom() > row.top()) near.push_back(w);
        }
        return near;
    }
    bool inView(QWidget* w) const {
        const QRect shown(w->mapTo(area()->viewport(), QPoint()), w->size());
        return shown.intersects(area()->viewport()->rect());
    }
    static std::vector<QPoint> placesOf(const std::vector<QPointer<QWidget>>& ws) {
        std::vector<QPoint> at;
        for (const auto& w : ws) at.push_back(w ? w->mapToGlobal(QPoint()) : QPoint());
        return at;
    }
    // Names the controls that moved more than the tolerance.
    static std::string moved(const std::vector<QPointer<QWidget>>& ws, const std::vector<QPoint>& before) {
        std::ostringstream out;
        for (std::size_t i = 0; i < ws.size(); ++i) {
            // A control the refresh retired (a confirmation that became a note) holds nothing.
            if (!ws[i] || !ws[i]->isVisible()) continue;
            const QPoint now = ws[i]->mapToGlobal(QPoint());
            if (std::abs(now.y() - before[i].y()) > kTolerancePx || std::abs(now.x() - before[i].x()) > kTolerancePx) {
                const auto* b = qobject_cast<QAbstractButton*>(ws[i].data());
                out << " [" << (i == 0 ? "selbst " : "") << (b ? b->text().toStdString() : ws[i]->objectName().toStdString())
                    << " (" << before[i].x() << "," << before[i].y() << ")→(" << now.x() << "," << now.y() << ")]";
            }
        }
        return out.str();
    }
    void open(const Json& project, int section) { openSaved(project, section); }
    // Scrolls w to the middle of the view with the pointer on it.
    // Near the foot of the view instead (nearFoot), where Tab scrolls on.
    void pointAt(QWidget* w, bool nearFoot = false) {
        const int shownAt = nearFoot ? area()->viewport()->height() - 2 * w->height() : area()->viewport()->height() / 2;
        bar()->setValue(top(w) - shownAt);
        settleEvents();
        QCursor::setPos(w->mapToGlobal(QPoint(std::min(10, w->width() / 2), w->height() / 2)));
        settleEvents();
    }

    void untickStorage() {
        QApplication::setActiveWindow(screen->window());
        this->c().setProjectField("battery.enabled", Json(false));
        settleEvents();
        saveNow();
    }
    // Opens the groups around the control with the text.
    void openGroupsAround(const QString& text) {
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>()) {
            if (b->text() != text) continue;
            for (QWidget* w = b; w; w = w->parentWidget()) {
                if (auto* group = qobject_cast<FormSectionGroup*>(w); group && !group->isOpen()) group->setOpen(true);
                if (auto* group = qobject_cast<CollapsibleGroup*>(w); group && !group->isOpen()) group->setOpen(true);
            }
        }
        settleEvents();
    }
    // Clicks the control with the text where the pointer rests on it.
    void clickWithPointer(const QString& text) {
        QAbstractButton* b = buttonWithText(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        const QPoint at(std::min(10, b->width() / 2), b->height() / 2);
        QCursor::setPos(b->mapToGlobal(at));
        settleEvents();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
    }

    // Clicks the button with the pointer on it; the dialog it opens, answered
    // by the row, is taken: the project changed.
    void addThroughDialog(const QString& text) {
        const Json before = c().project();
        clickWithPointer(text);
        settleEvents();
        EXPECT_NE(c().project(), before) << text.toStdString() << ": nicht übernommen";
    }
    // Types the texts into the dialog's fields one after the other from the
    // first, Tab between them; then the hand goes to the control named
    // handOn on the page behind, over which the dialog's button stands.
    std::function<void(QDialog&)> typedAnswer(const QStringList& typed, const QString& handOn = {}) {
        return [this, typed, handOn](QDialog& dialog) {
            // The dialog gives its first field the focus a turn after it shows.
            if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != &dialog) settleEvents();
            for (qsizetype i = 0; i < typed.size(); ++i) {
                QWidget* field = QApplication::focusWidget();
                ASSERT_TRUE(field && field->window() == &dialog) << typed[i].toStdString();
                typeOn(typed[i], field);
                // Not past the last: Enter on a button Tab reached presses that button.
                if (i + 1 < typed.size()) QTest::keyClick(field, Qt::Key_Tab);
            }
            if (handOn.isEmpty()) return;
            QWidget* under = controlNamed(handOn);
            ASSERT_NE(under, nullptr) << handOn.toStdString();
            QCursor::setPos(under->mapToGlobal(QPoint(10, under->height() / 2)));
            settleEvents();
            handBackOnThePageAsTheDialogGoes(dialog, under);
        };
    }
    // As the program sees it without a window manager: once the dialog
    // goes, the pointer is over under again and the window below has no
    // focus until it is activated a turn later.
    static void handBackOnThePageAsTheDialogGoes(QDialog& dialog, QWidget* under) {
        struct OnHide final : QObject {
            OnHide(QDialog& d, QWidget* w) : QObject(&d), under(w) { d.installEventFilter(this); }
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Hide && under) {
                    QApplication::setActiveWindow(nullptr);
                    for (QWidget* w = under; w; w = w->parentWidget()) w->setAttribute(Qt::WA_UnderMouse, true);
                }
                return false;
            }
            QPointer<QWidget> under;
        };
        new OnHide(dialog, under);
    }

    // The row of the catalog list that shows the product, in view.
    CatalogProductRow* catalogRow(const QString& product) const {
        auto* catalog = screen->findChild<ProductCatalogScreen*>();
        if (!catalog) return nullptr;
        for (CatalogProductRow* row : catalog->productList()->rowsInView())
            if (row->isVisible() && row->title->text() == product) return row;
        return nullptr;
    }
    // Opens the "…" menu of the product's row with the pointer on it and
    // clicks its entry, as the hand goes: the pointer leaves the page for
    // the menu, which runs its own loop until the entry is chosen.
    void chooseInRowMenu(const QString& product, const QString& entry) {
        CatalogProductRow* row = catalogRow(product);
        ASSERT_NE(row, nullptr) << product.toStdString();
        QTimer pick;
        pick.setInterval(10);
        QObject::connect(&pick, &QTimer::timeout, &pick, [&pick, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                if (action->text() != entry) continue;
                pick.stop();
                const QPoint at = menu->actionGeometry(action).center();
                QCursor::setPos(menu->mapToGlobal(at));
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                return;
            }
        });
        pick.start();
        QToolButton* more = row->more;
        const QPoint at(more->width() / 2, more->height() / 2);
        QCursor::setPos(more->mapToGlobal(at));
        settleEvents();
        QTest::mouseClick(more, Qt::LeftButton, {}, at);
        settleEvents();
        EXPECT_FALSE(pick.isActive()) << entry.toStdString() << " nicht gewählt";
    }
    // The product's price entered as the user does: "…", "Bearbeiten",
    // "Preis (€)" typed, "Speichern".
    void enterPrice(const QString& product, const QString& price) {
        std::optional<DialogSaver> own;
        DialogSaver* saver = DialogSaver::current ? DialogSaver::current : &own.emplace();
        saver->answer = [price](QDialog& dialog) {
            if (auto* editor = qobject_cast<ProductEditorDialog*>(&dialog)) test::typeInto(editor->field("price"), price);
        };
        chooseInRowMenu(product, QStringLiteral("Bearbeiten"));
        saver->answer = nullptr;
        settleEvents();
        saveNow();
    }
    // The product taken into the positions with its quantity typed.
    void addPosition(const QString& product, const QString& quantity) {
        CatalogProductRow* row = catalogRow(product);
        ASSERT_NE(row, nullptr) << product.toStdString();
        row->add->click();
        settleEvents();
        auto* catalog = screen->findChild<ProductCatalogScreen*>();
        ASSERT_NE(catalog->quantityField(0), nullptr);
        test::typeInto(catalog->quantityField(0), quantity);
        settleEvents();
        saveNow();
    }

    // Stores the timeline (and the flat car profile, unless null), then
    // switches the quarter-hour balance with the pointer on it.
    void switchTimelineWithPointer(const Json& timeline, const Json& ev) {
        const QString text = QStringLiteral("Durchgängige Viertelstundenbilanz verwenden");
        if (!ev.is_null()) c().setProjectField("consumption.ev", ev);
        c().setProjectField("consumption.timeline", timeline);
        settleEvents();
        saveNow();
        openGroupsAround(text);
        pointAt(buttonWithText(text));
        clickWithPointer(text);
        settleEvents();
        saveNow();
    }
    // Clicks "Rückgängig" of the notice shown, with the pointer on it.
    void clickUndoWithPointer() {
        QFrame* snack = currentSnackBar(screen);
        auto* undo = snack ? snack->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
        ASSERT_TRUE(undo && undo->isVisible() && undo->text() == QStringLiteral("Rückgängig"));
        const QPoint at(undo->width() / 2, undo->height() / 2);
        QCursor::setPos(undo->mapToGlobal(at));
        settleEvents();
        QTest::mouseClick(undo, Qt::LeftButton, {}, at);
    }
    // Clicks an export with the pointer on it, behind the program's own save
    // dialog (which the dialog saver accepts), and waits until the file is
    // written and the button can be used again.
    void exportBehindSaveDialog(const QString& text) {
        setFileDialogs(nullptr);
        rememberFileDialogFolder(QString::fromStdString(exports.path().string()));
        const auto written = [this] {
            return std::distance(std::filesystem::directory_iterator(exports.path()),
                                 std::filesystem::directory_iterator());
        };
        const auto before = written();
        clickWithPointer(text);
        QPointer<QAbstractButton> button = buttonWithText(text);
        EXPECT_TRUE(dispatcher->runUntil([&] {
            settleEvents();
            return written() > before && button && button->isEnabled();
        })) << text.toStdString();
        setFileDialogs(&files);
    }
    StringDesignScreen* strings() const { return screen->findChild<StringDesignScreen*>(); }
    void waitForProposals() {
        ASSERT_NE(strings(), nullptr);
        ASSERT_TRUE(dispatcher->runUntil([this] { return !strings()->state()->busy(); }));
        settleEvents();
    }
    // Verschaltung with the shipped module, which awaits its review.
    void chooseShippedModule() {
        ASSERT_NE(strings(), nullptr);
        strings()->state()->selectDesignModule(kShippedModule);
        settleEvents();
        saveNow();
    }
    // Its own copy saved and the proposals run for it: the shipped inverters
    // stand under "Nicht vorgeschlagene Geräte", each with its own-copy offer.
    void proposeWithAnOwnModule() {
        // A 10 m × 6 m south roof laid out and adopted: the proposal's ground.
        Json planner = test::basePlanner(3, "portrait");
        planner["spec"]["wp"] = 450;
        planner["roofs"].push_back(test::southRoof("roof-1", 10, 6));
        c().adoptPlannerResult(recomputePlannerLayout(std::move(planner)));
        settleEvents();
        chooseShippedModule();
        {
            DialogSaver saver;
            strings()->ownProductButton()->click();
            settleEvents();
        }
        ASSERT_NE(strings()->state()->moduleId(), kShippedModule);
        strings()->runButton()->click();
        waitForProposals();
        saveNow();
    }

    // The park's field on module tables, placed and adopted, so that its
    // terrain can be taken; the planner reads it afresh.
    void putTablesOnTheField() {
        Json project = c().project();
        Json planner = project["planner"];
        planner["roofs"][0] = test::withTable(planner["roofs"][0], 4, 2);
        c().replaceCurrentProject(adoptLayoutIntoProject(project, recomputePlannerLayout(planner)));
        screen->selectWorkspaceSection(0);
        settleEvents();
        screen->selectWorkspaceSection(1);
        settleEvents();
        saveNow();
    }
    // An even slope with its source, typed into the terrain dialog; then the
    // hand goes to a control below the opener, where the dialog's button
    // stands over the page.
    void answerTerrainWithTheHandBelow(QDialog& dialog) {
        for (QRadioButton* mode : dialog.findChildren<QRadioButton*>())
            if (mode->text() == QStringLiteral("Gleichmäßiger Hang")) mode->click();
        const std::pair<const char*, const char*> typed[] = {
            {"Höhenquelle · Vermessung / DGM und Bearbeitung", "DGM1 NRW"},
            {"Stand der Höhendaten (TT.MM.JJJJ)", "01.06.2025"},
            {"Höhenbezug (z. B. NHN / DHHN2016 oder benannter Messpunkt)", "DHHN2016"},
            {"Vertikale Unsicherheit ± (m)", "0,2"},
            {"Lageunsicherheit ± (m)", "0,5"},
            {"Geländehöhe am Bezugspunkt (m)", "100"},
            {"Geländeneigung (°)", "3"},
            {"Hangrichtung talwärts (° ab Nord)", "180"},
        };
        for (const auto& [label, text] : typed) {
            GermanNumberField* field = nullptr;
            for (GermanNumberField* f : dialog.findChildren<GermanNumberField*>())
                if (f->labelText() == QString::fromUtf8(label)) field = f;
            ASSERT_NE(field, nullptr) << label;
            test::typeInto(field, QString::fromUtf8(text));
        }
        settleEvents();
        // The first control in view well below the opener.
        QAbstractButton* opener = buttonWithText(QStringLiteral("Gelände erfassen / bearbeiten"));
        ASSERT_NE(opener, nullptr);
        QAbstractButton* below = nullptr;
        for (QAbstractButton* b : area()->widget()->findChildren<QAbstractButton*>()) {
            const int y = top(b);
            if (b->isVisible() && inView(b) && y > top(opener) + 3 * opener->height() &&
                y + b->height() < bar()->value() + area()->viewport()->height() && (!below || y < top(below)))
                below = b;
        }
        ASSERT_NE(below, nullptr);
        QCursor::setPos(below->mapToGlobal(QPoint(10, below->height() / 2)));
        settleEvents();
    }

    test::TempDir exports;
    test::ScriptedFileDialogs files;
};

struct Road {
    const char* name;
    std::function<Json(const Json& example)> project;
};

const Road kRoads[] = {
    {"Beispielhaus", [](const Json& example) { return example; }},
    {"GGV-Projekt", test::ggvRoadProject},
    {"Freiflächenpark", test::parkRoadProject},
};

// The seen moves also use the house with its electrical plan in scope,
// whose page shows the plan's export buttons.
const Road kSeenRoads[] = {
    kRoads[0],
    kRoads[1],
    kRoads[2],
    {"Beispielhaus mit Elektroplanung", test::electricalPlanRoadProject},
    {"Beispielhaus mit gezeichneten Dächern", test::plannedHouseProject},
};

// The road of the planned house among the seen moves' roads.
constexpr int kPlannedHouse = 4;

// Pages whose controls start long work or leave the workspace stay out:
// none; every section is swept.
TEST_F(PageStillnessSweep, EveryControlOfEveryPageKeepsItsPlace) {
    struct Finding {
        std::string where;
        std::string what;
    };
    std::vector<Finding> findings;
    for (const Road& road : kRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            const std::size_t count = actedControls().size();
            for (std::size_t i = 0; i < count; ++i) {
                open(project, section);
                const auto controls = actedControls();
                if (i >= controls.size()) break;
                QAbstractButton* control = controls[i];
                const std::string where = std::string(road.name) + " · Abschnitt " + std::to_string(section) + " · " +
                                          control->text().toStdString();
                pointAt(control);
                const auto near = beside(control);
                const auto before = placesOf(near);
                {
                    DialogSaver saver;
                    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(std::min(10, control->width() / 2),
                                                                          control->height() / 2));
                    settleEvents();
                    saveNow();
                }
                if (screen->currentFullScreenPage()) {
                    screen->popFullScreenPage();
                    continue;
                }
                if (const std::string m = moved(near, before); !m.empty())
                    findings.push_back({where, "Klick:" + m});
                QFrame* snack = currentSnackBar(screen);
                auto* undo = snack ? snack->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
                if (undo && undo->text() == QStringLiteral("Rückgängig") && undo->isVisible()) {
                    const auto again = placesOf(near);
                    undo->click();
                    settleEvents();
                    saveNow();
                    if (const std::string m = moved(near, again); !m.empty())
                        findings.push_back({where, "Rückgängig:" + m});
                }
            }
        }
    }
    std::ostringstream all;
    for (const Finding& f : findings) all << "\n" << f.where << ": " << f.what;
    EXPECT_TRUE(findings.empty()) << findings.size() << " bewegt:" << all.str();
}

// A value typed into each number field of every page, then Tab and the
// autosave: the field Tab went to stands where Tab showed it, in view.
TEST_F(PageStillnessSweep, TheAutosaveAfterATypedValueMovesNothing) {
    std::vector<std::string> findings;
    for (const Road& road : kRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            std::vector<QPointer<GermanNumberField>> fields;
            for (GermanNumberField* f : area()->widget()->findChildren<GermanNumberField*>())
                if (f->lineEdit()->isVisible() && f->lineEdit()->isEnabled() && !f->lineEdit()->isReadOnly())
                    fields.push_back(f);
            for (const auto& field : fields) {
                if (!field || !field->lineEdit()->isVisible()) continue;
                QLineEdit* edit = field->lineEdit();
                const std::string where = std::string(road.name) + " · Abschnitt " + std::to_string(section) + " · " +
                                          field->identity().toStdString();
                pointAt(edit, true);
                QTest::mouseClick(edit, Qt::LeftButton);
                const QString shown = edit->text();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                for (const QChar ch : shown) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(edit, &press);
                }
                QTest::keyClick(edit, Qt::Key_Tab);
                settleEvents();
                QWidget* focus = QApplication::focusWidget();
                if (!focus || !area()->widget()->isAncestorOf(focus)) continue;
                const std::vector<QPointer<QWidget>> held{focus};
                const auto before = placesOf(held);
                c().markProjectChanged(false);
                saveNow();
                if (const std::string m = moved(held, before); !m.empty()) findings.push_back(where + ": Autosave:" + m);
                if (focus && QApplication::focusWidget() == focus && !inView(focus))
                    findings.push_back(where + ": Fokus außer Sicht (" + focus->metaObject()->className() + " " +
                                       focus->objectName().toStdString() + " bei " +
                                       std::to_string(focus->mapTo(area()->viewport(), QPoint()).y()) + ", vor dem Speichern " +
                                       std::to_string(before[0].y()) + ")");
            }
        }
    }
    std::ostringstream all;
    for (const auto& f : findings) all << "\n" << f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " bewegt:" << all.str();
}

// Seen while walking the program: each case acts on its page with the
// pointer on the watched control, which stays within 2 px on screen.
TEST_F(PageStillnessSweep, SeenMovesHoldStill) {
    struct Case {
        const char* name;
        int road;
        int section;
        // The control the pointer rests on, by its text.
        QString watched;
        // Where the page stands: the watched control mid-view, or the page's end.
        bool atEnd;
        std::function<void()> before;
        std::function<void()> act;
        // The control acted on, with the pointer on it, when another is watched.
        QString pointed = {};
        // The refresh rebuilt the watched control: the one with its text now.
        bool rebuilt = false;
        // Controls beside it, by their names, that hold their place too.
        QStringList alsoHeld = {};
        // Where the page stands instead, as a bar value (0: at its top).
        std::optional<int> scrolledTo = {};
        // Where the focus stands once done: on the control of this name (made
        // anew or not), or on the page itself (kThePage), no control that a
        // key or the wheel would change.
        QString focusOn = {};
        // Fills the dialog the action opens before it is saved.
        std::function<void(QDialog&)> answer = {};
    } cases[] = {
        {"Dachprüfung: der Hinweis am Seitenende geht, die erste Prüfung bleibt", 0, 1,
         QStringLiteral("Prüfung für diesen Dachstand bestätigen"), true,
         [this]() {
             screen->pageFrame()->jumpTarget()->setJumpTarget(QStringLiteral("browserWorkflow.source"),
                                                                QStringLiteral("Dachquelle und Quellenstand dokumentieren"));
         },
         [this]() { screen->pageFrame()->jumpTarget()->setJumpTarget(std::nullopt, std::nullopt); }},
        {"Bericht: „Ausführlich mit Nachweisen“ kürzt die Beschreibung", 0, 9,
         QStringLiteral("Kundenbericht als PDF speichern"), true, nullptr,
         [this]() { buttonWithText(QStringLiteral("Ausführlich mit Nachweisen"))->click(); }},
        {"Bericht: die Fassung gewählt, das Speichern darunter bleibt", 0, 9,
         QStringLiteral("Kundenbericht als PDF speichern"), false, nullptr,
         [this]() {
             QAbstractButton* chip = buttonWithText(QStringLiteral("Ausführlich mit Nachweisen"));
             QCursor::setPos(chip->mapToGlobal(QPoint(10, chip->height() / 2)));
             settleEvents();
             QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, chip->height() / 2));
         }},
        {"Bericht: Kundenbericht hinter dem Speicherdialog", 0, 9, QStringLiteral("Kundenbericht als PDF speichern"),
         false, nullptr,
         [this]() { buttonWithText(QStringLiteral("Kundenbericht als PDF speichern"))->click(); }},
        {"Batteriespeicher einplanen im Beispielhaus", 0, 3, QStringLiteral("Batteriespeicher einplanen"), false,
         [this]() { untickStorage(); }, [this]() { clickWithPointer(QStringLiteral("Batteriespeicher einplanen")); }},
        {"Batteriespeicher einplanen im GGV-Projekt", 1, 3, QStringLiteral("Batteriespeicher einplanen"), false,
         [this]() { untickStorage(); },
         [this]() { clickWithPointer(QStringLiteral("Batteriespeicher einplanen")); }},
        {"Batteriespeicher einplanen nach einem Sprung zur Kapazität", 0, 3,
         QStringLiteral("Batteriespeicher einplanen"), false,
         [this]() {
             untickStorage();
             // A jump made earlier names a field the tick shows again.
             screen->pageFrame()->jumpTarget()->setJumpTarget(QStringLiteral("battery.usableKwh"), std::nullopt);
             settleEvents();
         }, [this]() { clickWithPointer(QStringLiteral("Batteriespeicher einplanen")); }},
        {"Produkte & Preise: „Kosten in Projekt übernehmen“", 0, 4, QStringLiteral("Kosten in Projekt übernehmen"),
         false,
         [this]() {
             for (QAbstractButton* add : area()->widget()->findChildren<QAbstractButton*>()) {
                 if (add->isVisible() && add->text() == QStringLiteral("Zum Projekt hinzufügen")) {
                     add->click();
                     break;
                 }
             }
             settleEvents();
         },
         [this]() { clickWithPointer(QStringLiteral("Kosten in Projekt übernehmen")); }},
        // The page grows past the window: its bar must not push the page aside.
        {"Elektrische Planung: der Haken verlängert die Seite, nichts rückt seitwärts", 0, 10,
         QStringLiteral("Elektrikerplan einbeziehen · optional"), false, nullptr,
         [this]() { clickWithPointer(QStringLiteral("Elektrikerplan einbeziehen · optional")); }, {}, false,
         {QStringLiteral("Fachoptionen geöffnet"), QStringLiteral("Fortsetzen")}},
        {"GGV ausgeschaltet: die Ansicht bleibt am Haken", 1, 3,
         QStringLiteral("Gemeinschaftliche Gebäudeversorgung planen"), false, nullptr,
         [this]() { clickWithPointer(QStringLiteral("Gemeinschaftliche Gebäudeversorgung planen")); }},
        {"Dachplaner: „Dachfläche über Maße“ hinter dem Dialog", 0, 1, QStringLiteral("Dachfläche über Maße"), false,
         nullptr, [this]() { clickWithPointer(QStringLiteral("Dachfläche über Maße")); }},
        {"Dachplaner: die erste Fläche abgeschlossen, Karte und Werkzeuge bleiben", 0, 1,
         QStringLiteral("Module jetzt platzieren"), false, [this]() { drawFourPoints(); },
         [this]() { clickWithPointer(QStringLiteral("Fläche abschließen")); }, QStringLiteral("Fläche abschließen"),
         false, {QStringLiteral("Dachfläche über Maße")}},
        {"Bericht: Installationsbericht hinter dem Speicherdialog", 0, 9,
         QStringLiteral("Installationsbericht als PDF speichern"), false, nullptr,
         [this]() { buttonWithText(QStringLiteral("Installationsbericht als PDF speichern"))->click(); }},
        {"Viertelstundenplanung: „Rückgängig“ des Schalters bringt die Prüfung zurück", 0, 3,
         QStringLiteral("Durchgängige Viertelstundenbilanz verwenden"), false,
         [this]() {
             // A confirmed timeline: switching the balance on lifts its tick.
             Json timeline = defaultTimelineRecord();
             timeline["source"] = "Betreiberangaben 2025";
             timeline["confirmed"] = true;
             switchTimelineWithPointer(timeline, nullptr);
         },
         [this]() { clickUndoWithPointer(); }},
        {"Viertelstundenplanung: „Rückgängig“ des Schalters bringt das E-Auto darüber zurück", 0, 3,
         QStringLiteral("Durchgängige Viertelstundenbilanz verwenden"), false,
         [this]() {
             // A car of the timeline beside the flat car profile: switching
             // the balance on turns the flat profile and its fields above off.
             Json timeline = defaultTimelineRecord();
             timeline["vehicles"] = Json::array({newTimelineVehicle()});
             Json ev = this->c().project()["consumption"]["ev"];
             ev["enabled"] = true;
             ev["kmPerYear"] = 12000;
             switchTimelineWithPointer(timeline, ev);
         },
         [this]() { clickUndoWithPointer(); }},
        {"Elektrische Planung: einpoliger Schaltplan hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Einpoligen Schaltplan als PDF"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Einpoligen Schaltplan als PDF")); }},
        {"Elektrische Planung: Elektroplanung hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Elektroplanung als PDF"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Elektroplanung als PDF")); }},
        {"Elektrische Planung: Leitplan-Export hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Für Leitplan exportieren"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Für Leitplan exportieren")); }},
        {"Elektrische Planung: Leitungsliste hinter dem Speicherdialog", 3, 10,
         QStringLiteral("Leitungsliste als CSV"), false, nullptr,
         [this]() { exportBehindSaveDialog(QStringLiteral("Leitungsliste als CSV")); }},
        {"Verschaltung: eigenes Modul gespeichert, „Vorschlagen“ bleibt", 0, 2,
         QStringLiteral("Verschaltung && Wechselrichter vorschlagen"), false, [this]() { chooseShippedModule(); },
         [this]() { clickWithPointer(QStringLiteral("Als eigenes Produkt anlegen")); },
         QStringLiteral("Als eigenes Produkt anlegen")},
        {"Verschaltung: eigener Wechselrichter gespeichert, die Vorschläge neu", 0, 2,
         QStringLiteral("Als eigenes Produkt anlegen"), false, [this]() { proposeWithAnOwnModule(); },
         [this]() {
             clickWithPointer(QStringLiteral("Als eigenes Produkt anlegen"));
             settleEvents();
             waitForProposals();
         },
         {}, true},
        {"Dachplaner: „Montage“ gewählt, der Traufhinweis darüber geht", kPlannedHouse, 1, QStringLiteral("Montage"),
         false, [this]() { selectArea(0); },
         [this]() { chooseInList(QStringLiteral("Montage"), QStringLiteral("Flachdach · einseitig")); }},
        {"Dachplaner: „Dachwerte geprüft“ geht, die Felder darunter bleiben", kPlannedHouse, 1,
         QStringLiteral("Dachwerte geprüft"), false,
         [this]() {
             selectArea(0);
             choose(QStringLiteral("Montage"), QStringLiteral("flat"));
         },
         [this]() { clickWithPointer(QStringLiteral("Dachwerte geprüft")); }, {}, false,
         {QStringLiteral("Name der Dach- oder Freifläche"), QStringLiteral("Modulneigung (°)"),
          QStringLiteral("Montage")}},
        {"Dachprüfung: Quelle und Stand getippt, der Hinweis am Seitenende geht", 0, 1,
         QStringLiteral("Richtiges Gebäude und Zugehörigkeit aller Flächen geprüft"), true,
         [this]() {
             screen->pageFrame()->jumpTarget()->setJumpTarget(
                 QStringLiteral("browserWorkflow.source"), QStringLiteral("Dachquelle und Quellenstand dokumentieren"),
                 missingInputsHint(QString(), {"Dachquelle und Quellenstand dokumentieren"}));
             // The jump's way ends before the page is put at its end.
             QTest::qWait(kAnimatedScrollMs);
             settleEvents();
             // The date's first key is refused below its field at once; the
             // room that line took stays once the whole date is typed.
             typeInto(QStringLiteral("Quelle der Gebäudezuordnung / Aufmaß"), QStringLiteral("Aufmaß vor Ort"));
             typeInto(QStringLiteral("Quellenstand"), QStringLiteral("1"));
         },
         [this]() {
             typeOn(QStringLiteral("2.03.2025"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             settleEvents();
             typeOn(QStringLiteral("Firstlinie geschätzt"));
         },
         {}, false,
         {QStringLiteral("Quellenstand"), QStringLiteral("Genauigkeit und offene Punkte"),
          QStringLiteral("Prüfung für diesen Dachstand bestätigen")}},
        {"Dachplaner: „Montage“ mit der Tastatur gewählt, der Fokus steht am neuen Feld", kPlannedHouse, 1,
         QStringLiteral("Montage"), false,
         [this]() {
             selectArea(0);
             controlNamed(QStringLiteral("Montage"))->setFocus(Qt::TabFocusReason);
         },
         // Pitched to east/west: the fields above it are made anew and shorter.
         [this]() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }, {}, false, {}, {},
         QStringLiteral("Montage")},
        {"Dachplaner: „Fläche zeichnen“ mit der Leertaste, die gesperrten Werkzeuge geben den Fokus der Seite",
         kPlannedHouse, 1, QStringLiteral("Fläche zeichnen"), false,
         [this]() {
             selectArea(0);
             buttonWithText(QStringLiteral("Fläche zeichnen"))->setFocus(Qt::TabFocusReason);
         },
         [this]() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }, {}, false, {}, {}, kThePage},
        {"Freiflächenpark: „Wartungsweg zeichnen“ geklickt, der Fokus geht nicht zum nächsten Feld", 2, 1,
         QStringLiteral("Wartungsweg zeichnen"), false, [this]() { selectArea(0); },
         [this]() { clickWithPointer(QStringLiteral("Wartungsweg zeichnen")); }, {}, false, {}, {}, kThePage},
        {"Dachplaner: „Als Flachdach übernehmen“ geht, die Karte darunter bleibt", kPlannedHouse, 1,
         QStringLiteral("Als Flachdach übernehmen"), false, [this]() { selectBuilding(outlineBuilding()); },
         [this]() { clickWithPointer(QStringLiteral("Als Flachdach übernehmen")); }, {}, false,
         {QStringLiteral("Kartenhintergrund"), QStringLiteral("Fläche zeichnen")}},
        // Its sentence appears below the room the block keeps: what follows makes way down.
        {"Dachplaner: „3D-Dachflächen übernehmen“ geht hinter dem Dialog, was darüber steht, bleibt", kPlannedHouse,
         1, QStringLiteral("3D-Dachflächen übernehmen"), false, [this]() { selectBuilding(modelBuilding()); },
         [this]() { clickWithPointer(QStringLiteral("3D-Dachflächen übernehmen")); }, {}, false,
         {QStringLiteral("Kartenhintergrund"), QStringLiteral("3D-Datei importieren")}},
        {"Dachprüfung: die Bestätigung verweigert, die Haken darüber bleiben", 0, 1,
         QStringLiteral("Prüfung für diesen Dachstand bestätigen"), true, nullptr,
         [this]() { clickWithPointer(QStringLiteral("Prüfung für diesen Dachstand bestätigen")); }, {}, false,
         {QStringLiteral("Richtiges Gebäude und Zugehörigkeit aller Flächen geprüft"),
          QStringLiteral("Gauben einschließlich nutzbarer Gaubendächer, Dachfenster und Hindernisse geprüft")}},
        {"Produkte & Preise: übernommen am Seitenanfang, der Entwurfshinweis darüber geht", 0, 4,
         QStringLiteral("Kosten in Projekt übernehmen"), false,
         [this]() {
             enterPrice(kGlassModule, QStringLiteral("150"));
             addPosition(kGlassModule, QStringLiteral("24"));
         },
         [this]() { clickWithPointer(QStringLiteral("Kosten in Projekt übernehmen")); }, {}, false,
         {QStringLiteral("Menge"), QStringLiteral("Als eigenes Systempaket speichern")}, 0},
        {"Produkte & Preise: die Menge getippt, dann übernommen", 0, 4, QStringLiteral("Kosten in Projekt übernehmen"),
         false,
         [this]() {
             enterPrice(kGlassModule, QStringLiteral("150"));
             addPosition(kGlassModule, QStringLiteral("1"));
         },
         [this]() {
             typeInto(QStringLiteral("Menge"), QStringLiteral("24"));
             clickWithPointer(QStringLiteral("Kosten in Projekt übernehmen"));
         },
         {}, false, {QStringLiteral("Menge")}},
        {"Anlage & Verbrauch: Kapazität und Leistung getippt, ihre Verweigerungen gehen", 0, 3,
         QStringLiteral("Speicherwirkungsgrad"), false,
         [this]() {
             untickStorage();
             this->c().setProjectField("battery.usableKwh", Json(0));
             this->c().setProjectField("battery.powerKw", Json(0));
             settleEvents();
             // Ticked without a capacity: the capacity and the power are refused at once.
             clickWithPointer(QStringLiteral("Batteriespeicher einplanen"));
             settleEvents();
         },
         [this]() {
             typeInto(QStringLiteral("Nutzbare Kapazität"), QStringLiteral("10"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             settleEvents();
             typeOn(QStringLiteral("5"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             settleEvents();
             EXPECT_EQ(this->c().project()["battery"]["powerKw"], Json(5));
         },
         {}, false,
         {QStringLiteral("Batteriespeicher einplanen"), QStringLiteral("Nutzbare Kapazität"),
          QStringLiteral("Lade-/Entladeleistung"), QStringLiteral("Jährliche Speicheralterung"),
          QStringLiteral("Speichergrößen vergleichen")}},
        {"Produkte & Preise: die Suche getippt, ihr Löschknopf erscheint", 0, 4, QStringLiteral("Produkte suchen"),
         false, nullptr, [this]() { typeInto(QStringLiteral("Produkte suchen"), QStringLiteral("Glas")); }, {}, false,
         {QString(kGlassModule) + QStringLiteral(" › Zum Projekt hinzufügen")}},
        {"Produkte & Preise: übernommen, dann Strg+Z", 0, 4, QStringLiteral("Kosten in Projekt übernehmen"), false,
         [this]() {
             enterPrice(kGlassModule, QStringLiteral("150"));
             addPosition(kGlassModule, QStringLiteral("24"));
         },
         [this]() {
             clickWithPointer(QStringLiteral("Kosten in Projekt übernehmen"));
             settleEvents();
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : screen, Qt::Key_Z, Qt::ControlModifier);
             settleEvents();
             // Said where the notice stood, in the step's own words.
             QFrame* said = currentSnackBar(screen);
             auto* text = said ? said->findChild<QLabel*>(QStringLiteral("snackBarText")) : nullptr;
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->text().toStdString(), "Rückgängig gemacht: Kosten übernommen.");
         },
         {}, false, {QStringLiteral("Menge"), QStringLiteral("Als eigenes Systempaket speichern")}},
        {"Produkte & Preise: der Produktdialog aus dem Menü der Zeile gespeichert", 0, 4,
         QString(kGlassModule) + QStringLiteral(" › …"), false, nullptr,
         [this]() { enterPrice(kGlassModule, QStringLiteral("150")); }, {}, false,
         {QStringLiteral("Katalog verwalten"), QString(kGlassModule) + QStringLiteral(" › Zum Projekt hinzufügen")}},
        {"Produkte & Preise: der Produktdialog gespeichert, eine Position darüber", 0, 4,
         QString(kGlassModule) + QStringLiteral(" › …"), false,
         [this]() {
             enterPrice(kGlassModule, QStringLiteral("150"));
             addPosition(kGlassModule, QStringLiteral("24"));
         },
         [this]() { enterPrice(kGlassModule, QStringLiteral("160")); }, {}, false,
         {QStringLiteral("Katalog verwalten"), QStringLiteral("Kosten in Projekt übernehmen")}},
        {"Flächenplaner: „Gelände übernehmen“ mit der Hand über der Seite darunter", 2, 1,
         QStringLiteral("Gelände erfassen / bearbeiten"), false, [this]() { putTablesOnTheField(); },
         [this]() { clickWithPointer(QStringLiteral("Gelände erfassen / bearbeiten")); }, {}, true, {}, {}, {},
         [this](QDialog& dialog) { answerTerrainWithTheHandBelow(dialog); }},
        // The hand on the tick above, where the dialog's button stood.
        {"Anlage & Verbrauch: ein Fahrzeug angelegt, seine Zeile erscheint über dem Knopf", 0, 3,
         QString(kVehicleButton), false, [this]() { openGroupsAround(kVehicleButton); },
         [this]() {
             clickWithPointer(kVehicleButton);
             const Json& vehicles = this->c().project()["consumption"]["timeline"]["vehicles"];
             ASSERT_EQ(vehicles.size(), 1U);
             EXPECT_EQ(vehicles[0]["name"], "Familienauto");
         },
         {}, false, {QStringLiteral("Gekoppelte Wärmepumpe und Wasserpuffer berechnen")}, {}, {},
         typedAnswer({QStringLiteral("Familienauto"), QStringLiteral("Fahrtenbuch")},
                     QStringLiteral("Durchgängige Viertelstundenbilanz verwenden"))},
        // Each list of entries a dialog adds to, on its page; an empty text
        // leaves its field (a drop-down) as it is.
        {"Anlage & Verbrauch: ein verschiebbarer Verbrauchsanteil angelegt", 0, 3,
         QStringLiteral("Verschiebbarer Verbrauchsanteil"), false,
         [this]() { openGroupsAround(QStringLiteral("Verschiebbarer Verbrauchsanteil")); },
         [this]() { addThroughDialog(QStringLiteral("Verschiebbarer Verbrauchsanteil")); }, {}, false, {}, {}, {},
         typedAnswer({QStringLiteral("Waschmaschine"), QString(), QStringLiteral("2"), QStringLiteral("2"), QString(),
                      QString(), QStringLiteral("Herstellerangabe")})},
        {"Anlage & Verbrauch: ein Kennfeldpunkt der Wärmepumpe angelegt", 0, 3,
         QStringLiteral("Hersteller-Kennfeldpunkt"), false,
         [this]() {
             openGroupsAround(QStringLiteral("Gekoppelte Wärmepumpe und Wasserpuffer berechnen"));
             clickWithPointer(QStringLiteral("Gekoppelte Wärmepumpe und Wasserpuffer berechnen"));
             settleEvents();
             saveNow();
         },
         [this]() { addThroughDialog(QStringLiteral("Hersteller-Kennfeldpunkt")); }, {}, false, {}, {}, {},
         typedAnswer({QStringLiteral("2"), QStringLiteral("35"), QStringLiteral("3,5"), QStringLiteral("8")})},
        {"GGV: eine Wohneinheit ergänzt", 1, 3, QStringLiteral("Wohneinheit / Allgemeinstrom ergänzen"), false,
         [this]() {
             openGroupsAround(QStringLiteral("Verbrauch je Wohneinheit"));
             QAbstractButton* units = buttonWithText(QStringLiteral("Verbrauch je Wohneinheit"));
             ASSERT_NE(units, nullptr);
             if (!units->isChecked()) units->click();
             settleEvents();
             saveNow();
             openGroupsAround(QStringLiteral("Wohneinheit / Allgemeinstrom ergänzen"));
         },
         [this]() { addThroughDialog(QStringLiteral("Wohneinheit / Allgemeinstrom ergänzen")); }, {}, false, {}, {},
         {}, typedAnswer({QStringLiteral("Wohnung 9")})},
        {"Analyse: eine Speichergröße als Sensitivität angelegt", 0, 11,
         QStringLiteral("Speichergröße als Auslegungssensitivität"), false,
         [this]() { openGroupsAround(QStringLiteral("Speichergröße als Auslegungssensitivität")); },
         [this]() { addThroughDialog(QStringLiteral("Speichergröße als Auslegungssensitivität")); }, {}, false, {}, {},
         {},
         typedAnswer({QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("7000"), QStringLiteral("3000")})},
    };
    for (const Case& c : cases) {
        // A notice the row before left up is no part of this row.
        while (QFrame* notice = currentSnackBar(screen)) delete notice;
        const Json& example = this->c().referenceData()["exampleProject"];
        // From another page, so the planner reads the project afresh.
        screen->selectWorkspaceSection(c.section == 0 ? 2 : 0);
        settleEvents();
        open(kSeenRoads[c.road].project(example), c.section);
        if (c.before) c.before();
        settleEvents();
        QWidget* watched = controlNamed(c.watched);
        ASSERT_NE(watched, nullptr) << c.name;
        QWidget* pointed = c.pointed.isEmpty() ? watched : static_cast<QWidget*>(buttonWithText(c.pointed));
        ASSERT_NE(pointed, nullptr) << c.name;
        if (c.atEnd) {
            bar()->setValue(bar()->maximum());
            settleEvents();
            QCursor::setPos(pointed->mapToGlobal(QPoint(10, pointed->height() / 2)));
            settleEvents();
        } else if (c.scrolledTo) {
            bar()->setValue(*c.scrolledTo);
            settleEvents();
            QCursor::setPos(pointed->mapToGlobal(QPoint(10, pointed->height() / 2)));
            settleEvents();
        } else {
            pointAt(pointed);
        }
        std::vector<QPointer<QWidget>> held{watched};
        if (pointed != watched)
            for (const auto& w : beside(pointed)) held.push_back(w);
        const auto placed = placesOf(held);
        QStringList named{c.watched};
        named << c.alsoHeld;
        const auto placedNamed = placesNamed(named);
        {
            DialogSaver saver;
            saver.behind = [&]() { EXPECT_EQ(moved(held, placed), "") << c.name << " · hinter dem Dialog"; };
            saver.answer = c.answer;
            c.act();
            settleEvents();
            saveNow();
            // A scroll that animates (a jump) takes its time.
            QTest::qWait(kAnimatedScrollMs);
            settleEvents();
        }
        if (c.rebuilt) {
            QAbstractButton* again = buttonWithText(c.watched);
            ASSERT_NE(again, nullptr) << c.name;
            EXPECT_NE(again, watched) << c.name << ": nicht neu aufgebaut";
            held[0] = again;
        }
        // A dialog the row answers gives the focus back to its opener, the
        // watched control, made anew where the refresh rebuilt it.
        if (c.answer) {
            EXPECT_EQ(QApplication::focusWidget(), held[0].data())
                << c.name << ": Fokus auf "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nichts");
        }
        EXPECT_EQ(moved(held, placed), "") << c.name;
        if (QWidget* focus = QApplication::focusWidget(); focus && area()->widget()->isAncestorOf(focus)) {
            EXPECT_TRUE(inView(focus)) << c.name << ": Fokus außer Sicht (" << focus->metaObject()->className() << ")";
        }
        // Found again: the refresh may have made them anew. A watched control
        // that went (a confirmation done) holds nothing.
        auto after = placesNamed(named);
        if (!after[0]) after[0] = placedNamed[0];
        EXPECT_EQ(movedNamed(named, placedNamed, after), "") << c.name;
        if (!c.focusOn.isEmpty()) {
            QWidget* focus = QApplication::focusWidget();
            QWidget* wanted = c.focusOn == kThePage ? area() : controlNamed(c.focusOn);
            EXPECT_TRUE(focus && focus == wanted)
                << c.name << ": Fokus auf " << (focus ? focus->metaObject()->className() : "nichts") << " "
                << (focus ? focus->accessibleName().toStdString() : "");
        }
    }
}

// Dialogs with a scroll area of their own hold still under the hand as the
// page does: each case opens its dialog over the window at 1366 × 768, puts
// the pointer on the watched control and acts; the watched control stays
// within 2 px on screen, and the refusal the action brings is shown.
TEST_F(PageStillnessSweep, SeenMovesInDialogsHoldStill) {
    // Types text into the field and leaves it by Tab.
    const auto typeAndTab = [](QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        QTest::keyClick(edit, Qt::Key_Tab);
        settleEvents();
    };
    // The park with a house storage planned: its checks report a point open.
    const auto park = [this] {
        Json project = c().project();
        project["battery"]["enabled"] = true;
        project["groundPark"]["inputReview"] = "";
        return std::make_unique<GroundParkEditor>(project, c().editRevision(), screen);
    };
    const auto wizard = [this] { return std::make_unique<NewProjectWizard>(c().documents(), screen); };
    struct Case {
        const char* name;
        int road;
        std::function<std::unique_ptr<QDialog>()> open;
        // Readies the dialog; gives the control the pointer rests on, then
        // the controls that stay beside it.
        std::function<std::vector<QWidget*>(QDialog&)> prepare;
        // The refusal the action brings, shown once it is done; none without.
        std::function<QWidget*(QDialog&)> refusal;
        // Where the dialog is read: the watched control in the middle of its
        // view; else at its end.
        bool watchedMidView = false;
        // The watched control made anew by the refresh, where it is.
        std::function<QWidget*(QDialog&)> rebuilt = {};
    } cases[] = {
        {"Parkplanung: Prüfhaken am Ende mit offenen Punkten und einem abgelehnten Wert", 2, park,
         [&](QDialog& d) -> std::vector<QWidget*> {
             auto& editor = static_cast<GroundParkEditor&>(d);
             typeAndTab(editor.field(QStringLiteral("g1:units"))->lineEdit(), QStringLiteral("11"));
             EXPECT_FALSE(editor.field(QStringLiteral("g1:units"))->shownError().isEmpty());
             EXPECT_FALSE(editor.reviewBox()->isChecked());
             // The dialog grows below to show the refusal: its own buttons make way.
             return {editor.reviewBox()};
         },
         [](QDialog& d) -> QWidget* { return static_cast<GroundParkEditor&>(d).errorBox(); }},
        {"Neues Projekt: ein abgelehnter Inbetriebnahmemonat", 0, wizard,
         [&](QDialog& d) -> std::vector<QWidget*> {
             auto& w = static_cast<NewProjectWizard&>(d);
             w.primaryButton()->click();
             settleEvents();
             w.nameField()->setText(QStringLiteral("Familie Sonne"));
             w.consumptionField()->setText(QStringLiteral("4500"));
             w.priceField()->setText(QStringLiteral("0,35"));
             typeAndTab(w.monthField(), QStringLiteral("13.2026"));
             return {w.primaryButton(), w.monthField(), w.priceField(), w.nameField()};
         },
         [](QDialog& d) -> QWidget* { return static_cast<NewProjectWizard&>(d).fieldErrorLabel("month"); }},
        {"Parkplanung: „Wechselrichtergruppe hinzufügen“, die neue Gruppe erscheint darüber", 2, park,
         [](QDialog& d) -> std::vector<QWidget*> {
             auto& editor = static_cast<GroundParkEditor&>(d);
             return {editor.contentButton(QStringLiteral("Wechselrichtergruppe hinzufügen"))};
         },
         nullptr, true,
         [](QDialog& d) -> QWidget* {
             return static_cast<GroundParkEditor&>(d).contentButton(QStringLiteral("Wechselrichtergruppe hinzufügen"));
         }},
    };
    for (const Case& k : cases) {
        open(kSeenRoads[k.road].project(c().referenceData()["exampleProject"]), 3);
        std::unique_ptr<QDialog> dialog = k.open();
        dialog->show();
        settleEvents();
        const std::vector<QWidget*> prepared = k.prepare(*dialog);
        ASSERT_FALSE(prepared.empty()) << k.name;
        QWidget* watched = prepared.front();
        settleEvents();
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << k.name;
        if (k.watchedMidView) {
            scroll->verticalScrollBar()->setValue(watched->mapTo(scroll->widget(), QPoint()).y() -
                                                  scroll->viewport()->height() / 2);
        } else {
            // The dialog read to its end, where the page's end is under the hand.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
        settleEvents();
        const QPoint at(std::min(10, watched->width() / 2), watched->height() / 2);
        QCursor::setPos(watched->mapToGlobal(at));
        settleEvents();
        const std::vector<QPointer<QWidget>> held(prepared.begin(), prepared.end());
        const auto placed = placesOf(held);
        QTest::mouseClick(watched, Qt::LeftButton, {}, at);
        settleEvents();
        QTest::qWait(kAnimatedScrollMs);
        settleEvents();
        std::vector<QPointer<QWidget>> now = held;
        if (k.rebuilt) {
            ASSERT_EQ(now[0], nullptr) << k.name << ": nicht neu aufgebaut";
            now[0] = k.rebuilt(*dialog);
            ASSERT_NE(now[0], nullptr) << k.name;
        }
        EXPECT_EQ(moved(now, placed), "") << k.name;
        if (!k.refusal) continue;
        QWidget* refusal = k.refusal(*dialog);
        ASSERT_NE(refusal, nullptr) << k.name;
        EXPECT_TRUE(isInView(refusal)) << k.name;
    }
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// Tab walked through every page of the three roads: it never stops on a
// control that deletes (a row's "✕", "Logo entfernen", "Vorschlag
// entfernen", the planner's delete tools), so a Space meant for the next
// field removes nothing.
TEST_F(PageStillnessSweep, TabNeverLandsOnAControlThatDeletes) {
    std::vector<std::string> findings;
    for (const Road& road : kRoads) {
        const Json project = road.project(c().referenceData()["exampleProject"]);
        for (int section = 0; section < kSectionCount; ++section) {
            open(project, section);
            QWidget* page = area()->widget();
            QWidget* first = nullptr;
            for (QWidget* w : tabStopsInShownOrder(page))
                if (w->isVisible() && w->isEnabled()) {
                    first = w;
                    break;
                }
            if (!first) continue;
            first->setFocus(Qt::TabFocusReason);
            settleEvents();
            std::set<QWidget*> seen;
            for (int press = 0; press < 400; ++press) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus || !page->isAncestorOf(focus) || !seen.insert(focus).second) break;
                if (const auto* b = qobject_cast<QAbstractButton*>(focus); b && !b->isCheckable()) {
                    const QString said = b->text() + QLatin1Char(' ') + b->toolTip() + QLatin1Char(' ') + b->accessibleName();
                    if (said.contains(QStringLiteral("entfernen"), Qt::CaseInsensitive) ||
                        said.contains(QStringLiteral("löschen"), Qt::CaseInsensitive) ||
                        b->text().trimmed() == QStringLiteral("×") || b->text().trimmed() == QStringLiteral("✕"))
                        findings.push_back(std::string(road.name) + " · Abschnitt " + std::to_string(section) + ": " +
                                           said.simplified().toStdString());
                }
                // A text box takes Tab as text; Ctrl+Tab leaves it.
                const bool takesTab = qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus);
                QTest::keyClick(focus, Qt::Key_Tab, takesTab ? Qt::ControlModifier : Qt::NoModifier);
                settleEvents();
            }
        }
    }
    std::ostringstream all;
    for (const auto& f : findings) all << "\n" << f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " Löschknöpfe per Tab erreicht:" << all.str();
}

// Seen: a mode chip above the page clicked, then another page chosen: the
// page's hold measured a control of the page just taken down, and the
// program crashed.
TEST_F(PageStillnessSweep, AnotherPageAfterAModeChipOpensInItsPlace) {
    for (const QString& chip : {QStringLiteral("Fachoptionen geöffnet"), QStringLiteral("Geführt")}) {
        for (int section : {3, 1, 0}) {
            open(c().referenceData()["exampleProject"], 0);
            clickWithPointer(chip);
            settleEvents();
            screen->selectWorkspaceSection(section);
            settleEvents();
            bar()->setValue(bar()->maximum() / 2);
            settleEvents();
            EXPECT_EQ(screen->sectionIndex(), section) << chip.toStdString();
        }
    }
}

}  // namespace
}  // namespace vantero

